// SPDX-License-Identifier: MIT
// The page around the game: how it draws, when it is hidden, fullscreen, the touch controls,
// and what it says when something stops it. The game reads Module.frostmerePage once a frame
// (web_page.cpp).
(function() {
  var query = new URLSearchParams(location.search);
  // The page's test of the best score: the bot plays short games, kept as the player's own.
  if (query.has("test-game")) Module.arguments = ["--test-game"];

  // ---- A hunt watched again: ?review=ADDRESS ------------------------------------------------
  // Only from the page's own site (a board's /hunts/N.rec beside its /play): a page that played
  // whatever a link named would fetch from anywhere with the visitor's browser. The game checks
  // the recording as it checks any, and says what is wrong with a bad one.
  var REVIEW_FILE = "/frostmere-review.rec";
  var MAX_RECORDING_BYTES = 64 * 1024 * 1024;  // as the game's own limit
  var reviewing = query.has("review");
  if (reviewing) Module.arguments = ["--review", REVIEW_FILE];
  function fetchReview() {
    var address = query.get("review");
    var url = null;
    try {
      url = new URL(address, location.href);
    } catch (e) {
      url = null;
    }
    var refuse = function(why) {
      stopped(textNode("This hunt cannot be watched: " + why + "."), true);
    };
    if (!url || url.origin !== location.origin) {
      refuse("its recording must come from this site");
      return;
    }
    addRunDependency("frostmere-review");
    fetch(url.href, {mode: "same-origin", credentials: "same-origin"}).then(function(response) {
      if (!response.ok) throw new Error("the recording was not found (HTTP " + response.status + ")");
      var length = Number(response.headers.get("Content-Length") || 0);
      if (length > MAX_RECORDING_BYTES) throw new Error("the recording is too large");
      return response.arrayBuffer();
    }).then(function(bytes) {
      if (bytes.byteLength > MAX_RECORDING_BYTES) throw new Error("the recording is too large");
      FS.writeFile(REVIEW_FILE, new Uint8Array(bytes));
      removeRunDependency("frostmere-review");
    }).catch(function(error) {
      refuse(error instanceof TypeError ? "the recording could not be fetched" : error.message);
    });
  }
  Module.preRun = Module.preRun || [];
  if (reviewing) Module.preRun.push(fetchReview);

  // PC scan codes: the kit's key table, which the keyboard fills too. A touch hunt records,
  // replays and verifies as a keyboard one.
  var SCAN = {
    Z: 0x2C, X: 0x2D, Enter: 0x1C, H: 0x23, T: 0x14, P: 0x19, M: 0x32, C: 0x2E, D: 0x20, U: 0x16,
    Up: 0xC8, Left: 0xCB, Right: 0xCD, Down: 0xD0
  };
  // The touch buttons, in the order shown. A feature with a key of its own adds its line here
  // (and its key to SCAN).
  var BUTTONS = [
    {label: "Daily hunt", key: "D"},
    {label: "Send", key: "U", board: true},
    {label: "Pause", key: "P"},
    {label: "Sound", key: "M"},
    {label: "Captions", key: "C"},
    {label: "Share", key: "T"},
    {label: "How to play", key: "H"},
    {label: "Back", key: "Enter"},
    {label: "Fullscreen", action: toggleFullscreen}
  ];

  // ---- Keys held by the page's own controls -------------------------------------------------
  var held = new Uint8Array(256);     // fingers on it now
  var latched = new Uint8Array(256);  // went down since the game last looked
  function press(code) {
    held[code] = 1;
    latched[code] = 1;
  }
  function release(code) { held[code] = 0; }

  // ---- Hidden or frozen -------------------------------------------------------------------
  var hiddenSince = document.hidden ? performance.now() : -1;
  var hiddenTotal = 0;
  var frozen = false;
  function hide() {
    if (hiddenSince < 0) {
      hiddenSince = performance.now();
      ++Module.frostmerePage.hides;
    }
  }
  function show() {
    if (document.hidden || frozen || hiddenSince < 0) return;
    hiddenTotal += performance.now() - hiddenSince;
    hiddenSince = -1;
  }
  document.addEventListener("visibilitychange", function() {
    if (document.hidden) hide(); else show();
  });
  window.addEventListener("pagehide", hide);
  window.addEventListener("pageshow", show);
  document.addEventListener("freeze", function() { frozen = true; hide(); });
  document.addEventListener("resume", function() { frozen = false; show(); });

  Module.frostmerePage = {
    hides: 0,
    hiddenMs: function() {
      return hiddenTotal + (hiddenSince >= 0 ? performance.now() - hiddenSince : 0);
    },
    readKeys: function(table) {
      for (var i = 0; i < 256; ++i) {
        if (held[i] || latched[i]) table[i] = 1;
      }
      latched.fill(0);
    }
  };

  // ---- How the page draws -----------------------------------------------------------------
  // WebGL only on a GPU: on the browser's software GL, reading the canvas back for every frame
  // costs several times what the game's own compositor does. ?draw=webgl or ?draw=2d decides.
  function webglOnGpu() {
    var gl = document.createElement("canvas").getContext("webgl");
    if (!gl) return false;
    var info = gl.getExtension("WEBGL_debug_renderer_info");
    var name = String(gl.getParameter(info ? info.UNMASKED_RENDERER_WEBGL : gl.RENDERER));
    var lose = gl.getExtension("WEBGL_lose_context");
    if (lose) lose.loseContext();
    return !/SwiftShader|llvmpipe|softpipe|software/i.test(name);
  }
  Module.preRun = Module.preRun || [];
  Module.preRun.push(function() {
    var draw = query.get("draw");
    if (draw !== "2d" && draw !== "webgl") draw = webglOnGpu() ? "webgl" : "2d";
    Module.frostmereDraw = draw;
    if (draw === "webgl") ENV.FROSTMERE_RENDERER = "gpu";
  });

  // ---- Fullscreen -------------------------------------------------------------------------
  // The stage goes fullscreen, not SDL's window: the canvas keeps its 800 x 600 and the page
  // scales it with its aspect, and leaving gives the same picture back.
  function toggleFullscreen() {
    var stage = document.getElementById("stage");
    if (document.fullscreenElement) {
      document.exitFullscreen().catch(function() {});
    } else if (stage.requestFullscreen) {
      stage.requestFullscreen().catch(function(error) {
        console.info("Frostmere: no fullscreen here: " + error);
      });
    }
  }
  Module.frostmereToggleFullscreen = toggleFullscreen;

  // ---- Keyboard ---------------------------------------------------------------------------
  // Esc (held) quits the desktop game; a page has nothing to quit to, so the game never sees
  // it. F11 and Alt+Enter are the page's fullscreen, not SDL's. Keys that would scroll the page
  // or move the focus do only what the game does with them.
  var kept = {
    ArrowUp: 1, ArrowDown: 1, ArrowLeft: 1, ArrowRight: 1, Space: 1, PageUp: 1, PageDown: 1,
    Home: 1, End: 1, Tab: 1, Backspace: 1, Enter: 1
  };
  function onKey(event) {
    // Typing a name for the board (board.js) is not playing.
    if (event.target && event.target.closest && event.target.closest("#name-form")) {
      event.stopImmediatePropagation();
      return;
    }
    var fullscreenKey = event.code === "F11" || (event.code === "Enter" && event.altKey);
    if (event.code === "Escape" || fullscreenKey) {
      event.stopImmediatePropagation();
      if (fullscreenKey) {
        event.preventDefault();
        if (event.type === "keydown" && !event.repeat) toggleFullscreen();
      }
      return;
    }
    if (kept[event.code]) event.preventDefault();
  }
  window.addEventListener("keydown", onKey, true);
  window.addEventListener("keyup", onKey, true);

  // Browsers start sound only after a key press or a tap: until then the page says so.
  var started = false;
  function start() {
    var audio = Module.SDL2 && Module.SDL2.audioContext;
    if (audio && audio.state === "suspended") audio.resume();
    if (started) return;
    started = true;
    var prompt = document.getElementById("prompt");
    if (prompt) prompt.className = "done";
  }
  ["keydown", "mousedown", "pointerdown", "touchstart"].forEach(function(type) {
    window.addEventListener(type, start, true);
  });

  // ---- Touch ------------------------------------------------------------------------------
  // A tap starts (Z); a finger put down on the left half and moved is a thumb-stick walking in
  // eight directions; the buttons under the picture send their keys.
  var DEAD_ZONE = 0.04;  // of the stage's width, before a finger counts as moved
  var TAP_MS = 400;
  var sticks = {};       // pointer id: {x, y, t, keys, moved}

  function useTouch() {
    if (!document.body.classList.contains("touch")) document.body.classList.add("touch");
  }
  // A touch screen (emulated ones too) shows the touch controls from the start.
  if ((navigator.maxTouchPoints || 0) > 0 ||
      (window.matchMedia && matchMedia("(pointer: coarse)").matches)) {
    whenReady(useTouch);
  }

  // The arrow keys for a stick pushed by (dx, dy): one of eight directions.
  function stickKeys(dx, dy) {
    var sector = Math.round(Math.atan2(dy, dx) / (Math.PI / 4));  // -4..4, 0 = right
    var keys = [];
    if (sector === 0 || sector === 1 || sector === -1) keys.push(SCAN.Right);
    if (sector === 4 || sector === -4 || sector === 3 || sector === -3) keys.push(SCAN.Left);
    if (sector === 1 || sector === 2 || sector === 3) keys.push(SCAN.Down);
    if (sector === -1 || sector === -2 || sector === -3) keys.push(SCAN.Up);
    return keys;
  }
  Module.frostmereStickKeys = stickKeys;

  function setStick(stick, keys) {
    stick.keys.forEach(function(k) { if (keys.indexOf(k) < 0) release(k); });
    keys.forEach(function(k) { if (stick.keys.indexOf(k) < 0) press(k); });
    stick.keys = keys;
  }

  function onStageDown(event) {
    if (event.pointerType === "mouse") return;
    if (event.target.closest && event.target.closest("#name-form")) return;
    useTouch();
    event.preventDefault();
    var rect = event.currentTarget.getBoundingClientRect();
    sticks[event.pointerId] = {
      x: event.clientX, y: event.clientY, t: performance.now(), keys: [], moved: false,
      walks: event.clientX - rect.left < rect.width / 2, size: rect.width
    };
  }
  function onStageMove(event) {
    var stick = sticks[event.pointerId];
    if (!stick) return;
    event.preventDefault();
    var dx = event.clientX - stick.x, dy = event.clientY - stick.y;
    var far = Math.hypot(dx, dy) > DEAD_ZONE * stick.size;
    if (far) stick.moved = true;
    if (stick.walks) setStick(stick, far ? stickKeys(dx, dy) : []);
  }
  function onStageUp(event) {
    var stick = sticks[event.pointerId];
    if (!stick) return;
    delete sticks[event.pointerId];
    setStick(stick, []);
    if (event.type === "pointerup" && !stick.moved && performance.now() - stick.t < TAP_MS) {
      press(SCAN.Z);
      release(SCAN.Z);
    }
  }

  function addButtons() {
    var row = document.getElementById("buttons");
    // Sending is there only on a board's /play (board.js).
    var onBoard = !!document.querySelector('meta[name="frostmere-board"]');
    BUTTONS.forEach(function(b) {
      if (b.board && !onBoard) return;
      var button = document.createElement("button");
      button.type = "button";
      button.textContent = b.label;
      if (b.key) button.dataset.key = b.key;
      var code = b.key ? SCAN[b.key] : -1;
      button.addEventListener("pointerdown", function(event) {
        event.preventDefault();
        if (b.action) b.action(); else press(code);
      });
      ["pointerup", "pointercancel", "pointerleave"].forEach(function(type) {
        button.addEventListener(type, function() { if (!b.action) release(code); });
      });
      row.appendChild(button);
    });
  }

  // ---- Messages ---------------------------------------------------------------------------
  function embedded() {
    try {
      return window.self !== window.top;
    } catch (e) {
      return true;
    }
  }
  function textNode(text) { return document.createTextNode(text); }
  // A link in a message.
  function link(href, text) {
    var a = document.createElement("a");
    a.href = href;
    a.textContent = text;
    return a;
  }
  // One message in place of the picture, and nothing more from the loader: markup of the
  // page's own, or a node (text that came from elsewhere is never markup). A review's message
  // offers to watch again and to play.
  function stopped(message, review) {
    if (Module.frostmereStopped) return;
    Module.frostmereStopped = true;
    var status = document.getElementById("status");
    status.hidden = false;
    document.getElementById("progress").hidden = true;
    var text = document.getElementById("status-text");
    if (typeof message === "string") {
      text.innerHTML = message;
    } else {
      text.textContent = "";
      text.appendChild(message);
    }
    if (review) {
      text.appendChild(textNode(" "));
      text.appendChild(link(location.href, "Watch again"));
      text.appendChild(textNode(" · "));
      text.appendChild(link(location.pathname, "Play"));
    }
    // The page around a frame learns why too.
    if (embedded()) {
      window.parent.postMessage({frostmere: "stopped", message: text.textContent}, "*");
    }
  }
  // The game's own last word (a recording it refuses, a review that ended): plain text.
  Module.frostmereSay = function(text) { stopped(textNode(text), reviewing); };
  Module.frostmereNotice = function(text) {
    document.getElementById("notice").textContent = text;
  };
  Module.onAbort = function() {
    if (embedded()) {
      stopped("The game cannot load inside this frame. " +
              "<a href=\"" + location.href.replace(/"/g, "%22") + "\" target=\"_blank\" " +
              "rel=\"noopener\">Open it in its own tab</a>.");
    } else {
      stopped("The game stopped: see the browser's console.");
    }
  };
  window.addEventListener("error", function() { Module.onAbort(); });

  function whenReady(f) {
    if (document.readyState === "loading") document.addEventListener("DOMContentLoaded", f);
    else f();
  }
  whenReady(function() {
    var stage = document.getElementById("stage");
    stage.addEventListener("pointerdown", onStageDown);
    stage.addEventListener("pointermove", onStageMove);
    stage.addEventListener("pointerup", onStageUp);
    stage.addEventListener("pointercancel", onStageUp);
    addButtons();
  });
})();
