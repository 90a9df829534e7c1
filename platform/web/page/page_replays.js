// The page's recorded games: the game's player folder kept in the browser's storage, the best
// score and the table of the best in the header, recordings played from a file, from the table
// or from a link, and the links themselves (the recording deflated into the address's fragment).
import { page, element, status } from './page_state.js';

const STORAGE_MOUNT = '/player'; // the web host answers /player/vellanor as the player's folder
const FOLDER = STORAGE_MOUNT + '/vellanor';
const REPLAYS = FOLDER + '/replays';
const SCORES = FOLDER + '/scores.ini';
const PLAY_FOLDER = '/play';
const RECORDING_MAX = 4 * 1024 * 1024; // the game's own bound on a recording
const LINK_TEXT_MAX = 2 * 1024 * 1024; // characters of a link's recording
const LINK_MARK = '#play=';
const PLAY_REQUEST = 'vellanor.play'; // session storage: what to play once the page reloads
const RECORDING_NAME = /^[A-Za-z0-9_.-]{1,120}\.replay$/;
const TABLE_LINE = /^\s*game\s*=\s*(\d+)\s+(\d+)\s+(\S+)\s+(\d+)\s+(\S+)\s*$/;
const TABLE_KEPT = 10;
// A store whose transaction is aborted (a full disk at its commit) never calls back: it counts
// as failed after this long, so that the next can go.
const STORE_BOUND_MS = 15000;

function errorText(error) {
  if (error && error.message) return error.name ? error.name + ': ' + error.message : error.message;
  return String(error);
}

// --- the player's folder in the browser's storage (IndexedDB through IDBFS) ---

// One line a visit: the game plays on, its files stay in the page's memory for the visit.
function storageFailed(what, error) {
  const line = 'The browser\'s storage ' + what + ' (' + errorText(error) + '): games are not kept';
  console.warn('vellanor: ' + line);
  if (page.storage.failed) return;
  page.storage.failed = line;
  status(line);
}

// Every file the program writes ends with a rename into place, and old recordings go by unlink:
// either, in the player's folder, has the folder stored again once the game yields.
function watchWrites(FS) {
  for (const name of ['rename', 'unlink']) {
    const inner = FS[name];
    FS[name] = function (...paths) {
      const result = inner.apply(this, paths);
      if (paths.some((p) => typeof p === 'string' && p.startsWith(STORAGE_MOUNT + '/'))) written();
      return result;
    };
  }
}

function written() {
  const s = page.storage;
  if (s.timer) return;
  s.timer = setTimeout(() => {
    s.timer = 0;
    refreshGames();
    if (s.loaded) storeFolder();
  }, 0);
}

// One store at a time; a write meanwhile stores again after it.
function storeFolder() {
  const s = page.storage;
  if (s.syncing) {
    s.again = true;
    return;
  }
  s.syncing = true;
  s.again = false;
  let finished = false;
  const done = (error) => {
    if (finished) return;
    finished = true;
    clearTimeout(bound);
    s.syncing = false;
    if (error) storageFailed('is full or failed', error);
    else s.syncs++;
    if (s.again) storeFolder();
  };
  const bound = setTimeout(() => done(new Error('a store did not finish')), STORE_BOUND_MS);
  try {
    page.module.FS.syncfs(false, done);
  } catch (e) {
    done(e);
  }
}

// Mounts the player's folder and loads it from the browser's storage before the game starts. A
// folder that could not be loaded is never stored (that would remove the games kept there): its
// files stay in the page's memory for the visit.
export function mountStorage(module) {
  const FS = module.FS;
  if (!FS.filesystems || !FS.filesystems.IDBFS) return; // a program that keeps no files
  watchWrites(FS);
  let databases = null;
  try {
    databases = window.indexedDB;
  } catch (e) {
    databases = null;
  }
  if (!databases) {
    // IDBFS would stop the whole program where there is none.
    storageFailed('cannot be used', 'this browser gives the page no IndexedDB');
    return;
  }
  try {
    FS.mkdir(STORAGE_MOUNT);
    FS.mount(FS.filesystems.IDBFS, {}, STORAGE_MOUNT);
  } catch (e) {
    storageFailed('cannot be used', e);
    return;
  }
  module.addRunDependency('storage');
  let finished = false;
  const loaded = (error) => {
    if (finished) return;
    finished = true;
    if (error) storageFailed('cannot be read', error);
    else page.storage.loaded = true;
    refreshGames();
    module.removeRunDependency('storage');
  };
  try {
    FS.syncfs(true, loaded);
  } catch (e) {
    loaded(e);
  }
}

