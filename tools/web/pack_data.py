#!/usr/bin/env python3
"""Packs the page's data folder into one file and stamps the offline cache with the build.

    pack_data.py WEB_DIR

Reads WEB_DIR/data/*.bmp and *.wav and writes WEB_DIR/data.pack: the line "vellanor-pack 2",
one line "SIZE NAME" a file, an empty line, then the files' bytes in the same order. A 16-bit
PCM sound's line is "SIZE NAME delta16 ORDER OFFSET LENGTH": its LENGTH bytes at OFFSET (the
data chunk's) are stored filtered (see delta16), which gzip shrinks by a quarter where it
barely shrinks the samples; the page undoes it. Writes
WEB_DIR/data/files.txt (the names, one a line: the page's way to load a plain data folder) and
WEB_DIR/sw.js from WEB_DIR/sw.js.in, with the list of the files it caches and its build stamp,
the hash of those files, which names the build's cache and which the worker checks the files
it fetches against.
"""
import array
import hashlib
import os
import struct
import sys
import zlib

PACK_HEADER = "vellanor-pack 2"  # a page that reads another version loads the list instead

# The page's files beside sw.js: what the service worker caches, and what the server serves.
PAGE_FILES = ["index.html", "page.js", "page_state.js", "page_input.js", "page_settings.js",
              "page_layout.js", "page_audio.js", "page_screenshots.js", "page_updates.js",
              "page_replays.js", "page_data.js", "page_dialogs.js", "audio_worklet.js", "manifest.webmanifest", "icon-128.png", "icon-256.png", "vellanor.js",
              "vellanor.wasm", "data.pack"]


def data_names(data):
    return sorted(n for n in os.listdir(data) if n.endswith((".bmp", ".wav")))


def write_if_changed(path, content):
    """Leaves an unchanged file alone, so that its time stays the build's that made it."""
    if os.path.exists(path):
        with open(path, "rb") as f:
            if f.read() == content:
                return
    with open(path, "wb") as f:
        f.write(content)


def words(data):
    """Little-endian 16-bit words of `data` (of even length) as an array of unsigned ints."""
    out = array.array("H", data)
    if sys.byteorder == "big":
        out.byteswap()
    return out


def differences(values):
    """Each 16-bit value less the one before (the first less 0), wrapping."""
    return [(v - p) & 0xFFFF for v, p in zip(values, [0] + values[:-1])]


def sums(values):
    """The inverse of differences: running 16-bit sums."""
    out, total = [], 0
    for v in values:
        total = (total + v) & 0xFFFF
        out.append(total)
    return out


def delta16(data, order):
    """The 16-bit words of `data` differenced `order` times (1 or 2), the low bytes of all of
    them first, then the high bytes; an odd last byte stays last as it is. The same length as
    `data`."""
    n = len(data) // 2
    values = words(data[:2 * n]).tolist()
    for _ in range(order):
        values = differences(values)
    return bytes(v & 0xFF for v in values) + bytes(v >> 8 for v in values) + data[2 * n:]


def undelta16(data, order):
    """The inverse of delta16 (the page's is in page_data.js)."""
    n = len(data) // 2
    values = [data[i] | data[n + i] << 8 for i in range(n)]
    for _ in range(order):
        values = sums(values)
    out = array.array("H", values)
    if sys.byteorder == "big":
        out.byteswap()
    return out.tobytes() + data[2 * n:]


def pcm16_samples(wav):
    """(offset, length) of a 16-bit PCM RIFF WAVE's data chunk body, or None for other files.
    A chunk that claims more than the file holds ends at the file's end."""
    if len(wav) < 12 or wav[:4] != b"RIFF" or wav[8:12] != b"WAVE":
        return None
    at, pcm16 = 12, False
    while at + 8 <= len(wav):
        kind, size = struct.unpack_from("<4sI", wav, at)
        body = at + 8
        if kind == b"fmt " and size >= 16:
            tag, _, _, _, _, bits = struct.unpack_from("<HHIIHH", wav, body)
            pcm16 = tag == 1 and bits == 16
        elif kind == b"data":
            return (body, min(size, len(wav) - body)) if pcm16 else None
        at = body + size + (size & 1)
    return None


def packed_file(name, content, orders=(1, 2)):
    """(index line, stored bytes) of one file: a sound's samples filtered by the order of
    `orders` that gzip shrinks most (the first for noisy sounds, the second for smooth ones)."""
    region = pcm16_samples(content) if name.endswith(".wav") else None
    if region is None:
        return f"{len(content)} {name}\n", content
    offset, length = region
    samples = content[offset:offset + length]
    order = min(orders, key=lambda k: len(zlib.compress(delta16(samples, k), 6)))
    stored = content[:offset] + delta16(samples, order) + content[offset + length:]
    return f"{len(stored)} {name} delta16 {order} {offset} {length}\n", stored


def pack(data, names):
    lines, blobs = [], []
    for name in names:
        with open(os.path.join(data, name), "rb") as f:
            line, stored = packed_file(name, f.read())
        lines.append(line)
        blobs.append(stored)
    return (PACK_HEADER + "\n" + "".join(lines) + "\n").encode() + b"".join(blobs)


def build_stamp(web):
    digest = hashlib.sha256()
    for name in PAGE_FILES:
        with open(os.path.join(web, name), "rb") as f:
            digest.update(name.encode() + b"\0" + f.read())
    return digest.hexdigest()[:16]


def write_worker(web):
    """WEB_DIR/sw.js for the page's files as they are now (the tests stamp a build of their own)."""
    with open(os.path.join(web, "sw.js.in")) as f:
        worker = f.read().replace("@BUILD@", build_stamp(web))
    worker = worker.replace("@FILES@", ", ".join(f"'{name}'" for name in PAGE_FILES))
    write_if_changed(os.path.join(web, "sw.js"), worker.encode())


def main():
    if len(sys.argv) != 2:
        sys.exit(__doc__)
    web = sys.argv[1]
    data = os.path.join(web, "data")
    names = data_names(data)
    write_if_changed(os.path.join(data, "files.txt"), "".join(n + "\n" for n in names).encode())
    write_if_changed(os.path.join(web, "data.pack"), pack(data, names))
    write_worker(web)
    return 0


if __name__ == "__main__":
    sys.exit(main())
