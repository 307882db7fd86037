// SPDX-License-Identifier: MIT
// Daily hunts sent from the page. A board serving the page at /play marks it (a meta line naming
// its hunts' address); only then does the page post, and only to its own origin. The static
// site alone sends nowhere. The game keeps the outbox (in the page's IndexedDB) and starts one
// post at a time (web_board.cpp); this asks the player's name once, keeps it in the page's
// storage, posts, and holds the answer until the game asks for it.
(function() {
  var NAME_KEY = "frostmere-board-name";
  var TIMEOUT_MS = 8000;  // as the desktop's whole send

  function huntsAddress() {
    var meta = document.querySelector('meta[name="frostmere-board"]');
    if (!meta) return null;
    try {
      var url = new URL(meta.getAttribute("content") || "", location.href);
      if (url.origin !== location.origin || !/^https?:$/.test(url.protocol)) return null;
      url.search = "";
      url.hash = "";
      return url.href;
    } catch (e) {
      return null;
    }
  }
  var address = huntsAddress();

  // 1 to 24 characters, none of them a control character: what the board takes.
  function goodName(name) {
    var length = Array.from(name).length;
    return length >= 1 && length <= 24 && !/[\u0000-\u001f\u007f-\u009f]/.test(name);
  }

  var keptName = null;  // when the page may keep nothing, for this visit
  function storedName() {
    var name = keptName;
    try {
      name = localStorage.getItem(NAME_KEY) || keptName;
    } catch (e) {}
    return name && goodName(name) ? name : null;
  }
  function keepName(name) {
    keptName = name;
    try {
      localStorage.setItem(NAME_KEY, name);
    } catch (e) {}
  }

  // The name, asked in the page's own form the first time; null when the player says not now.
  function askName() {
    var known = storedName();
    if (known) return Promise.resolve(known);
    return new Promise(function(resolve) {
      var form = document.getElementById("name-form");
      var input = document.getElementById("name");
      var cancel = document.getElementById("name-cancel");
      var done = function(name) {
        form.hidden = true;
        form.onsubmit = null;
        cancel.onclick = null;
        form.onkeydown = null;
        var canvas = document.getElementById("canvas");
        if (canvas) canvas.focus();
        resolve(name);
      };
      form.onsubmit = function(event) {
        event.preventDefault();
        var name = input.value.trim();
        if (!goodName(name)) {
          input.setCustomValidity("1 to 24 letters, no control characters");
          input.reportValidity();
          return;
        }
        keepName(name);
        done(name);
      };
      input.oninput = function() { input.setCustomValidity(""); };
      cancel.onclick = function() { done(null); };
      form.onkeydown = function(event) {
        if (event.key === "Escape") done(null);
      };
      form.hidden = false;
      input.focus();
    });
  }

  // What the game reads of an answer (what it means is decided there, as on the desktop):
  // whole numbers and texts where the body has them, null where not.
  function read(status, text) {
    var body = null;
    try {
      body = JSON.parse(text);
    } catch (e) {}
    var object = body !== null && typeof body === "object" && !Array.isArray(body);
    var field = function(name, type) {
      var v = object ? body[name] : undefined;
      if (type === "number") {
        return Number.isInteger(v) && v >= -2147483648 && v <= 2147483647 ? v : null;
      }
      return typeof v === "string" ? v : null;
    };
    return {status: status, object: object, rank: field("rank", "number"),
            of: field("of", "number"), day: field("day", "string"),
            error: field("error", "string")};
  }

  var pending = false;
  var answer = null;

  function post(bytes) {
    if (!address || pending) return false;
    pending = true;
    answer = null;
    var finish = function(a) {
      pending = false;
      answer = a;
    };
    askName().then(function(name) {
      if (!name) return finish({status: 0, error: "no name given"});
      var abort = new AbortController();
      var timer = setTimeout(function() { abort.abort(); }, TIMEOUT_MS);
      return fetch(address + "?name=" + encodeURIComponent(name), {
        method: "POST",
        body: bytes,
        headers: {"Content-Type": "application/x-frostmere-replay"},
        credentials: "same-origin",
        cache: "no-store",
        redirect: "error",
        signal: abort.signal
      }).then(function(response) {
        return response.text().then(function(text) {
          finish(read(response.status, text));
        });
      }).catch(function(error) {
        finish({status: 0, error: error && error.name === "AbortError" ?
                    "the board took too long" : "no answer from the board"});
      }).finally(function() { clearTimeout(timer); });
    });
    return true;
  }

  Module.frostmereBoard = {
    here: !!address,
    post: post,
    // The answer once, when there is one.
    answer: function() {
      var a = answer;
      answer = null;
      return a;
    },
    name: storedName
  };
})();
