// The page's state, shared by its parts (page.js and the page_*.js beside it), and the two
// helpers several of them use: an element by its id, the page's status line.

export const page = {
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
  // The player's folder in the browser's storage: loaded, a store under way (or due, or due
  // again after it), the stores done, the one line said when it failed.
  storage: { loaded: false, syncing: false, again: false, timer: 0, syncs: 0, failed: '' },
  games: [], // the best-scores table as the header shows it
  lastGame: '', // the newest recording's name
  lastLink: '', // the last link made
  play: null, // the recording this load plays ({ source, name, path, payload }), or null
  playing: false, // the display opened on it
  playFailed: '', // the line that said why nothing plays
};

export function element(id) {
  return document.getElementById(id);
}

export function status(text) {
  const line = element('status');
  if (line) line.textContent = text;
}
