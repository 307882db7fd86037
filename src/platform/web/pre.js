// SPDX-License-Identifier: MIT
// Runs before the game starts: the save folder, the place of the game's files, the keys the
// page keeps from the browser, and the sound that browsers hold back until the player acts.
Module.preRun = Module.preRun || [];
Module.preRun.push(function() {
  // The best score ("result.txt" in the working folder) lives in IndexedDB: loaded before the
  // game starts, saved by the kit after every change (web_frame.cpp).
  FS.mkdir("/frostmere");
  FS.mount(IDBFS, {}, "/frostmere");
  FS.chdir("/frostmere");
  addRunDependency("frostmere-save");
  FS.syncfs(true, function(error) {
    if (error) console.warn("Frostmere: no saved best score: " + error);
    removeRunDependency("frostmere-save");
  });
  // The game finds its data beside its executable.
  FS.symlink("/game/frostmere", "/proc/self/exe");
});

(function() {
  // Esc quits the desktop game; a page has nothing to quit to, so the game never sees it.
  // Keys that would scroll the page or move the focus do only what the game does with them.
  var kept = {
    ArrowUp: 1, ArrowDown: 1, ArrowLeft: 1, ArrowRight: 1, Space: 1, PageUp: 1, PageDown: 1,
    Home: 1, End: 1, Tab: 1, Backspace: 1, Enter: 1
  };
  var onKey = function(event) {
    if (event.code === "Escape") {
      event.stopImmediatePropagation();
      return;
    }
    if (kept[event.code]) event.preventDefault();
  };
  window.addEventListener("keydown", onKey, true);
  window.addEventListener("keyup", onKey, true);

  // Browsers start sound only after a key press or a click: until then the page says so.
  var started = false;
  var start = function() {
    var audio = Module.SDL2 && Module.SDL2.audioContext;
    if (audio && audio.state === "suspended") audio.resume();
    if (started) return;
    started = true;
    var prompt = document.getElementById("prompt");
    if (prompt) prompt.hidden = true;
  };
  ["keydown", "mousedown", "pointerdown", "touchstart"].forEach(function(type) {
    window.addEventListener(type, start, true);
  });
})();
