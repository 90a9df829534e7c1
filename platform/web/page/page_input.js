// The page's input: the window's focus, keys, the touch controls and gamepads.

import { page, element } from './page_state.js';
import { steerWith } from './page_settings.js';
import { toggleFullScreen } from './page_layout.js';
import { startAudio } from './page_audio.js';

// The gamepad's standard mapping as the desktop's: the D-pad and left stick steer, A and
// Start are Space, B and Back are Escape. The stick counts beyond PRESS, let go within RELEASE.
const PAD_BUTTONS = [[12, 'ArrowUp'], [13, 'ArrowDown'], [14, 'ArrowLeft'], [15, 'ArrowRight'],
  [0, 'Space'], [9, 'Space'], [1, 'Escape'], [8, 'Escape']];
const STICK_PRESS = 0.5;
const STICK_RELEASE = 0.25;
const EVENT_FOCUS_GAINED = 1;
const EVENT_FOCUS_LOST = 2;
const EVENT_KEY_DOWN = 0x100; // plus the key's scan code
// Keys whose default action would scroll the page or move the focus away from the game.
const NO_DEFAULT = new Set(['ArrowUp', 'ArrowDown', 'ArrowLeft', 'ArrowRight', 'Space',
  'PageUp', 'PageDown', 'Home', 'End', 'Backspace', 'Tab', 'Enter', 'NumpadEnter', 'F12']);
const ENTERS = new Set(['Enter', 'NumpadEnter']);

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

export function watchFocus() {
  window.addEventListener('blur', () => setFocus(false));
  window.addEventListener('focus', () => setFocus(!document.hidden));
  document.addEventListener('visibilitychange',
    () => setFocus(!document.hidden));
}

// --- keys: by position (KeyboardEvent.code), never by character ---
// While a message box, a requester, the steering card, the games' card or the end card shows,
// keys work its buttons and the game gets none.
function gameTakesKeys() {
  return page.exitCode === null && element('message').hidden && element('request').hidden &&
    element('steer').hidden && element('games-card').hidden && element('endcard').hidden;
}

export function onKeyDown(event) {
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

export function onKeyUp(event) {
  const dik = page.keys.get(event.code);
  if (!dik) return;
  if (NO_DEFAULT.has(event.code)) event.preventDefault();
  page.down[dik] = 0;
}

// --- touch controls: a direction pad, Space and Escape, each touch holding its own key ---
export function touchScreen() {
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

export function watchControls() {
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

export function readGamepads() {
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
