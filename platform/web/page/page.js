// The page side of the browser host: the picture and its layout, keys, touch controls, gamepads
// and focus, Web Audio, message boxes and the end card (the data in page_data.js, the
// requesters in page_dialogs.js). The host's C++ calls VellanorPage; so may tests.
'use strict';

var VellanorPage = (function () {
  const PERIOD_MS = 1000 / 60; // the game advances 60 times a second on any display
  const SLACK_MS = 4; // a frame this much early still counts as the slot's
  const SIXTY_HZ_MS = 14.5; // frame intervals from here up are a 60 Hz display (or slower)
  const STALL_MS = 50; // a longer interval is a stall, not the display's rate
  const STALLED_FRAME_MS = 1000; // a page in the background gets no animation frames
  const AUDIO_BLOCK = 2048; // frames per ScriptProcessorNode callback, about 46 ms
  const AUDIO_AHEAD_S = 0.1; // what the page keeps queued for the audio worklet
  const AUDIO_PUMP_MS = 20; // how often the queue is topped up, besides every frame
  const MAX_PUMP_FRAMES = 8192; // as much as the host mixes in one call
  const MAX_BACKING_SCALE = 8; // the canvas is at most this whole multiple of the picture
  const CONTROL_ROOM = 160; // CSS pixels the touch controls need beside or below the picture
  const WHOLE_SETTING = 'vellanor.wholePixels'; // '1': whole multiples only
  // The host's keys: '0' turns M, -, =, P, Pause and F12 off. The steering keys: four key codes
  // (up, left, right, down; '' for none) joined by commas. Mute ('1') and volume as last set.
  const HOST_KEYS_SETTING = 'vellanor.hostKeys';
  const ARROWS_SETTING = 'vellanor.arrowKeys';
  const MUTED_SETTING = 'vellanor.muted';
  const VOLUME_SETTING = 'vellanor.volume';
  const ARROW_NAMES = ['Up', 'Left', 'Right', 'Down'];
  const NOTICE_MS = 1500; // how long the sound's notice shows, by the page's clock
  // The gamepad's standard mapping as the desktop's: the D-pad and left stick steer, A and
  // Start are Space, B and Back are Escape. The stick counts beyond PRESS, let go within RELEASE.
  const PAD_BUTTONS = [[12, 'ArrowUp'], [13, 'ArrowDown'], [14, 'ArrowLeft'], [15, 'ArrowRight'],
    [0, 'Space'], [9, 'Space'], [1, 'Escape'], [8, 'Escape']];
  const STICK_PRESS = 0.5;
  const STICK_RELEASE = 0.25;
  const OUTPUT_LINES = 200; // lines the game printed, kept for the tests
  const CODE_FILE = 'vellanor.wasm';
  const UPDATE_MESSAGE = 'take-over'; // to a waiting service worker: the player wants it now
  const KEYS_TEXT =
    'Arrow keys steer the bee, Space starts, Escape ends, P pauses, M mutes; a gamepad works too.';
  const TOUCH_KEYS_TEXT = 'The pad or the arrow keys steer the bee, Space starts, Esc ends.';
  const EVENT_FOCUS_GAINED = 1;
  const EVENT_FOCUS_LOST = 2;
  const EVENT_SETTINGS_STORED = 3;
  const EVENT_KEY_DOWN = 0x100; // plus the key's scan code
  const KEEP_TIMES = 4096; // animation-frame times kept for the benchmarks
  // Keys whose default action would scroll the page or move the focus away from the game.
  const NO_DEFAULT = new Set(['ArrowUp', 'ArrowDown', 'ArrowLeft', 'ArrowRight', 'Space',
    'PageUp', 'PageDown', 'Home', 'End', 'Backspace', 'Tab', 'Enter', 'NumpadEnter', 'F12']);
  const ENTERS = new Set(['Enter', 'NumpadEnter']);

  const page = {
    keys: new Map(), // KeyboardEvent.code -> scan code
    down: new Uint8Array(256),
    tapped: new Uint8Array(256), // pressed since the last read, so a quick tap is seen once
    touching: new Uint8Array(256), // touches holding each key
    padKeys: new Uint8Array(256),
    stickHeld: new Map(), // gamepad index -> the stick's directions held ('ArrowUp', ...)
    events: [],
    // A page that starts visible counts as focused: while it loads, the browser may not have
    // given it the focus yet, and no focus event follows when it does.
    focused: !document.hidden,
    focusLosses: 0,
    canvas: null, // the shown canvas, a whole multiple of the picture
    context: null,
    source: null, // the picture at its own size
    sourceContext: null,
    image: null,
    backing: 1,
    picture: null, // the picture's box in CSS pixels
    frames: 0,
    skipped: 0, // frames the game ran while the page had no focus, not shown
    firstFrameAt: null,
    frameTimes: [],
    lastTick: null,
    clock: { owed: 0, interval: 1000 / 60 },
    audioRate: 0,
    audioFill: null,
    audioContext: null,
    audioPath: 'none',
    audioNode: null,
    audioQueued: 0, // frames handed to the worklet
    audioStart: 0,
    audioFrames: 0,
    audioNonSilent: 0,
    audioFailed: '', // the line that said the page plays without sound, once it did
    dataLoad: null,
    dataFiles: [], // the data folder's bytes, as stored, for the host's file reads
    dataIndex: new Map(), // a data file's name -> its place in dataFiles
    settings: { whole: false, silent: false }, // the player's, from the host's configure
    host: { muted: false, volume: 0, paused: false }, // as the host last said
    noticeTimer: 0, // hides the sound's notice
    lastNotice: '', // the words of the last notice shown, for the tests
    steering: -1, // the direction whose key the steering card waits for
    screenshots: 0, // screenshots offered so far
    output: [],
    module: null,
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
  // While a message box, a requester, the steering card or the end card shows, keys work its
  // buttons and the game gets none.
  function gameTakesKeys() {
    return page.exitCode === null && element('message').hidden && element('request').hidden &&
      element('steer').hidden;
  }

  function onKeyDown(event) {
    startAudio();
    if (page.steering >= 0) {
      event.preventDefault();
      steerWith(event.code);
      return;
    }
    if (!gameTakesKeys()) return;
    if (ENTERS.has(event.code) && event.altKey) {
      event.preventDefault();
      if (!event.repeat) toggleFullScreen();
      return;
    }
    const dik = page.keys.get(event.code);
    if (!dik) return; // a key the table does not know plays no part
    if (NO_DEFAULT.has(event.code)) event.preventDefault();
    page.down[dik] = 1;
    page.tapped[dik] = 1;
    // The host's keys act on a plain press, as on the desktop.
    if (!event.repeat && !event.ctrlKey && !event.altKey && !event.metaKey) {
      page.events.push(EVENT_KEY_DOWN + dik);
    }
  }

  function onKeyUp(event) {
    const dik = page.keys.get(event.code);
    if (!dik) return;
    if (NO_DEFAULT.has(event.code)) event.preventDefault();
    page.down[dik] = 0;
  }

  // --- touch controls: a direction pad, Space and Escape, each touch holding its own key ---
  function touchScreen() {
    return window.matchMedia('(pointer: coarse)').matches;
  }

  function holdTouch(button, held) {
    const dik = page.keys.get(button.dataset.code);
    if (!dik) return;
    if (held) {
      page.touching[dik]++;
      page.tapped[dik] = 1;
    } else if (page.touching[dik] > 0) {
      page.touching[dik]--;
    }
    button.classList.toggle('held', page.touching[dik] > 0);
  }

  function watchControls() {
    for (const button of document.querySelectorAll('.control button')) {
      const touches = new Set();
      button.addEventListener('pointerdown', (event) => {
        event.preventDefault();
        startAudio();
        if (touches.has(event.pointerId)) return;
        touches.add(event.pointerId);
        holdTouch(button, true);
      });
      const release = (event) => {
        if (!touches.delete(event.pointerId)) return;
        holdTouch(button, false);
      };
      for (const kind of ['pointerup', 'pointercancel', 'pointerleave']) {
        button.addEventListener(kind, release);
      }
    }
    // No scrolling, zooming, selecting or context menu: the page is the game's.
    for (const kind of ['contextmenu', 'selectstart', 'dragstart', 'gesturestart']) {
      document.addEventListener(kind, (event) => event.preventDefault());
    }
    document.addEventListener('touchmove', (event) => event.preventDefault(), { passive: false });
  }

  // --- gamepads: read at each of the game's key reads ---
  function stickDirections(pad, held) {
    const [x = 0, y = 0] = pad.axes;
    const next = new Set();
    const axis = (value, minus, plus) => {
      for (const [code, sign] of [[minus, -1], [plus, 1]]) {
        const along = value * sign;
        if (along > STICK_PRESS || (held.has(code) && along > STICK_RELEASE)) next.add(code);
      }
    };
    axis(x, 'ArrowLeft', 'ArrowRight');
    axis(y, 'ArrowUp', 'ArrowDown');
    return next;
  }

  function readGamepads() {
    const next = new Uint8Array(256);
    const pads = navigator.getGamepads ? Array.from(navigator.getGamepads()) : [];
    for (const pad of pads) {
      if (!pad || !pad.connected) continue;
      const codes = stickDirections(pad, page.stickHeld.get(pad.index) || new Set());
      page.stickHeld.set(pad.index, new Set(codes));
      for (const [index, code] of PAD_BUTTONS) {
        if (pad.buttons[index] && pad.buttons[index].pressed) codes.add(code);
      }
      for (const code of codes) {
        const dik = page.keys.get(code);
        if (dik) next[dik] = 1;
      }
    }
    for (let i = 0; i < 256; i++) {
      if (next[i] && !page.padKeys[i]) startAudio();
    }
    page.padKeys = next;
  }

  // --- the page's stored settings: null where none is stored (or there is no storage) ---
  function stored(key) {
    try {
      return window.localStorage.getItem(key);
    } catch (e) {
      return null;
    }
  }

  function store(key, value) {
    try {
      window.localStorage.setItem(key, value);
    } catch (e) {
      // a page without storage keeps the setting until it is closed
    }
  }

  // Whole pixels: the page's stored setting, or the player's option when there is none.
  function wholePixels() {
    const whole = stored(WHOLE_SETTING);
    return whole === null ? page.settings.whole : whole === '1';
  }

  function setWholePixels(on) {
    store(WHOLE_SETTING, on ? '1' : '0');
    layout();
  }

  function hostKeysOn() {
    return stored(HOST_KEYS_SETTING) !== '0';
  }

  // The four steering key codes ('' for none), or null when none are stored.
  function steeringCodes() {
    const text = stored(ARROWS_SETTING);
    if (text === null) return null;
    const codes = text.split(',').slice(0, ARROW_NAMES.length);
    while (codes.length < ARROW_NAMES.length) codes.push('');
    return codes;
  }

  // The stored choices for the host, into `out` (-1 where none is stored): the host's keys on,
  // the steering keys' scan codes (0 for none or a key the table does not know), muted, volume.
  function storedSettings(out) {
    out.fill(-1);
    const keys = stored(HOST_KEYS_SETTING);
    if (keys !== null) out[0] = keys === '0' ? 0 : 1;
    const codes = steeringCodes();
    if (codes) codes.forEach((code, i) => { out[1 + i] = page.keys.get(code) || 0; });
    const muted = stored(MUTED_SETTING);
    if (muted !== null) out[1 + ARROW_NAMES.length] = muted === '1' ? 1 : 0;
    const volume = Number.parseInt(stored(VOLUME_SETTING), 10);
    if (Number.isInteger(volume) && volume >= 0) out[2 + ARROW_NAMES.length] = volume;
  }

  // A stored choice changed: the host reads them all again at its next event.
  function settingsStored() {
    page.events.push(EVENT_SETTINGS_STORED);
    showSteering();
  }

  // --- the steering card: a key for each direction, taken at the next key press ---
  function showSteering() {
    const codes = steeringCodes() || ['', '', '', ''];
    element('steer').querySelectorAll('[data-direction]').forEach((button) => {
      const i = Number(button.dataset.direction);
      const code = page.steering === i ? 'press a key' : codes[i] || 'none';
      button.textContent = ARROW_NAMES[i] + ': ' + code;
    });
  }

  function steerWith(code) {
    const codes = steeringCodes() || ['', '', '', ''];
    const i = page.steering;
    page.steering = -1;
    // Escape keeps the key as it was; Backspace and Delete take it away.
    if (code !== 'Escape') {
      codes[i] = code === 'Backspace' || code === 'Delete' || !page.keys.has(code) ? '' : code;
      store(ARROWS_SETTING, codes.join(','));
    }
    settingsStored();
  }

  function watchSettings() {
    const hostKeys = element('host-keys');
    hostKeys.checked = hostKeysOn();
    hostKeys.addEventListener('change', () => {
      store(HOST_KEYS_SETTING, hostKeys.checked ? '1' : '0');
      settingsStored();
    });
    const card = element('steer');
    element('steering').addEventListener('click', () => {
      page.down.fill(0); // the card takes the keys: none stays down behind it
      card.hidden = false;
      showSteering();
    });
    card.querySelectorAll('[data-direction]').forEach((button) => {
      button.addEventListener('click', () => {
        page.steering = Number(button.dataset.direction);
        showSteering();
      });
    });
    element('steer-clear').addEventListener('click', () => {
      page.steering = -1;
      store(ARROWS_SETTING, ',,,');
      settingsStored();
    });
    element('steer-done').addEventListener('click', () => {
      page.steering = -1;
      card.hidden = true;
    });
  }

  // --- the picture: the largest 4:3 box that fits, from a canvas a whole multiple of it ---
  // The picture's box for a room of CSS pixels at `ratio` device pixels each: device pixels
  // `width` x `height` in the picture's aspect, the largest that fits (with `whole`, the largest
  // whole multiple, unless none fits), and the whole multiple `backing` of the picture the
  // canvas is drawn at, so that it is only ever scaled down. A box at a whole multiple of the
  // picture is shown pixel for pixel.
  function pictureBox(roomWidth, roomHeight, ratio, width, height, whole) {
    const roomW = Math.floor(roomWidth * ratio);
    const roomH = Math.floor(roomHeight * ratio);
    const multiple = Math.floor(Math.min(roomW / width, roomH / height));
    let boxW;
    let boxH;
    if (whole && multiple >= 1) {
      boxW = width * multiple;
      boxH = height * multiple;
    } else {
      boxW = Math.max(1, Math.min(roomW, Math.floor(roomH * width / height)));
      boxH = Math.max(1, Math.round(boxW * height / width));
    }
    const backing = Math.min(MAX_BACKING_SCALE, Math.max(1, Math.ceil(boxW / width)));
    return { width: boxW, height: boxH, backing };
  }

  // The rooms of the page: the header's, the picture's and the controls', in CSS pixels.
  // Portrait puts the controls below the picture, landscape beside it, a page with no room for
  // them over the picture's edges.
  function pageRooms(viewW, viewH, headerH, touch) {
    const room = { x: 0, y: headerH, w: viewW, h: viewH - headerH };
    if (!touch) return { picture: room, controls: null };
    if (room.h >= room.w) {
      const pictureH = Math.min(room.h, room.w * 3 / 4);
      if (room.h - pictureH >= CONTROL_ROOM) {
        return { picture: { x: 0, y: room.y, w: room.w, h: pictureH },
          controls: { x: 0, y: room.y + pictureH, w: room.w, h: room.h - pictureH, over: false } };
      }
    } else {
      const pictureW = Math.min(room.w, room.h * 4 / 3);
      const side = (room.w - pictureW) / 2;
      if (side >= CONTROL_ROOM) {
        return { picture: { x: side, y: room.y, w: pictureW, h: room.h },
          controls: { x: 0, y: room.y, w: room.w, h: room.h, over: false } };
      }
    }
    return { picture: room, controls: { x: 0, y: room.y, w: room.w, h: room.h, over: true } };
  }

  function place(element, x, y) {
    element.style.left = Math.round(x) + 'px';
    element.style.top = Math.round(y) + 'px';
  }

  // The pad at the left and the buttons at the right of the controls' room, centred in it
  // below the picture, at its sides beside it, in its lower corners over it.
  function placeControls(rooms) {
    const pad = element('pad');
    const buttons = element('buttons');
    const controls = rooms.controls;
    pad.hidden = buttons.hidden = !controls;
    if (!controls) return;
    const margin = 12;
    for (const box of [pad, buttons]) box.classList.toggle('over', controls.over);
    const below = controls.y > rooms.picture.y;
    const pictureRight = rooms.picture.x + rooms.picture.w;
    const padW = pad.offsetWidth;
    const padH = pad.offsetHeight;
    const buttonsW = buttons.offsetWidth;
    const buttonsH = buttons.offsetHeight;
    if (below) {
      const middle = controls.y + controls.h / 2;
      place(pad, margin * 2, middle - padH / 2);
      place(buttons, controls.w - buttonsW - margin * 2, middle - buttonsH / 2);
    } else if (!controls.over) {
      const middle = controls.y + controls.h / 2;
      place(pad, (rooms.picture.x - padW) / 2, middle - padH / 2);
      place(buttons, pictureRight + (controls.w - pictureRight - buttonsW) / 2,
        middle - buttonsH / 2);
    } else {
      const bottom = controls.y + controls.h - margin;
      place(pad, margin, bottom - padH);
      place(buttons, controls.w - buttonsW - margin, bottom - buttonsH);
    }
  }

  function layout() {
    const header = element('header');
    const full = document.fullscreenElement !== null && document.fullscreenElement !== undefined;
    const touch = touchScreen();
    header.querySelector('.keys').textContent = touch ? TOUCH_KEYS_TEXT : KEYS_TEXT;
    const headerH = full ? 0 : header.offsetHeight; // with the hint it shows, wrapped or not
    const rooms = pageRooms(window.innerWidth, window.innerHeight, headerH, touch);
    const stage = element('stage');
    const room = rooms.picture;
    stage.style.left = room.x + 'px';
    stage.style.top = room.y + 'px';
    stage.style.width = room.w + 'px';
    stage.style.height = room.h + 'px';
    placeControls(rooms);
    if (!page.source) return;
    const ratio = window.devicePixelRatio || 1;
    const whole = wholePixels();
    const box = pictureBox(room.w, room.h, ratio, page.source.width, page.source.height, whole);
    page.canvas.classList.toggle('whole', whole);
    if (page.backing !== box.backing || page.canvas.width !== page.source.width * box.backing) {
      page.backing = box.backing;
      page.canvas.width = page.source.width * box.backing;
      page.canvas.height = page.source.height * box.backing;
      page.context = page.canvas.getContext('2d', { alpha: false });
      if (page.frames > 0) drawPicture(); // before the first picture there is nothing to show
    }
    const cssW = box.width / ratio;
    const cssH = box.height / ratio;
    // On whole device pixels, so that a box at a whole multiple is shown pixel for pixel.
    const left = Math.round((room.w - cssW) / 2 * ratio) / ratio;
    const top = Math.round((room.h - cssH) / 2 * ratio) / ratio;
    page.canvas.style.width = cssW + 'px';
    page.canvas.style.height = cssH + 'px';
    page.canvas.style.left = left + 'px';
    page.canvas.style.top = top + 'px';
    // The banner and the notice over the picture, sized with it (1em: a 30th of its height).
    const overlay = element('overlay');
    overlay.style.left = left + 'px';
    overlay.style.top = top + 'px';
    overlay.style.width = cssW + 'px';
    overlay.style.height = cssH + 'px';
    overlay.style.fontSize = cssH / 30 + 'px';
    page.picture = { left: room.x + left, top: room.y + top, width: cssW, height: cssH,
      backing: box.backing };
  }

  // The picture at its whole multiple, each pixel a square block; the browser scales it down.
  function drawPicture() {
    if (!page.context || !page.source) return;
    page.context.imageSmoothingEnabled = false;
    page.context.drawImage(page.source, 0, 0, page.canvas.width, page.canvas.height);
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

  // --- sound: started by the first key or touch, as browsers allow sound only after one ---
  // The mixer's output goes to an AudioWorklet, topped up to AUDIO_AHEAD_S at every frame and
  // on a timer; a browser without worklets plays it through a ScriptProcessorNode. A phone
  // lets the sound start only as a finger lifts, and may suspend it while the page is away:
  // every lift, key and return to the page resumes it until it runs.
  function startAudio() {
    if (page.audioContext) {
      resumeAudio();
      return;
    }
    if (page.audioFailed || !page.audioFill || page.settings.silent) return;
    const Context = window.AudioContext || window.webkitAudioContext;
    if (!Context) {
      noSound('this browser has no Web Audio');
      return;
    }
    let context;
    try {
      context = new Context({ sampleRate: page.audioRate });
    } catch (e) {
      try {
        context = new Context();
      } catch (again) {
        noSound(String(again.message || again));
        return;
      }
    }
    page.audioContext = context;
    if (context.resume) context.resume().catch(() => {});
    if (context.audioWorklet && window.isSecureContext) {
      context.audioWorklet.addModule('audio_worklet.js')
        .then(() => startWorklet(context))
        .catch(() => startScriptProcessor(context));
    } else {
      startScriptProcessor(context);
    }
  }

  function resumeAudio() {
    const context = page.audioContext;
    if (!context || context.state === 'running' || context.state === 'closed') return;
    if (context.resume) context.resume().catch(() => {});
  }

  function watchAudio() {
    window.addEventListener('pointerdown', startAudio);
    for (const kind of ['pointerup', 'touchend', 'click']) {
      window.addEventListener(kind, startAudio, { capture: true, passive: true });
    }
    document.addEventListener('visibilitychange', () => {
      if (!document.hidden) resumeAudio();
    });
  }

  function startWorklet(context) {
    const node = new AudioWorkletNode(context, 'vellanor-output',
      { numberOfInputs: 0, outputChannelCount: [2] });
    node.port.onmessage = (event) => {
      page.audioFrames = event.data.played;
      page.audioNonSilent = event.data.loud;
    };
    node.connect(context.destination);
    page.audioNode = node;
    page.audioStart = context.currentTime;
    page.audioQueued = 0;
    page.audioPath = 'worklet';
    window.setInterval(pumpAudio, AUDIO_PUMP_MS);
    pumpAudio();
  }

  // Mixes what the worklet will play before the next top-up, and posts it.
  function pumpAudio() {
    const context = page.audioContext;
    if (!page.audioNode || !context) return;
    const played = Math.floor((context.currentTime - page.audioStart) * context.sampleRate);
    if (page.audioQueued < played) page.audioQueued = played; // it ran dry: start from now
    const wanted = played + Math.round(AUDIO_AHEAD_S * context.sampleRate) - page.audioQueued;
    const frames = Math.min(wanted, MAX_PUMP_FRAMES);
    if (frames < 128) return;
    const samples = Int16Array.from(page.audioFill(frames));
    page.audioNode.port.postMessage(samples, [samples.buffer]);
    page.audioQueued += frames;
  }

  // No sound is no reason to stop a game that plays well silently: the desktop's line, here.
  function noSound(why) {
    page.audioFailed = 'No sound device (' + why + '): the game plays without sound';
    console.warn('vellanor: ' + page.audioFailed);
    status(page.audioFailed);
  }

  function startScriptProcessor(context) {
    if (!context.createScriptProcessor) {
      noSound('this browser plays no Web Audio output');
      return;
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
    page.audioPath = 'script-processor';
  }

  // --- screenshots: PNG files compressed by the browser's own deflate ---
  // A picture of at most 256 colours is written with a palette, any other as RGB, each row
  // unfiltered (what deflates best for the game's flat colours). Chromium's canvas.toBlob
  // deflates for speed: its PNG of the instructions screen is 3.5 times the size; it is what a
  // browser without CompressionStream gets.
  const CRC_TABLE = Uint32Array.from({ length: 256 }, (_, n) => {
    let c = n;
    for (let k = 0; k < 8; k++) c = c & 1 ? 0xedb88320 ^ (c >>> 1) : c >>> 1;
    return c;
  });

  function pngChunk(type, body) {
    const chunk = new Uint8Array(12 + body.length);
    const view = new DataView(chunk.buffer);
    view.setUint32(0, body.length);
    for (let i = 0; i < 4; i++) chunk[4 + i] = type.charCodeAt(i);
    chunk.set(body, 8);
    let crc = 0xffffffff;
    for (let i = 4; i < 8 + body.length; i++) crc = CRC_TABLE[(crc ^ chunk[i]) & 255] ^ (crc >>> 8);
    view.setUint32(8 + body.length, (crc ^ 0xffffffff) >>> 0);
    return chunk;
  }

  // The rows of RGBA `pixels` as PNG scan lines, with the palette when they need no more than
  // 256 colours (null otherwise).
  function pngRows(pixels, width, height) {
    const index = new Map();
    const rows = new Uint8Array(height * (width + 1));
    for (let y = 0, at = 0; y < height && index.size <= 256; y++) {
      rows[at++] = 0;
      for (let x = 0; x < width; x++) {
        const p = (y * width + x) * 4;
        const rgb = (pixels[p] << 16) | (pixels[p + 1] << 8) | pixels[p + 2];
        let i = index.get(rgb);
        if (i === undefined) {
          i = index.size;
          index.set(rgb, i);
        }
        rows[at++] = i;
      }
    }
    if (index.size <= 256) {
      const palette = new Uint8Array(index.size * 3);
      for (const [rgb, i] of index) palette.set([rgb >> 16, (rgb >> 8) & 255, rgb & 255], i * 3);
      return { rows, palette };
    }
    const rgbRows = new Uint8Array(height * (width * 3 + 1));
    for (let y = 0, at = 0; y < height; y++) {
      rgbRows[at++] = 0;
      for (let x = 0; x < width; x++) {
        const p = (y * width + x) * 4;
        rgbRows.set(pixels.subarray(p, p + 3), at);
        at += 3;
      }
    }
    return { rows: rgbRows, palette: null };
  }

  async function encodePng(pixels, width, height) {
    const { rows, palette } = pngRows(pixels, width, height);
    const deflated = new Blob([rows]).stream().pipeThrough(new CompressionStream('deflate'));
    const data = new Uint8Array(await new Response(deflated).arrayBuffer());
    const header = new Uint8Array(13);
    const view = new DataView(header.buffer);
    view.setUint32(0, width);
    view.setUint32(4, height);
    header.set([8, palette ? 3 : 2, 0, 0, 0], 8);
    const chunks = [Uint8Array.of(137, 80, 78, 71, 13, 10, 26, 10), pngChunk('IHDR', header)];
    if (palette) chunks.push(pngChunk('PLTE', palette));
    chunks.push(pngChunk('IDAT', data), pngChunk('IEND', new Uint8Array(0)));
    return new Blob(chunks, { type: 'image/png' });
  }

  // The picture last shown as a PNG, or null when it cannot be encoded.
  function screenshotPng() {
    if (!window.CompressionStream) {
      return new Promise((resolve) => page.source.toBlob(resolve, 'image/png'));
    }
    const { width, height } = page.image;
    return encodePng(page.image.data.slice(), width, height).catch(() => null);
  }

  // --- a new build: the page keeps its own until the player takes the offered reload ---
  // The new build's worker waits while a page of this build is open; asked, it takes over only
  // when this page is the last of the old build, and the page then reloads as the new build.
  function offerUpdates(registration) {
    const offer = (worker) => {
      if (!navigator.serviceWorker.controller) return; // a first visit has nothing to replace
      element('update').hidden = false;
      element('update-reload').onclick = () => {
        const reply = new MessageChannel();
        reply.port1.onmessage = () => {
          element('update-text').textContent =
            'A new version of Vellanor is ready: close its other pages, then reload.';
        };
        navigator.serviceWorker.addEventListener('controllerchange',
          () => window.location.reload());
        worker.postMessage(UPDATE_MESSAGE, [reply.port2]);
      };
    };
    const watch = (worker) => {
      if (!worker) return;
      const installed = () => {
        if (worker.state === 'installed') offer(worker);
      };
      worker.addEventListener('statechange', installed);
      installed();
    };
    if (registration.waiting) offer(registration.waiting);
    watch(registration.installing);
    registration.addEventListener('updatefound', () => watch(registration.installing));
  }

  // The game's code, compiled while the page loaded (or fetched and compiled now), instantiated.
  async function instantiateCode(imports) {
    const early = window.VellanorEarly;
    let compiled = early && early.code ? await early.code : null;
    if (!compiled) {
      const response = await fetch(CODE_FILE);
      if (!response.ok) throw new Error(CODE_FILE + ': ' + response.status);
      compiled = await WebAssembly.compile(await response.arrayBuffer());
    }
    const instance = await WebAssembly.instantiate(compiled, imports);
    return { instance, compiled };
  }

  // The words for a change of the sound, as the desktop's host shows them; '' for none.
  function soundNotice(before, after) {
    if (after.muted && !before.muted) return 'SOUND OFF';
    if (after.volume !== before.volume) return 'VOLUME ' + after.volume + '/10';
    if (!after.muted && before.muted) return 'SOUND ON';
    return '';
  }

  function showNotice(text) {
    if (!text) return;
    const notice = element('notice');
    notice.textContent = text;
    notice.hidden = false;
    page.lastNotice = text;
    clearTimeout(page.noticeTimer);
    page.noticeTimer = setTimeout(() => { notice.hidden = true; }, NOTICE_MS);
  }

  function status(text) {
    const line = element('status');
    if (line) line.textContent = text;
  }

  const api = {
    // The Emscripten module settings the page starts the game with.
    module() {
      const module = {
        print: (text) => {
          page.output.push(text);
          if (page.output.length > OUTPUT_LINES) page.output.shift();
          console.log(text);
        },
        printErr: (text) => console.warn(text),
        preRun: [() => {
          module.addRunDependency('data');
          page.dataLoad.then((files) => {
            page.missingFiles.push(...VellanorData.store(module, files));
            for (const file of files) {
              if (!page.missingFiles.includes(file.name)) {
                page.dataIndex.set(file.name, page.dataFiles.push(file.bytes) - 1);
              }
            }
          })
            .finally(() => module.removeRunDependency('data'));
        }],
        onAbort: (what) => status('The game stopped: ' + what),
        instantiateWasm: (imports, receive) => {
          instantiateCode(imports)
            .then(({ instance, compiled }) => receive(instance, compiled))
            .catch((e) => status('The game could not start: ' + e));
          return {}; // the exports come through receive
        },
      };
      page.module = module;
      return module;
    },

    start() {
      watchFocus();
      window.addEventListener('keydown', onKeyDown);
      window.addEventListener('keyup', onKeyUp);
      window.addEventListener('resize', layout);
      document.addEventListener('fullscreenchange', layout);
      window.matchMedia('(pointer: coarse)').addEventListener('change', layout);
      watchAudio();
      watchControls();
      watchSettings();
      const whole = element('whole');
      whole.checked = wholePixels();
      whole.addEventListener('change', () => setWholePixels(whole.checked));
      page.dataLoad = VellanorData.load();
      VellanorDialogs.init(() => page.module, () => {
        page.down.fill(0); // the card takes the keys: none stays down behind it
      });
      if (navigator.serviceWorker && window.isSecureContext) {
        navigator.serviceWorker.register('sw.js').then(offerUpdates).catch(() => {});
      }
      layout();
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
      readGamepads();
      for (let i = 0; i < 256; i++) {
        const held = page.down[i] || page.tapped[i] || page.touching[i] || page.padKeys[i];
        out[i] = held ? 0x80 : 0;
      }
      page.tapped.fill(0);
    },

    displayOpen(width, height, title) {
      page.canvas = element('screen');
      page.source = document.createElement('canvas');
      page.source.width = width;
      page.source.height = height;
      page.sourceContext = page.source.getContext('2d', { alpha: false });
      page.image = page.sourceContext.createImageData(width, height);
      page.backing = 0;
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
      page.sourceContext.putImageData(page.image, 0, 0);
      drawPicture();
      pumpAudio();
      page.frames++;
      if (page.firstFrameAt === null) page.firstFrameAt = performance.now();
    },
    // Resolves at the first animation frame that owes the game a frame (see frameOwed).
    waitFrame() {
      return new Promise((resolve) => {
        let done = false;
        const finish = () => {
          if (done) return;
          // The steering card holds the game, as a message box does, until it closes.
          if (!element('steer').hidden) {
            page.lastTick = null;
            requestAnimationFrame(finish);
            return;
          }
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
      pumpAudio();
    },

    configure(whole, silent) {
      const before = wholePixels();
      page.settings = { whole, silent };
      const now = wholePixels();
      element('whole').checked = now;
      if (now !== before) layout();
    },

    storedSettings,
    // The data folder's files for the host: a name's index (-1: not there), a size, a read of
    // `out.length` bytes from `offset` into `out`.
    dataFile(name) {
      const index = page.dataIndex.get(name);
      return index === undefined ? -1 : index;
    },
    dataFileSize(index) {
      return page.dataFiles[index].length;
    },
    dataFileRead(index, offset, out) {
      out.set(page.dataFiles[index].subarray(offset, offset + out.length));
      return out.length;
    },
    // What the host's keys did: shown over the picture (the pause's banner; a notice when
    // `keep`, a change of the sound) and, when `keep`, stored for the next visit.
    hostState(muted, volume, paused, keep) {
      const before = page.host;
      page.host = { muted, volume, paused };
      if (keep) {
        store(MUTED_SETTING, muted ? '1' : '0');
        store(VOLUME_SETTING, String(volume));
        showNotice(soundNotice(before, page.host));
      }
      element('paused').hidden = !paused;
    },
    // The picture just shown, offered as a PNG download (F12), numbered from 1 for each visit.
    saveScreenshot() {
      if (!page.source) return;
      const name = 'vellanor-' + String(++page.screenshots).padStart(4, '0') + '.png';
      screenshotPng().then((png) => {
        if (png) VellanorDialogs.offer(png, name);
        else console.warn('vellanor: could not save the screenshot ' + name);
      });
    },

    // A request of the host's dialog entry: resolves with the answer or null (cancelled).
    dialog(request) {
      startAudio();
      return VellanorDialogs.ask(request);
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
        audioPath: page.audioPath,
        audioFailed: page.audioFailed,
        status: element('status').textContent,
        picture: page.picture,
        touchControls: !element('pad').hidden,
        audioFrames: page.audioFrames,
        audioNonSilent: page.audioNonSilent,
        messages: page.messages.slice(),
        output: page.output.slice(),
        downloads: VellanorDialogs.downloads(),
        dialogsShown: VellanorDialogs.shown(),
        missingFiles: page.missingFiles.slice(),
        exitCode: page.exitCode,
        keysDown: Array.from(page.down).reduce((n, v) => n + v, 0),
        muted: page.host.muted,
        volume: page.host.volume,
        paused: page.host.paused,
        notice: element('notice').hidden ? '' : element('notice').textContent,
        lastNotice: page.lastNotice,
      };
    },
    pictureBox,
    pageRooms,
    frameOwed,
    wholePixelsKey: WHOLE_SETTING,
    settingKeys: { hostKeys: HOST_KEYS_SETTING, arrows: ARROWS_SETTING, muted: MUTED_SETTING,
      volume: VOLUME_SETTING },
    // The shown canvas's pixels of one picture pixel's block: RGBA bytes, base64.
    backingBlock(x, y) {
      if (!page.context) return null;
      const k = page.backing;
      const bytes = page.context.getImageData(x * k, y * k, k, k).data;
      return btoa(String.fromCharCode.apply(null, bytes));
    },
    frameTimes() {
      return page.frameTimes.slice();
    },
    // A region of the canvas as it shows now: RGBA bytes, base64.
    canvasPixels(x, y, width, height) {
      if (!page.sourceContext) return null;
      const bytes = page.sourceContext.getImageData(x, y, width, height).data;
      let text = '';
      for (let i = 0; i < bytes.length; i += 0x8000) {
        text += String.fromCharCode.apply(null, bytes.subarray(i, i + 0x8000));
      }
      return btoa(text);
    },
  };
  return api;
})();
