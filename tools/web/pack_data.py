#!/usr/bin/env python3
"""Packs the page's data folder into one file and stamps the offline cache with the build.

    pack_data.py WEB_DIR

Reads WEB_DIR/data/*.bmp and *.wav and writes WEB_DIR/data.pack: the line "vellanor-pack 1",
one line "SIZE NAME" a file, an empty line, then the files' bytes in the same order. Writes
WEB_DIR/data/files.txt (the names, one a line: the page's way to load a plain data folder) and
WEB_DIR/sw.js from WEB_DIR/sw.js.in, with the list of the files it caches and its build stamp,
the hash of those files, which names the build's cache and which the worker checks the files
it fetches against.
"""
import hashlib
import os
import sys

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


def pack(data, names):
    blobs = []
    for name in names:
        with open(os.path.join(data, name), "rb") as f:
            blobs.append(f.read())
    index = "vellanor-pack 1\n" + "".join(f"{len(b)} {n}\n" for n, b in zip(names, blobs)) + "\n"
    return index.encode() + b"".join(blobs)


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
