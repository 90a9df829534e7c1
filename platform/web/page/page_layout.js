// The page's layout: the picture's box and canvas, the touch controls' places, full screen.

import { page, element } from './page_state.js';
import { touchScreen } from './page_input.js';
import { wholePixels } from './page_settings.js';

const MAX_BACKING_SCALE = 8; // the canvas is at most this whole multiple of the picture
const CONTROL_ROOM = 160; // CSS pixels the touch controls need beside or below the picture
const KEYS_TEXT =
  'Arrow keys steer the bee, Space starts, Escape ends, P pauses, M mutes; a gamepad works too.';
const TOUCH_KEYS_TEXT = 'The pad or the arrow keys steer the bee, Space starts, Esc ends.';

// --- the picture: the largest 4:3 box that fits, from a canvas a whole multiple of it ---
// The picture's box for a room of CSS pixels at `ratio` device pixels each: device pixels
// `width` x `height` in the picture's aspect, the largest that fits (with `whole`, the largest
// whole multiple, unless none fits), and the whole multiple `backing` of the picture the
// canvas is drawn at, so that it is only ever scaled down. A box at a whole multiple of the
// picture is shown pixel for pixel.
export function pictureBox(roomWidth, roomHeight, ratio, width, height, whole) {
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
export function pageRooms(viewW, viewH, headerH, touch) {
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

export function layout() {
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
export function drawPicture() {
  if (!page.context || !page.source) return;
  page.context.imageSmoothingEnabled = false;
  page.context.drawImage(page.source, 0, 0, page.canvas.width, page.canvas.height);
}

// The whole page goes full screen, so message boxes and the end card show there too.
export function toggleFullScreen() {
  const root = document.documentElement;
  if (document.fullscreenElement) {
    document.exitFullscreen().catch(() => {});
  } else if (root.requestFullscreen) {
    root.requestFullscreen().catch(() => {});
  }
}