// --- the table and the last game, as the header shows them ---

function readGames() {
  let text = '';
  try {
    text = new TextDecoder().decode(page.module.FS.readFile(SCORES));
  } catch (e) {
    return [];
  }
  const games = [];
  for (const line of text.split('\n')) {
    const m = TABLE_LINE.exec(line);
    if (!m) continue;
    games.push({ score: Number(m[1]), level: Number(m[2]), date: m[3], frames: Number(m[4]),
      recording: m[5] });
  }
  return games.sort((a, b) => b.score - a.score).slice(0, TABLE_KEPT);
}

function lastRecording() {
  try {
    const names = page.module.FS.readdir(REPLAYS).filter((n) => RECORDING_NAME.test(n)).sort();
    return names.length ? names[names.length - 1] : '';
  } catch (e) {
    return '';
  }
}

export function refreshGames() {
  if (!page.module || !page.module.FS) return;
  page.games = readGames();
  page.lastGame = lastRecording();
  element('games').textContent = bestText() || 'Games';
  if (!element('games-card').hidden) renderGames();
}

// The header's words for the table's best score ('' while the table is empty).
export function bestText() {
  return page.games.length ? 'Best ' + page.games[0].score : '';
}

function button(text, action) {
  const b = document.createElement('button');
  b.textContent = text;
  b.addEventListener('click', action);
  return b;
}

function renderGames() {
  const list = element('games-list');
  list.textContent = '';
  const row = (cells, name) => {
    const tr = document.createElement('tr');
    for (const cell of cells) {
      const td = document.createElement('td');
      td.textContent = cell;
      tr.append(td);
    }
    const td = document.createElement('td');
    if (RECORDING_NAME.test(name)) {
      td.append(button('Play', () => playStored(name)), ' ', button('Link', () => share(name)));
    }
    tr.append(td);
    list.append(tr);
  };
  page.games.forEach((g, i) => row([String(i + 1), String(g.score), String(g.level),
    g.date.slice(0, 10) + ' ' + g.date.slice(11, 16)], g.recording));
  if (!page.games.length) row(['', 'No games yet', '', ''], '');
  element('games-last').hidden = !page.lastGame;
}

function showGames(shown) {
  const card = element('games-card');
  if (shown) {
    refreshGames();
    renderGames();
    page.down.fill(0); // the card takes the keys: none stays down behind it
  }
  card.hidden = !shown;
}

// --- links: the page's address, #play=, the recording deflated (zlib) in base64url ---

