// The page's screenshots: the picture last shown as a PNG file.

import { page } from './page_state.js';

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
export function screenshotPng() {
  if (!window.CompressionStream) {
    return new Promise((resolve) => page.source.toBlob(resolve, 'image/png'));
  }
  const { width, height } = page.image;
  return encodePng(page.image.data.slice(), width, height).catch(() => null);
}
