// The page's stored settings (whole pixels, the host's keys, the steering keys, the sound) and
// the steering card.

import { page, element } from './page_state.js';
import { layout } from './page_layout.js';

export const WHOLE_SETTING = 'vellanor.wholePixels'; // '1': whole multiples only
// The host's keys: '0' turns M, -, =, P, Pause and F12 off. The steering keys: four key codes
// (up, left, right, down; '' for none) joined by commas. Mute ('1') and volume as last set.
export const HOST_KEYS_SETTING = 'vellanor.hostKeys';
export const ARROWS_SETTING = 'vellanor.arrowKeys';
export const MUTED_SETTING = 'vellanor.muted';
export const VOLUME_SETTING = 'vellanor.volume';
const ARROW_NAMES = ['Up', 'Left', 'Right', 'Down'];
const EVENT_SETTINGS_STORED = 3;

// --- the page's stored settings: null where none is stored (or there is no storage) ---
function stored(key) {
  try {
    return window.localStorage.getItem(key);
  } catch (e) {
    return null;
  }
}

export function store(key, value) {
  try {
    window.localStorage.setItem(key, value);
  } catch (e) {
    // a page without storage keeps the setting until it is closed
  }
}

// Whole pixels: the page's stored setting, or the player's option when there is none.
export function wholePixels() {
  const whole = stored(WHOLE_SETTING);
  return whole === null ? page.settings.whole : whole === '1';
}

export function setWholePixels(on) {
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
export function storedSettings(out) {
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

export function steerWith(code) {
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

export function watchSettings() {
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
