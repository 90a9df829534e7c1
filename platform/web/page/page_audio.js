// The page's sound: Web Audio fed by the host's mixer.

import { page, status } from './page_state.js';

const AUDIO_BLOCK = 2048; // frames per ScriptProcessorNode callback, about 46 ms
const AUDIO_AHEAD_S = 0.1; // what the page keeps queued for the audio worklet
const AUDIO_PUMP_MS = 20; // how often the queue is topped up, besides every frame
const MAX_PUMP_FRAMES = 8192; // as much as the host mixes in one call

// --- sound: started by the first key or touch, as browsers allow sound only after one ---
// The mixer's output goes to an AudioWorklet, topped up to AUDIO_AHEAD_S at every frame and
// on a timer; a browser without worklets plays it through a ScriptProcessorNode. A phone
// lets the sound start only as a finger lifts, and may suspend it while the page is away:
// every lift, key and return to the page resumes it until it runs.
export function startAudio() {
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

export function watchAudio() {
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
export function pumpAudio() {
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
