// The page side of the browser host: the canvas and its scale, keys and focus, Web Audio, the
// data folder, message boxes and the end card. The host's C++ calls VellanorPage; so may tests.
'use strict';

var VellanorPage = (function () {
  const PERIOD_MS = 1000 / 60; // the game advances 60 times a second on any display
  const SLACK_MS = 4; // a frame this much early still counts as the slot's
  const SIXTY_HZ_MS = 14.5; // frame intervals from here up are a 60 Hz display (or slower)
  const STALL_MS = 50; // a longer interval is a stall, not the display's rate
  const STALLED_FRAME_MS = 1000; // a page in the background gets no animation frames
  const AUDIO_BLOCK = 2048; // frames per Web Audio callback, about 46 ms
  const EVENT_FOCUS_GAINED = 1;
  const EVENT_FOCUS_LOST = 2;
  const KEEP_TIMES = 4096; // animation-frame times kept for the benchmarks
  // Keys whose default action would scroll the page or move the focus away from the game.
  const NO_DEFAULT = new Set(['ArrowUp', 'ArrowDown', 'ArrowLeft', 'ArrowRight', 'Space',
    'PageUp', 'PageDown', 'Home', 'End', 'Backspace', 'Tab', 'Enter', 'NumpadEnter']);

  const page = {
    keys: new Map(), // KeyboardEvent.code -> scan code
    down: new Uint8Array(256),
    tapped: new Uint8Array(256), // pressed since the last read, so a quick tap is seen once
    events: [],
    // A page that starts visible counts as focused: while it loads, the browser may not have
    // given it the focus yet, and no focus event follows when it does.
    focused: !document.hidden,
    focusLosses: 0,
    canvas: null,
    context: null,
    image: null,
    frames: 0,
    skipped: 0, // frames the game ran while the page had no focus, not shown
    firstFrameAt: null,
    frameTimes: [],
    lastTick: null,
    clock: { owed: 0, interval: 1000 / 60 },
    audioRate: 0,
    audioFill: null,
    audioContext: null,
    audioFrames: 0,
    audioNonSilent: 0,
    messages: [],
    missingFiles: [],
    exitCode: null,
  };

  function element(id) {
    return document.getElementById(id);
  }

  // --- focus: the window's focus and the page's visibility together ---
  function setFocus(focused) {
    if (focused === page.focused) return;
    page.focused = focused;
    if (focused) {
      page.events.push(EVENT_FOCUS_GAINED);
      return;
    }
    page.focusLosses++;
    page.down.fill(0);
    page.tapped.fill(0);
    page.events.push(EVENT_FOCUS_LOST);
  }

  function watchFocus() {
    window.addEventListener('blur', () => setFocus(false));
    window.addEventListener('focus', () => setFocus(!document.hidden));
    document.addEventListener('visibilitychange',
      () => setFocus(!document.hidden));
  }

  // --- keys: by position (KeyboardEvent.code), never by character ---
  // While a message box or the end card shows, keys work its buttons and the game gets none.
  function gameTakesKeys() {
    return page.exitCode === null && element('message').hidden;
  }

  function onKeyDown(event) {
    startAudio();
    if (!gameTakesKeys()) return;
    if (event.code === 'Enter' && event.altKey) {
      event.preventDefault();
      if (!event.repeat) toggleFullScreen();
      return;
    }
    const dik = page.keys.get(event.code);
    if (!dik) return; // a key the table does not know plays no part
    if (NO_DEFAULT.has(event.code)) event.preventDefault();
    page.down[dik] = 1;
    page.tapped[dik] = 1;
  }

  function onKeyUp(event) {
    const dik = page.keys.get(event.code);
    if (!dik) return;
    if (NO_DEFAULT.has(event.code)) event.preventDefault();
    page.down[dik] = 0;
  }

  // --- the picture: the largest whole multiple that fits, centred, black around ---
  // CSS pixels per game pixel for a picture of width x height in a room of CSS pixels at
  // `ratio` device pixels each: a whole number of device pixels, or any size when none fits.
  function scaleFor(roomWidth, roomHeight, ratio, width, height) {
    const whole = Math.floor(Math.min(roomWidth * ratio / width, roomHeight * ratio / height));
    if (whole >= 1) return whole / ratio;
    return Math.min(roomWidth / width, roomHeight / height);
  }

  function layout() {
    if (!page.canvas) return;
    const width = page.canvas.width;
    const height = page.canvas.height;
    const scale = scaleFor(window.innerWidth, window.innerHeight, window.devicePixelRatio || 1,
      width, height);
    page.canvas.style.width = (width * scale) + 'px';
    page.canvas.style.height = (height * scale) + 'px';
  }

  // The whole page goes full screen, so message boxes and the end card show there too.
  function toggleFullScreen() {
    const root = document.documentElement;
    if (document.fullscreenElement) {
      document.exitFullscreen().catch(() => {});
    } else if (root.requestFullscreen) {
      root.requestFullscreen().catch(() => {});
    }
  }

  // One animation frame `elapsed` ms after the last, with `clock` = { owed, interval }: the display
  // time not yet turned into game frames and the smoothed frame interval. Returns whether the
  // game is owed a frame now, with the clock after this frame. A display near 60 Hz (or
  // slower) shows every frame, whatever its jitter; a faster one shows the frames that keep the
  // game at 60 a second: every other one at 120 Hz, five of every twelve at 144 Hz. A stall
  // gives one frame, not a burst.
  function frameOwed(clock, elapsed) {
    const interval = elapsed > STALL_MS ? clock.interval : clock.interval * 0.9 + elapsed * 0.1;
    if (interval >= SIXTY_HZ_MS) return { due: true, owed: 0, interval };
    const total = clock.owed + elapsed;
    if (total < PERIOD_MS - SLACK_MS) return { due: false, owed: total, interval };
    const owed = Math.min(Math.max(total - PERIOD_MS, -SLACK_MS), PERIOD_MS / 2);
    return { due: true, owed, interval };
  }

  function rememberFrameTime(t) {
    page.frameTimes.push(t);
    if (page.frameTimes.length > KEEP_TIMES) page.frameTimes.shift();
  }

  // --- sound: started by the first key press, as browsers allow sound only after a gesture ---
  function startAudio() {
    if (page.audioContext || !page.audioFill) return;
    const Context = window.AudioContext || window.webkitAudioContext;
    if (!Context) return;
    let context;
    try {
      context = new Context({ sampleRate: page.audioRate });
    } catch (e) {
      context = new Context();
    }
    const node = context.createScriptProcessor(AUDIO_BLOCK, 0, 2);
    node.onaudioprocess = (event) => {
      const out = event.outputBuffer;
      const frames = out.length;
      const samples = page.audioFill(frames);
      const left = out.getChannelData(0);
      const right = out.getChannelData(1);
      let loud = 0;
      for (let i = 0; i < frames; i++) {
        const l = samples[2 * i];
        const r = samples[2 * i + 1];
        if (l !== 0 || r !== 0) loud++;
        left[i] = l / 32768;
        right[i] = r / 32768;
      }
      page.audioFrames += frames;
      page.audioNonSilent += loud;
    };
    node.connect(context.destination);
    if (context.resume) context.resume().catch(() => {});
    page.audioContext = context;
  }

  // --- the data folder: every file the list names, fetched before the game starts ---
  async function fetchFile(name) {
    try {
      const response = await fetch('data/' + name);
      if (!response.ok) return null;
      return new Uint8Array(await response.arrayBuffer());
    } catch (e) {
      return null;
    }
  }

  async function fetchData(module) {
    let names = [];
    try {
      const response = await fetch('data/files.txt');
      if (response.ok) names = (await response.text()).split('\n').filter((n) => n.trim());
    } catch (e) {
      names = [];
    }
    const contents = await Promise.all(names.map(fetchFile));
    module.FS.mkdir('/data');
    names.forEach((name, i) => {
      if (contents[i]) {
        module.FS.writeFile('/data/' + name, contents[i]);
      } else {
        page.missingFiles.push(name); // its slot stays empty, as a missing file's does
      }
    });
  }

  function status(text) {
    const line = element('status');
    if (line) line.textContent = text;
  }

  const api = {
    // The Emscripten module settings the page starts the game with.
    module() {
      const module = {
        print: (text) => console.log(text),
        printErr: (text) => console.warn(text),
        preRun: [() => {
          module.addRunDependency('data');
          fetchData(module).finally(() => module.removeRunDependency('data'));
        }],
        onAbort: (what) => status('The game stopped: ' + what),
      };
      return module;
    },

    start() {
      watchFocus();
      window.addEventListener('keydown', onKeyDown);
      window.addEventListener('keyup', onKeyUp);
      window.addEventListener('resize', layout);
      element('fullscreen').addEventListener('click', () => {
        startAudio();
        toggleFullScreen();
      });
      element('screen').addEventListener('dblclick', toggleFullScreen);
      element('again').addEventListener('click', () => window.location.reload());
    },

    addKey(code, dik) {
      page.keys.set(code, dik);
    },
    nextEvent() {
      return page.events.length ? page.events.shift() : 0;
    },
    hasFocus() {
      return page.focused;
    },
    focusLosses() {
      return page.focusLosses;
    },
    readKeys(out) {
      for (let i = 0; i < 256; i++) out[i] = page.down[i] || page.tapped[i] ? 0x80 : 0;
      page.tapped.fill(0);
    },

    displayOpen(width, height, title) {
      page.canvas = element('screen');
      page.canvas.width = width;
      page.canvas.height = height;
      page.context = page.canvas.getContext('2d', { alpha: false });
      page.image = page.context.createImageData(width, height);
      document.title = title || document.title;
      element('stage').classList.add('open');
      status('');
      layout();
    },
    displayClose() {
      element('stage').classList.remove('open');
    },
    show(rgba, width, height) {
      if (!page.image || page.image.width !== width || page.image.height !== height) return;
      page.image.data.set(rgba);
      page.context.putImageData(page.image, 0, 0);
      page.frames++;
      if (page.firstFrameAt === null) page.firstFrameAt = performance.now();
    },
    // Resolves at the first animation frame that owes the game a frame (see frameOwed).
    waitFrame() {
      return new Promise((resolve) => {
        let done = false;
        const finish = () => {
          if (done) return;
          done = true;
          clearTimeout(stalled);
          resolve();
        };
        const stalled = setTimeout(() => {
          page.lastTick = null;
          finish();
        }, STALLED_FRAME_MS);
        const tick = (t) => {
          const elapsed = page.lastTick === null ? PERIOD_MS : t - page.lastTick;
          page.lastTick = t;
          const step = frameOwed(page.clock, elapsed);
          page.clock = { owed: step.owed, interval: step.interval };
          if (!step.due) {
            requestAnimationFrame(tick);
            return;
          }
          rememberFrameTime(t);
          finish();
        };
        requestAnimationFrame(tick);
      });
    },
    frameSkipped() {
      page.skipped++;
    },

    audioOpen(rate, fill) {
      page.audioRate = rate;
      page.audioFill = fill;
    },

    messageBox(caption, text) {
      page.messages.push(caption + ': ' + text);
      const box = element('message');
      element('message-caption').textContent = caption;
      element('message-text').textContent = text;
      box.hidden = false;
      page.down.fill(0); // the box takes the keys: none stays down behind it
      return new Promise((resolve) => {
        const ok = element('message-ok');
        const close = () => {
          ok.removeEventListener('click', close);
          box.hidden = true;
          resolve();
        };
        ok.addEventListener('click', close);
        ok.focus();
      });
    },

    exit(code) {
      page.exitCode = code;
      element('stage').classList.remove('open');
      element('endcard').hidden = false;
      element('again').focus();
      window.dispatchEvent(new CustomEvent('vellanor-exit', { detail: code }));
    },

    // What the tests and benchmarks read.
    state() {
      return {
        frames: page.frames,
        skipped: page.skipped,
        firstFrameAt: page.firstFrameAt,
        focused: page.focused,
        audioRunning: page.audioContext ? page.audioContext.state : 'none',
        audioFrames: page.audioFrames,
        audioNonSilent: page.audioNonSilent,
        messages: page.messages.slice(),
        missingFiles: page.missingFiles.slice(),
        exitCode: page.exitCode,
        keysDown: Array.from(page.down).reduce((n, v) => n + v, 0),
      };
    },
    scaleFor,
    frameOwed,
    frameTimes() {
      return page.frameTimes.slice();
    },
    // A region of the canvas as it shows now: RGBA bytes, base64.
    canvasPixels(x, y, width, height) {
      if (!page.context) return null;
      const bytes = page.context.getImageData(x, y, width, height).data;
      let text = '';
      for (let i = 0; i < bytes.length; i += 0x8000) {
        text += String.fromCharCode.apply(null, bytes.subarray(i, i + 0x8000));
      }
      return btoa(text);
    },
  };
  return api;
})();
