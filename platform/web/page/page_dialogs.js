// The requesters in the page: colour, font, open and save as dialogs in a card of the page,
// answered through the host's dialog entry; the other kinds answer cancelled.
'use strict';

var VellanorDialogs = (function () {
  // The dialog kinds of the host's requests, as the contract numbers them.
  const DIALOG_COLOUR = 0;
  const DIALOG_FONT = 1;
  const DIALOG_OPEN_FILE = 2;
  const DIALOG_SAVE_FILE = 3;
  const FONT_FAMILIES = ['Arial', 'Verdana', 'Tahoma', 'Trebuchet MS', 'Georgia',
    'Times New Roman', 'Courier New'];
  const OPENED_FOLDER = '/opened'; // where an opened file is put in the game's file system
  const SAVED_FOLDER = '/saved'; // where the game writes a file to save
  const SAVE_SETTLED_MS = 500; // a saved file unchanged this long is offered as a download
  const DOWNLOAD_KEEP_MS = 5000; // a download's bytes are kept this long after it is offered

  const state = {
    module: () => null, // the game's Emscripten module
    onShow: () => {}, // called as a dialog shows
    shown: 0, // dialogs shown so far
    saves: new Map(), // path of a file to save -> its last seen time and size
    savesTimer: null,
    downloads: [], // names of the files offered as downloads
  };

  function element(id) {
    return document.getElementById(id);
  }

  // Shows the request card with `fields` and resolves with read() at OK, null at Cancel.
  function requestCard(title, fields, read) {
    const card = element('request');
    state.shown++;
    state.onShow();
    element('request-title').textContent = title;
    const body = element('request-body');
    body.replaceChildren(...fields);
    card.hidden = false;
    return new Promise((resolve) => {
      const ok = element('request-ok');
      const cancel = element('request-cancel');
      const close = (answer) => {
        ok.onclick = cancel.onclick = null;
        card.hidden = true;
        body.replaceChildren();
        resolve(answer);
      };
      ok.onclick = () => close(read());
      cancel.onclick = () => close(null);
    });
  }

  function labelled(text, input) {
    const label = document.createElement('label');
    label.append(text + ' ', input);
    return label;
  }

  function input(type, value) {
    const field = document.createElement('input');
    field.type = type;
    if (value !== undefined) field.value = value;
    return field;
  }

  // Colours are 0x00BBGGRR, as on the desktop; the colour input's are #rrggbb.
  function colourToHex(colour) {
    const c = colour >= 0 && colour <= 0xffffff ? colour : 0;
    const hex = (v) => v.toString(16).padStart(2, '0');
    return '#' + hex(c & 255) + hex((c >> 8) & 255) + hex((c >> 16) & 255);
  }

  function hexToColour(hex) {
    const v = parseInt(hex.slice(1), 16);
    return ((v & 255) << 16) | (v & 0xff00) | (v >> 16);
  }

  function askColour(request) {
    const field = input('color', colourToHex(request.colour));
    field.id = 'request-colour';
    return requestCard('Colour', [labelled('Colour', field)],
      () => ({ colour: hexToColour(field.value) }));
  }

  function askFont(request) {
    const family = document.createElement('select');
    family.id = 'request-face';
    for (const name of FONT_FAMILIES) family.add(new Option(name, name));
    if (FONT_FAMILIES.includes(request.face)) family.value = request.face;
    const size = input('number', request.sizeTenths > 0 ? request.sizeTenths / 10 : 12);
    size.id = 'request-size';
    size.min = 1;
    size.max = 400;
    const bold = input('checkbox');
    bold.id = 'request-bold';
    const italic = input('checkbox');
    italic.id = 'request-italic';
    const colour = input('color', '#000000');
    colour.id = 'request-colour';
    const fields = [labelled('Font', family), labelled('Size', size), labelled('Bold', bold),
      labelled('Italic', italic)];
    if (request.effects) fields.push(labelled('Colour', colour));
    const sample = document.createElement('p');
    sample.textContent = 'The bee flies over the hedges';
    const preview = () => {
      sample.style.font = `${italic.checked ? 'italic ' : ''}${bold.checked ? 'bold ' : ''}` +
        `${size.value}pt "${family.value}"`;
    };
    for (const field of [family, size, bold, italic]) field.addEventListener('input', preview);
    preview();
    fields.push(sample);
    return requestCard('Font', fields, () => {
      const answer = { text: family.value, sizeTenths: Math.round(Number(size.value) * 10),
        weight: bold.checked ? 700 : 400, italic: italic.checked };
      if (request.effects) answer.colour = hexToColour(colour.value);
      return answer;
    });
  }

  // The chosen file is put into the game's file system; its path there is the answer.
  function askOpen(request) {
    const field = input('file');
    field.id = 'request-file';
    const chosen = requestCard(request.title || 'Open', [field], () => field.files[0] || null);
    return chosen.then(async (file) => {
      if (!file || !state.module()) return null;
      const name = file.name.replace(/[\/\\]/g, '_');
      const FS = state.module().FS;
      if (!FS.analyzePath(OPENED_FOLDER).exists) FS.mkdir(OPENED_FOLDER);
      FS.writeFile(OPENED_FOLDER + '/' + name, new Uint8Array(await file.arrayBuffer()));
      return { text: OPENED_FOLDER + '/' + name };
    });
  }

  // A name is asked; the game writes the file to the path answered, and once written it is
  // offered as a download.
  function askSave(request) {
    const field = input('text', request.name || 'untitled.txt');
    field.id = 'request-name';
    return requestCard(request.title || 'Save', [labelled('Name', field)], () => {
      const name = field.value.trim().replace(/[\/\\]/g, '_');
      if (!name || name === '.' || name === '..' || !state.module()) return null;
      const FS = state.module().FS;
      if (!FS.analyzePath(SAVED_FOLDER).exists) FS.mkdir(SAVED_FOLDER);
      const path = SAVED_FOLDER + '/' + name;
      state.saves.set(path, { seen: null, since: 0 });
      if (!state.savesTimer) state.savesTimer = window.setInterval(offerSaves, SAVE_SETTLED_MS / 2);
      return { text: path };
    });
  }

  // While files are to be saved: one that exists and has not changed for SAVE_SETTLED_MS is
  // offered as a download, once.
  function offerSaves() {
    if (!state.saves.size || !state.module()) {
      window.clearInterval(state.savesTimer);
      state.savesTimer = null;
      return;
    }
    const now = performance.now();
    for (const [path, watch] of state.saves) {
      const found = state.module().FS.analyzePath(path);
      if (!found.exists) continue;
      const stat = state.module().FS.stat(path);
      const seen = stat.size + ':' + stat.mtime.getTime();
      if (seen !== watch.seen) {
        watch.seen = seen;
        watch.since = now;
        continue;
      }
      if (now - watch.since < SAVE_SETTLED_MS) continue;
      state.saves.delete(path);
      offer(state.module().FS.readFile(path), path.slice(SAVED_FOLDER.length + 1));
    }
  }

  // Offers `bytes` (an array or a Blob) as a download called `name`. Its URL is revoked once
  // the download has had time to take the bytes, so that they are freed.
  function offer(bytes, name) {
    const link = document.createElement('a');
    link.href = URL.createObjectURL(bytes instanceof Blob ? bytes : new Blob([bytes]));
    link.download = name;
    document.body.append(link);
    link.click();
    link.remove();
    window.setTimeout(() => URL.revokeObjectURL(link.href), DOWNLOAD_KEEP_MS);
    state.downloads.push(name);
  }

  return {
    // `module` gives the game's module, `onShow` is called as each dialog shows.
    init(module, onShow) {
      state.module = module;
      state.onShow = onShow;
    },
    // A request of the host's dialog entry: resolves with the answer or null (cancelled).
    ask(request) {
      switch (request.kind) {
        case DIALOG_COLOUR: return askColour(request);
        case DIALOG_FONT: return askFont(request);
        case DIALOG_OPEN_FILE: return askOpen(request);
        case DIALOG_SAVE_FILE: return askSave(request);
        default: return Promise.resolve(null);
      }
    },
    offer,
    shown: () => state.shown,
    downloads: () => state.downloads.slice(),
  };
})();
