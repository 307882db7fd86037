// SPDX-License-Identifier: MIT
// Runs before the game starts: the save folder and the place of the game's files. The rest of
// the page is page.js and sound.js.
Module.preRun = Module.preRun || [];
Module.preRun.push(function() {
  // The best score ("result.txt" in the working folder) lives in IndexedDB: loaded before the
  // game starts, saved by the kit after every change (web_frame.cpp). A browser that refuses
  // the page its storage (settings, a private window, a sandboxed frame) still plays; the page
  // says that the best score will not be kept, once.
  FS.mkdir("/frostmere");
  var storage = null;
  try {
    storage = window.indexedDB || null;
  } catch (e) {
    storage = null;
  }
  if (storage) FS.mount(IDBFS, {}, "/frostmere");
  FS.chdir("/frostmere");
  var refused = function(why) {
    Module.frostmereStorageRefused = true;
    console.info("Frostmere: no storage for this page (" + why + "): the best score will not " +
                 "be kept");
    if (Module.frostmereNotice) {
      Module.frostmereNotice("This browser keeps no storage for this page: your best score " +
                             "will not be kept.");
    }
  };
  if (!storage) {
    refused("IndexedDB is not available");
  } else {
    addRunDependency("frostmere-save");
    FS.syncfs(true, function(error) {
      if (error) refused(error.name || error);
      removeRunDependency("frostmere-save");
    });
  }
  // The game finds its data beside its executable.
  FS.symlink("/game/frostmere", "/proc/self/exe");
});
