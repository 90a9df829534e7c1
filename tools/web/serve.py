#!/usr/bin/env python3
"""Serves a folder over HTTP on 127.0.0.1 with the types browsers want for .wasm and .js.

    serve.py DIR [PORT]     PORT 0 (the default is 8000) takes any free port

Prints the address, then serves until interrupted. Tests import serve() and may name files the
server answers 404 for (missing) or cuts short (damaged).
"""
import functools
import http.server
import sys
import threading

TYPES = {".wasm": "application/wasm", ".js": "text/javascript", ".html": "text/html",
         ".bmp": "image/bmp", ".wav": "audio/wav", ".txt": "text/plain"}
DAMAGED_BYTES = 20  # a damaged file keeps only its first bytes: a header cut short


class Handler(http.server.SimpleHTTPRequestHandler):
    extensions_map = dict(http.server.SimpleHTTPRequestHandler.extensions_map, **TYPES)

    def __init__(self, *args, missing=(), damaged=(), **kwargs):
        self.missing = set(missing)
        self.damaged = set(damaged)
        super().__init__(*args, **kwargs)

    def do_GET(self):
        name = self.path.split("?")[0].rsplit("/", 1)[-1]
        if name in self.missing:
            self.send_error(404)
            return
        if name in self.damaged:
            with open(self.translate_path(self.path), "rb") as f:
                body = f.read(DAMAGED_BYTES)
            self.send_response(200)
            self.send_header("Content-Type", self.guess_type(self.path))
            self.send_header("Content-Length", str(len(body)))
            self.end_headers()
            self.wfile.write(body)
            return
        super().do_GET()

    def end_headers(self):
        self.send_header("Cache-Control", "no-store")
        super().end_headers()

    def log_message(self, *args):
        pass


def serve(directory, port=0, missing=(), damaged=()):
    """Starts serving in a thread; returns the server (server.server_port, server.shutdown())."""
    handler = functools.partial(Handler, directory=directory, missing=missing, damaged=damaged)
    server = http.server.ThreadingHTTPServer(("127.0.0.1", port), handler)
    threading.Thread(target=server.serve_forever, daemon=True).start()
    return server


def main():
    if len(sys.argv) not in (2, 3):
        sys.exit(__doc__)
    server = serve(sys.argv[1], int(sys.argv[2]) if len(sys.argv) == 3 else 8000)
    print(f"Vellanor is served at http://127.0.0.1:{server.server_port}/ (Ctrl+C stops)",
          flush=True)
    try:
        threading.Event().wait()
    except KeyboardInterrupt:
        server.shutdown()


if __name__ == "__main__":
    main()
