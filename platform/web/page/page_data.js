// The page's data folder: one packed file, or each file a list names, fetched while the code
// loads and written into the game's file system before it starts.
'use strict';

var VellanorData = (function () {
  const DATA_PACK = 'data.pack';
  const PACK_HEADER = 'vellanor-pack 2'; // a pack of another version is not read
  const DATA_LIST = 'data/files.txt';
  const PACK_TIMEOUT_MS = 60000;
  const FILE_TIMEOUT_MS = 10000; // a file not fetched by then is missing
  const FETCHES_AT_ONCE = 6;
  const MAX_LISTED = 4096; // names further down a list are not fetched
  const DATA_NAME = /^[A-Za-z0-9_][A-Za-z0-9_.-]{0,63}$/;

  // The bytes at `url`, or null when it fails, is not found or takes longer than `ms`. With
  // `started` ({ response, abort }), the fetch the page began early stands for a new one.
  async function fetchBytes(url, ms, started) {
    const abort = started ? started.abort : new AbortController();
    const timer = setTimeout(() => abort.abort(), ms);
    try {
      const response = await (started ? started.response : fetch(url, { signal: abort.signal }));
      if (!response || !response.ok) return null;
      return new Uint8Array(await response.arrayBuffer());
    } catch (e) {
      return null;
    } finally {
      clearTimeout(timer);
    }
  }

  // The pack: "vellanor-pack 2", "SIZE NAME" lines, an empty line, the bytes in that order. A
  // line "SIZE NAME delta16 ORDER OFFSET LENGTH" says those bytes are stored filtered.
  // Returns [{name, bytes}] (bytes null for a file the pack cuts short or whose line it cannot
  // read), or null if not a pack of this version: one that names no file is damaged too, and
  // the list then says what is missing.
  function unpack(pack) {
    let end = -1;
    for (let i = 1; i < pack.length; i++) {
      if (pack[i] === 10 && pack[i - 1] === 10) {
        end = i;
        break;
      }
    }
    if (end < 0) return null;
    const lines = new TextDecoder().decode(pack.subarray(0, end)).split('\n');
    if (lines.shift() !== PACK_HEADER) return null;
    const files = [];
    let at = end + 1;
    for (const line of lines) {
      const match = /^(\d+) (\S+)(?: (.+))?$/.exec(line.trim());
      if (!match) continue;
      const size = Number(match[1]);
      let bytes = at + size <= pack.length ? pack.subarray(at, at + size) : null;
      if (bytes && match[3] !== undefined) {
        // A filter this page does not know leaves the file missing, the rest still in place.
        const filter = /^delta16 ([12]) (\d+) (\d+)$/.exec(match[3]);
        bytes = filter && undelta16(bytes, Number(filter[2]), Number(filter[3]), Number(filter[1]));
      }
      files.push({ name: match[2], bytes });
      at += size;
    }
    return files.length ? files : null;
  }

  // A copy of `stored` with its `length` bytes at `offset` turned back into 16-bit words: they
  // hold the words differenced `order` times (each less the one before, the first less 0,
  // wrapping at 16 bits), the low bytes of all of them first, then the high bytes; an odd last
  // byte is as it is. Null when the region is not inside the file.
  function undelta16(stored, offset, length, order) {
    if (offset + length > stored.length) return null;
    const bytes = stored.slice();
    const count = length >> 1;
    let word = 0;
    let step = 0;
    for (let i = 0; i < count; i++) {
      const delta = stored[offset + i] | (stored[offset + count + i] << 8);
      if (order === 2) {
        step = (step + delta) & 0xffff;
        word = (word + step) & 0xffff;
      } else {
        word = (word + delta) & 0xffff;
      }
      bytes[offset + 2 * i] = word & 0xff;
      bytes[offset + 2 * i + 1] = word >> 8;
    }
    return bytes;
  }

  // Names from a list: trimmed, any line ending, each once, at most MAX_LISTED.
  function listedNames(text) {
    const names = [];
    for (const line of text.split(/\r\n|\r|\n/)) {
      const name = line.trim();
      if (name && !names.includes(name)) names.push(name);
    }
    return names.slice(0, MAX_LISTED);
  }

  // Each listed file, FETCHES_AT_ONCE at a time, each within FILE_TIMEOUT_MS.
  async function fetchListed(names) {
    const files = names.map((name) => ({ name, bytes: null }));
    let next = 0;
    const worker = async () => {
      while (next < files.length) {
        const file = files[next++];
        if (DATA_NAME.test(file.name)) {
          file.bytes = await fetchBytes('data/' + file.name, FILE_TIMEOUT_MS);
        }
      }
    };
    await Promise.all(Array.from({ length: FETCHES_AT_ONCE }, worker));
    return files;
  }

  async function loadData() {
    const early = window.VellanorEarly;
    const started = early && early.pack ? { response: early.pack, abort: early.packAbort } : null;
    const pack = await fetchBytes(DATA_PACK, PACK_TIMEOUT_MS, started);
    const packed = pack && unpack(pack);
    if (packed) return packed;
    const list = await fetchBytes(DATA_LIST, FILE_TIMEOUT_MS);
    if (!list) return [];
    return fetchListed(listedNames(new TextDecoder().decode(list)));
  }

  // Writes each file into /data; returns the names of the files that could not be fetched or
  // written: their slots stay empty, as a missing file's does on the desktop.
  function storeData(module, files) {
    const missing = [];
    module.FS.mkdir('/data');
    for (const file of files) {
      let stored = false;
      if (file.bytes && DATA_NAME.test(file.name)) {
        try {
          // The file system keeps the bytes as they are: the pack (or a sound's unfiltered
          // copy) is not copied again.
          module.FS.writeFile('/data/' + file.name, file.bytes, { canOwn: true });
          stored = true;
        } catch (e) {
          stored = false;
        }
      }
      if (!stored) {
        missing.push(file.name);
        console.warn('Vellanor: data file missing: ' + file.name);
      }
    }
    return missing;
  }

  // load(): a promise of [{name, bytes}]; store(module, files): the names not stored;
  // unpack(bytes): the files of a pack (as load gives them), or null.
  return { load: loadData, store: storeData, unpack };
})();
