// The page side of the browser host: the frames' pacing, the host's calls (VellanorPage; the tests
// call it too) and the page's start. Its parts beside it: the state they share (page_state.js),
// input, stored settings, layout, sound, screenshots, updates, recorded games (page_*.js); the
// data in page_data.js, the requesters in page_dialogs.js.
import { page, element, status } from './page_state.js';
import { watchFocus, onKeyDown, onKeyUp, watchControls, readGamepads } from './page_input.js';
import { WHOLE_SETTING, HOST_KEYS_SETTING, ARROWS_SETTING, MUTED_SETTING, VOLUME_SETTING, store,
  wholePixels, setWholePixels, storedSettings, watchSettings } from './page_settings.js';
import { pictureBox, pageRooms, layout, drawPicture, toggleFullScreen } from './page_layout.js';
import { startAudio, watchAudio, pumpAudio } from './page_audio.js';
import { screenshotPng } from './page_screenshots.js';
import { offerUpdates } from './page_updates.js';
import { mountStorage, refreshGames, playRequest, preparePlay, gameSaid, showPlaying, playEnded,
  startAgain, storedRecording, storageState, watchGames, linkOf, bestText }
  from './page_replays.js';

var VellanorPage = (function () {
  const PERIOD_MS = 1000 / 60; // the game advances 60 times a second on any display
  const SLACK_MS = 4; // a frame this much early still counts as the slot's
  const SIXTY_HZ_MS = 14.5; // frame intervals from here up are a 60 Hz display (or slower)
  const STALL_MS = 50; // a longer interval is a stall, not the display's rate
  const STALLED_FRAME_MS = 1000; // a page in the background gets no animation frames
  const NOTICE_MS = 1500; // how long the sound's notice shows, by the page's clock
  const OUTPUT_LINES = 200; // lines the game printed, kept for the tests
  const CODE_FILE = 'vellanor.wasm';
  const KEEP_TIMES = 4096; // animation-frame times kept for the benchmarks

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

  // The service worker, registered once the game shows: its install fetches every file of the
  // page again, which would compete with the page's own loads.
  function cacheForOffline() {
    if (navigator.serviceWorker && window.isSecureContext) {
      navigator.serviceWorker.register('sw.js').then(offerUpdates).catch(() => {});
    }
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

  const api = {
    // The Emscripten module settings the page starts the game with: the player's game, or
    // --play and a recording (a link's, a file's, a game of the table).
    module() {
      const play = playRequest();
      page.play = play;
      const module = {
        print: (text) => {
          page.output.push(text);
          if (page.output.length > OUTPUT_LINES) page.output.shift();
          console.log(text);
        },
        printErr: (text) => {
          gameSaid(text);
          console.warn(text);
        },
        preRun: [() => {
          mountStorage(module);
          if (play) preparePlay(module, play);
        }, () => {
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
      if (play) module.arguments = ['--play', play.path];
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
      watchGames();
      const whole = element('whole');
      whole.checked = wholePixels();
      whole.addEventListener('change', () => setWholePixels(whole.checked));
      page.dataLoad = VellanorData.load();
      VellanorDialogs.init(() => page.module, () => {
        page.down.fill(0); // the card takes the keys: none stays down behind it
      });
      // The first layout waits for the picture's size (displayOpen), the offline cache for the
      // first frame: neither is work the page's start needs.
      element('fullscreen').addEventListener('click', () => {
        startAudio();
        toggleFullScreen();
      });
      element('screen').addEventListener('dblclick', toggleFullScreen);
      element('again').addEventListener('click', startAgain);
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
      layout(); // the canvas sized and placed before it shows: it is laid out once
      element('stage').classList.add('open');
      status(page.storage.failed);
      showPlaying();
    },
    // The title with the table's best score (the header shows the table's best from the file).
    displayTitle(title) {
      document.title = title || document.title;
      refreshGames();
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
      if (page.firstFrameAt === null) {
        page.firstFrameAt = performance.now();
        cacheForOffline();
      }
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
      if (page.play) playEnded();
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
        storage: storageState(),
        games: page.games.slice(),
        lastGame: page.lastGame,
        best: bestText(),
        title: document.title,
        playing: page.playing ? page.play.name : '',
        playFailed: page.playFailed,
        lastLink: page.lastLink,
      };
    },
    // A recording of the player's folder as text (null when there is none of that name), and
    // the link that plays a recording's bytes.
    storedRecording,
    linkOf,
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

// Set up before vellanor.js runs, which the page loads after this file (both deferred).
window.VellanorPage = VellanorPage;
VellanorPage.start();
window.Module = VellanorPage.module();