function base64url(bytes) {
  let text = '';
  for (let i = 0; i < bytes.length; i += 0x8000) {
    text += String.fromCharCode.apply(null, bytes.subarray(i, i + 0x8000));
  }
  return btoa(text).replace(/\+/g, '-').replace(/\//g, '_').replace(/=+$/, '');
}

// The bytes of base64url text without padding; null for anything else.
function bytesOfBase64url(text) {
  if (!/^[A-Za-z0-9_-]*$/.test(text) || text.length % 4 === 1) return null;
  try {
    const binary = atob(text.replace(/-/g, '+').replace(/_/g, '/') +
      '==='.slice((text.length + 3) % 4));
    const bytes = new Uint8Array(binary.length);
    for (let i = 0; i < binary.length; i++) bytes[i] = binary.charCodeAt(i);
    return bytes;
  } catch (e) {
    return null;
  }
}

async function deflated(bytes) {
  const stream = new Blob([bytes]).stream().pipeThrough(new CompressionStream('deflate'));
  return new Uint8Array(await new Response(stream).arrayBuffer());
}

// The inflated bytes, or null past `limit`: the read stops there. Throws on a bad stream.
async function inflated(bytes, limit) {
  const stream = new Blob([bytes]).stream().pipeThrough(new DecompressionStream('deflate'));
  const reader = stream.getReader();
  const parts = [];
  let size = 0;
  for (;;) {
    const { done, value } = await reader.read();
    if (done) break;
    size += value.length;
    if (size > limit) {
      reader.cancel().catch(() => {});
      return null;
    }
    parts.push(value);
  }
  const out = new Uint8Array(size);
  let at = 0;
  for (const part of parts) {
    out.set(part, at);
    at += part.length;
  }
  return out;
}

function pageAddress() {
  return location.href.split('#')[0];
}

export async function linkOf(bytes) {
  return pageAddress() + LINK_MARK + base64url(await deflated(bytes));
}

// A game's link shown in the card and copied to the clipboard where the browser allows it.
async function share(name) {
  const said = element('games-said');
  let link = '';
  try {
    link = await linkOf(page.module.FS.readFile(REPLAYS + '/' + name));
  } catch (e) {
    said.textContent = 'No link: ' + errorText(e);
    return;
  }
  const box = element('games-link');
  box.value = link;
  box.hidden = false;
  box.select();
  page.lastLink = link;
  said.textContent = 'The link plays this game; copy it from the box';
  try {
    await navigator.clipboard.writeText(link);
    said.textContent = 'The link is copied: it plays this game';
  } catch (e) {
    // The browser keeps the clipboard to itself here: the box shows the link.
  }
}

// --- playing: the page loads again and starts the game with --play and the recording ---

function requestPlay(request) {
  try {
    sessionStorage.setItem(PLAY_REQUEST, JSON.stringify(request));
  } catch (e) {
    status('The recording cannot be handed to the game (' + errorText(e) + ')');
    return;
  }
  if (location.href.includes('#')) location.assign(pageAddress());
  else location.reload();
}

function playStored(name) {
  requestPlay({ replay: name });
}

async function playFile(file) {
  if (!file) return;
  if (file.size > RECORDING_MAX) {
    status(file.name + ': longer than 4 MiB, so not a recording');
    return;
  }
  try {
    const bytes = new Uint8Array(await file.arrayBuffer());
    requestPlay({ name: file.name, payload: base64url(await deflated(bytes)) });
  } catch (e) {
    status(file.name + ': cannot be read (' + errorText(e) + ')');
  }
}

function fileName(name) {
  const plain = String(name || '').replace(/[^A-Za-z0-9_.-]/g, '_').slice(-100);
  return plain && plain !== '.' && plain !== '..' ? plain : 'recording.replay';
}

// What this load plays: a request the page left before loading again (a file, a game of the
// table), else a link's fragment; null for the player's own game.
export function playRequest() {
  let request = null;
  try {
    request = JSON.parse(sessionStorage.getItem(PLAY_REQUEST) || 'null');
    sessionStorage.removeItem(PLAY_REQUEST);
  } catch (e) {
    request = null;
  }
  if (request && typeof request.replay === 'string' && RECORDING_NAME.test(request.replay)) {
    return { source: 'table', name: request.replay, path: REPLAYS + '/' + request.replay };
  }
  if (request && typeof request.payload === 'string') {
    const name = String(request.name || 'recording');
    return { source: 'file', name, path: PLAY_FOLDER + '/' + fileName(name),
      payload: request.payload };
  }
  if (location.hash.startsWith(LINK_MARK)) {
    return { source: 'link', name: 'The link\'s recording', path: PLAY_FOLDER + '/link.replay',
      payload: location.hash.slice(LINK_MARK.length) };
  }
  return null;
}

// The recording a link (or a file handed over as one) holds, bounded as the game bounds it.
async function recordingOf(play) {
  const subject = play.source === 'link' ? 'The link' : play.name;
  if (play.payload.length > LINK_TEXT_MAX) {
    throw new Error(subject + ' is too long to hold a recording (over 2 MiB of text)');
  }
  if (typeof DecompressionStream === 'undefined') {
    throw new Error('This browser cannot open ' + (play.source === 'link' ? 'the link' : subject) +
      ' (no DecompressionStream)');
  }
  const packed = bytesOfBase64url(play.payload);
  let bytes = null;
  try {
    bytes = packed && await inflated(packed, RECORDING_MAX);
  } catch (e) {
    bytes = undefined;
  }
  if (bytes === null && packed) {
    throw new Error(subject + ' holds more than 4 MiB, so not a recording');
  }
  if (!bytes) throw new Error(subject + ' is damaged: it holds no recording that can be read');
  return bytes;
}

// Nothing is played: one line says why, and the end card offers the game.
function refusePlay(line) {
  if (page.playFailed) return;
  page.playFailed = line;
  console.warn('vellanor: ' + line);
  status(line);
  playEnded();
}

// Writes a link's or a file's recording where --play reads it; the game does not start when
// there is none.
export function preparePlay(module, play) {
  if (!play.payload) return; // a game of the table: in the player's folder, loaded with it
  module.addRunDependency('play');
  recordingOf(play).then((bytes) => {
    module.FS.mkdir(PLAY_FOLDER);
    module.FS.writeFile(play.path, bytes);
    module.removeRunDependency('play');
  }).catch((e) => refusePlay(e.message));
}

// A line of the game's on stderr: the program's own words when it will not play the recording.
export function gameSaid(text) {
  const play = page.play;
  if (!play || page.playFailed) return;
  const prefix = 'vellanor: ' + play.path + ': ';
  if (text.startsWith(prefix)) refusePlay(play.name + ': ' + text.slice(prefix.length));
}

// The display opened on a recording: the header says what plays and the keys of the playback.
export function showPlaying() {
  if (!page.play) return;
  page.playing = true;
  const line = element('playing');
  line.textContent = 'Playing ' + (page.play.source === 'link' ? 'a shared game' : page.play.name) +
    ' (P pauses, F 4x, Esc leaves)';
  line.title = 'A recording plays: P pauses, F runs it 4 times as fast, Escape leaves';
  line.hidden = false;
}

export function playEnded() {
  element('endcard-title').textContent =
    page.playFailed ? 'Nothing was played' : 'The recording has ended';
  element('again').textContent = 'Play the game';
  element('playing').hidden = true;
  element('endcard').hidden = false;
  element('again').focus();
}

// The end card's button: the game again, without the recording.
export function startAgain() {
  if (page.play) location.assign(pageAddress());
  else location.reload();
}

// A recording of the player's folder as text, for whoever takes it out of the page.
export function storedRecording(name) {
  if (!RECORDING_NAME.test(name)) return null;
  try {
    return new TextDecoder().decode(page.module.FS.readFile(REPLAYS + '/' + name));
  } catch (e) {
    return null;
  }
}

export function storageState() {
  const s = page.storage;
  return { loaded: s.loaded, syncs: s.syncs, busy: Boolean(s.syncing || s.timer || s.again),
    failed: s.failed };
}

export function watchGames() {
  element('games').addEventListener('click', () => showGames(element('games-card').hidden));
  element('games-close').addEventListener('click', () => showGames(false));
  element('games-file').addEventListener('change', (event) => playFile(event.target.files[0]));
  element('games-last-play').addEventListener('click', () => playStored(page.lastGame));
  element('games-last-link').addEventListener('click', () => share(page.lastGame));
  // A link opened over the page's own address changes only the fragment: the page loads again.
  window.addEventListener('hashchange', () => {
    if (location.hash.startsWith(LINK_MARK)) location.reload();
  });
  const files = (event) =>
    event.dataTransfer && Array.from(event.dataTransfer.types).includes('Files');
  document.addEventListener('dragover', (event) => {
    if (!files(event)) return;
    event.preventDefault();
    event.dataTransfer.dropEffect = 'copy';
  });
  document.addEventListener('drop', (event) => {
    if (!files(event)) return;
    event.preventDefault();
    playFile(event.dataTransfer.files[0]);
  });
}
