// The page's sound output on the audio thread: plays the mixer's samples, which the page posts
// in blocks, from a ring buffer; silence when it runs dry. Reports what it played.
'use strict';

const RING_FRAMES = 16384; // about 0.37 s at 44100 Hz, well over what the page keeps queued
const REPORT_FRAMES = 4410; // a report to the page every tenth of a second

class VellanorOutput extends AudioWorkletProcessor {
  constructor() {
    super();
    this.ring = new Int16Array(RING_FRAMES * 2);
    this.read = 0;
    this.queued = 0;
    this.played = 0;
    this.loud = 0;
    this.unreported = 0;
    this.port.onmessage = (event) => this.take(event.data);
  }

  // Interleaved stereo 16-bit samples; what does not fit is dropped.
  take(samples) {
    const frames = Math.min(samples.length >> 1, RING_FRAMES - this.queued);
    let at = (this.read + this.queued) % RING_FRAMES;
    for (let i = 0; i < frames; i++) {
      this.ring[at * 2] = samples[i * 2];
      this.ring[at * 2 + 1] = samples[i * 2 + 1];
      at = (at + 1) % RING_FRAMES;
    }
    this.queued += frames;
  }

  process(inputs, outputs) {
    const left = outputs[0][0];
    const right = outputs[0][1] || left;
    for (let i = 0; i < left.length; i++) {
      let l = 0;
      let r = 0;
      if (this.queued > 0) {
        l = this.ring[this.read * 2];
        r = this.ring[this.read * 2 + 1];
        this.read = (this.read + 1) % RING_FRAMES;
        this.queued--;
        if (l !== 0 || r !== 0) this.loud++;
      }
      left[i] = l / 32768;
      right[i] = r / 32768;
    }
    this.played += left.length;
    this.unreported += left.length;
    if (this.unreported >= REPORT_FRAMES) {
      this.unreported = 0;
      this.port.postMessage({ played: this.played, loud: this.loud });
    }
    return true;
  }
}

registerProcessor('vellanor-output', VellanorOutput);
