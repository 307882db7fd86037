// SPDX-License-Identifier: MIT
// The page's sound. SDL's browser audio asks the main thread for 512 frames at a time; a frame
// of the game's loop makes it late, and the browser then plays the last buffer again. Here the
// mixer is asked from the game's own loop instead (web_page.cpp, once a frame), a little ahead
// of the clock, and what it makes goes to a small audio worklet of our own, which plays it on
// the audio thread. A worklet needs a secure context (https, or the machine's own address);
// elsewhere a script node with a large buffer plays the same queue. Either way, a queue that
// runs dry is heard as silence, never as old sound again.
//
// ?sound=buffer asks for the script node; ?sound-check adds a listener that counts blocks of
// sound heard twice (the page's tests and bench/page_bench.py read it).
(function() {
  var query = new URLSearchParams(location.search);
  var CHANNELS = 2;  // the kit opens the mixer in stereo

  var PLAYER = `
    class FrostmereSound extends AudioWorkletProcessor {
      constructor() {
        super();
        this.queue = [];
        this.offset = 0;
        this.dry = 0;
        this.port.onmessage = (e) => {
          if (e.data === "report") this.port.postMessage({dry: this.dry});
          else for (const block of e.data) this.queue.push(block);
        };
      }
      process(inputs, outputs) {
        const out = outputs[0];
        const n = out[0].length;
        let i = 0;
        while (i < n && this.queue.length) {
          const block = this.queue[0];
          const take = Math.min(n - i, block[0].length - this.offset);
          for (let c = 0; c < out.length; ++c)
            out[c].set(block[Math.min(c, block.length - 1)].subarray(this.offset, this.offset + take), i);
          i += take;
          this.offset += take;
          if (this.offset >= block[0].length) {
            this.queue.shift();
            this.offset = 0;
          }
        }
        if (i < n) ++this.dry;
        return true;
      }
    }
    registerProcessor("frostmere-sound", FrostmereSound);

    // Counts the blocks of 128 frames heard, and those heard before within the last two
    // seconds at any offset (silence left out): a block replayed after a gap of a few frames
    // counts too. Each sample's bits index where it was last heard; a block whose first
    // sample was heard before is compared with what followed it then.
    class FrostmereSoundCheck extends AudioWorkletProcessor {
      constructor() {
        super();
        this.size = 2 * sampleRate;
        this.heard = new Float32Array(this.size);
        this.bits = new Uint32Array(this.heard.buffer);
        this.at = new Map();
        this.count = 0;  // samples heard
        this.blocks = 0;
        this.silent = 0;
        this.repeats = 0;
        this.port.onmessage = () => this.port.postMessage(
            {blocks: this.blocks, silent: this.silent, repeats: this.repeats});
      }
      process(inputs) {
        const input = inputs[0];
        if (!input || !input.length) return true;
        const samples = input[0];
        const n = samples.length;
        let loud = false;
        for (let i = 0; i < n && !loud; ++i) loud = Math.abs(samples[i]) > 1e-6;
        ++this.blocks;
        if (!loud) ++this.silent;
        const first = new Uint32Array(samples.slice(0, 1).buffer)[0];
        const then = this.at.get(first);
        if (loud && then !== undefined && then + n <= this.count && this.count - then < this.size - n) {
          let same = true;
          for (let i = 0; i < n && same; ++i)
            same = this.heard[(then + i) % this.size] === samples[i];
          if (same) ++this.repeats;
        }
        for (let i = 0; i < n; ++i) {
          const slot = (this.count + i) % this.size;
          this.heard[slot] = samples[i];
          this.at.set(this.bits[slot], this.count + i);
        }
        this.count += n;
        if (this.at.size > 4 * this.size) this.at.clear();
        return true;
      }
    }
    registerProcessor("frostmere-sound-check", FrostmereSoundCheck);
  `;

  var S = Module.frostmereSound = {
    mode: "",        // "worklet" or "buffer" once playing
    pull: null,      // SDL's handler: fills a buffer of frames from the mixer
    frames: 0,
    ahead: 0,        // seconds queued after a top-up
    low: 0,          // seconds queued below which it is topped up
    until: 0,        // the context's time at which the queue runs out
    node: null,
    queue: [],       // the script node's queue
    offset: 0,
    check: null,

    // Once a frame, from the game's loop.
    pump: function() {
      var SDL2 = Module.SDL2;
      if (!SDL2 || !SDL2.audio || !SDL2.audioContext) return;
      var context = SDL2.audioContext;
      if (!S.pull) {
        var sdlNode = SDL2.audio.scriptProcessorNode;
        if (!sdlNode || !sdlNode.onaudioprocess) return;
        S.pull = sdlNode.onaudioprocess;
        S.frames = sdlNode.bufferSize;
        sdlNode.onaudioprocess = null;
        sdlNode.disconnect();
        S.start(context);
      }
      if (!S.node || context.state !== "running") return;
      var now = context.currentTime;
      if (S.until < now) S.until = now;
      var step = S.frames / context.sampleRate;
      var blocks = [];
      if (S.until - now >= S.low) return;
      while (S.until - now < S.ahead) {
        blocks.push(S.make());
        S.until += step;
      }
      if (!blocks.length) return;
      if (S.mode === "worklet") {
        // A message every few frames: each costs the main thread more than the copy it carries.
        var buffers = [];
        blocks.forEach(function(b) { b.forEach(function(a) { buffers.push(a.buffer); }); });
        S.node.port.postMessage(blocks, buffers);
      } else {
        S.queue.push.apply(S.queue, blocks);
      }
    },

    make: function() {
      var channels = [];
      for (var c = 0; c < CHANNELS; ++c) channels.push(new Float32Array(S.frames));
      S.pull({outputBuffer: {numberOfChannels: CHANNELS, getChannelData: function(c) {
        return channels[c];
      }}});
      return channels;
    },

    start: function(context) {
      var worklet = window.isSecureContext && context.audioWorklet && window.AudioWorkletNode &&
                    query.get("sound") !== "buffer";
      var url = URL.createObjectURL(new Blob([PLAYER], {type: "text/javascript"}));
      var modules = worklet || query.has("sound-check") ?
          context.audioWorklet.addModule(url) : Promise.resolve();
      modules.then(function() {
        if (worklet) {
          S.node = new AudioWorkletNode(context, "frostmere-sound",
                                        {numberOfInputs: 0, outputChannelCount: [CHANNELS]});
          // Topped up to 120 ms when less than 70 are left: about every third frame, and a hitch
          // of 70 ms is heard as a gap rather than old sound.
          S.ahead = 0.12;
          S.low = 0.07;
          S.mode = "worklet";
        } else {
          // Called every 8192 frames (170 ms), many frames of the game: with 4096 a busy
          // machine still had it late now and then (bench/page_bench.py).
          S.node = context.createScriptProcessor(8192, 0, CHANNELS);
          S.node.onaudioprocess = S.play;
          S.ahead = 0.25;
          S.low = 0.25;
          S.mode = "buffer";
        }
        S.node.connect(context.destination);
        if (query.has("sound-check")) {
          // It writes nothing: joined to the output only so that the browser runs it.
          S.check = new AudioWorkletNode(context, "frostmere-sound-check",
                                         {outputChannelCount: [CHANNELS]});
          S.node.connect(S.check);
          S.check.connect(context.destination);
        }
      }).catch(function(error) {
        console.info("Frostmere: no sound: " + error);
      });
    },

    // The script node's turn: the queue, then silence.
    play: function(event) {
      var out = event.outputBuffer;
      var n = out.length, i = 0;
      var data = [];
      for (var c = 0; c < out.numberOfChannels; ++c) data.push(out.getChannelData(c));
      while (i < n && S.queue.length) {
        var block = S.queue[0];
        var take = Math.min(n - i, block[0].length - S.offset);
        for (c = 0; c < data.length; ++c)
          data[c].set(block[Math.min(c, block.length - 1)].subarray(S.offset, S.offset + take), i);
        i += take;
        S.offset += take;
        if (S.offset >= block[0].length) {
          S.queue.shift();
          S.offset = 0;
        }
      }
      for (c = 0; c < data.length; ++c) data[c].fill(0, i);
    },

    // For tests: what the listener counted ({blocks, silent, repeats}).
    report: function() {
      return new Promise(function(resolve) {
        if (!S.check) return resolve(null);
        S.check.port.onmessage = function(e) { resolve(e.data); };
        S.check.port.postMessage("report");
      });
    }
  };
})();
