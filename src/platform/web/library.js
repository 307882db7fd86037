// SPDX-License-Identifier: MIT
// JavaScript the page's wasm imports beside emscripten's own.
mergeInto(LibraryManager.library, {
  // SDL's audio calls these from its inline JavaScript, which cannot name what it needs.
  frostmere_web_keep__deps: ["$autoResumeAudioContext", "$dynCall"],
  frostmere_web_keep: function() {},
});
