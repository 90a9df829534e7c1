#!/usr/bin/env python3
"""Serves the page of a web build over HTTP on 127.0.0.1, and only the page's own files.

    serve.py DIR [PORT]     PORT 0 (the default is 8000) takes any free port

Prints the address, then serves until interrupted. Only the page's files and its data folder's
BMP, WAV and list files are served: no build file, no folder listing, nothing a symbolic link
leads to outside DIR. A connection idle for IDLE_S seconds is closed. At most MAX_CONNECTIONS
are kept (fewer where the descriptor limit is low): past that, a new connection closes the one
that has waited longest for its next request, and is answered 503 when every one is being
answered. Tests import serve() and may name files the server answers 404 for (missing), cuts
short (damaged), answers with other bytes (replaced) or never answers (stalled), and set the
bound (max_connections).
"""
import functools
import http.server
import os
import resource
import socket
import sys
import threading
import time

sys.dont_write_bytecode = True  # no __pycache__ in the source tree
import pack_data  # noqa: E402

TYPES = {".wasm": "application/wasm", ".js": "text/javascript", ".html": "text/html",
         ".bmp": "image/bmp", ".wav": "audio/wav", ".txt": "text/plain",
         ".webmanifest": "application/manifest+json", ".png": "image/png",
         ".pack": "application/octet-stream"}
PAGE_FILES = set(pack_data.PAGE_FILES) | {"sw.js"}
DATA_TYPES = (".bmp", ".wav", ".txt")
DAMAGED_BYTES = 20  # a damaged file keeps only its first bytes: a header cut short
IDLE_S = 10  # a connection that sends nothing for this long is closed
MAX_CONNECTIONS = 256  # connections kept at once
BACKLOG = 128  # connections the system takes on before the server accepts them
# Each kept connection may hold a second descriptor (the file it sends): these are left over for
# the listener, the standard streams and the interpreter's own.
SPARE_DESCRIPTORS = 64
REFUSED = (b"HTTP/1.1 503 Service Unavailable\r\nContent-Length: 0\r\nRetry-After: 1\r\n"
           b"Connection: close\r\n\r\n")


def url_name(url_path):
    """The path of the file `url_path` asks for, without the query: a folder's is its index."""
    path = url_path.split("?", 1)[0].split("#", 1)[0]
    return path + "index.html" if path.endswith("/") else path


def page_file(root, url_path):
    """The file `url_path` names inside `root`, or None when it is not one of the page's."""
    parts = url_name(url_path).lstrip("/").split("/")
    if any(p in ("", ".", "..") or "\\" in p for p in parts):
        return None
    if len(parts) == 1 and parts[0] in PAGE_FILES:
        pass
    elif len(parts) == 2 and parts[0] == "data" and parts[1].endswith(DATA_TYPES):
        pass
    else:
        return None
    real_root = os.path.realpath(root)
    real = os.path.realpath(os.path.join(root, *parts))
    if os.path.commonpath([real_root, real]) != real_root or not os.path.isfile(real):
        return None
    return real


class Handler(http.server.BaseHTTPRequestHandler):
    timeout = IDLE_S
    protocol_version = "HTTP/1.1"
    # The headers and the body go out in two writes: without this the body waits for the
    # browser's delayed acknowledgement of the headers, 40 ms on a kept connection.
    disable_nagle_algorithm = True

    def __init__(self, *args, root, idle_s=IDLE_S, missing=(), damaged=(), replaced=None,
                 stalled=(), **kwargs):
        self.root = root
        self.timeout = idle_s
        self.missing = set(missing)
        self.damaged = set(damaged)
        self.replaced = dict(replaced or {})
        self.stalled = set(stalled)
        super().__init__(*args, **kwargs)

    # A connection is idle while it waits for or reads a request, busy while it is answered.
    def handle_one_request(self):
        self.server.mark_busy(self.connection, False)
        super().handle_one_request()

    def parse_request(self):
        parsed = super().parse_request()
        if parsed:
            self.server.mark_busy(self.connection, True)
        return parsed

    def do_HEAD(self):
        self.answer(send_body=False)

    def do_GET(self):
        self.answer(send_body=True)

    def answer(self, send_body):
        name = url_name(self.path).rsplit("/", 1)[-1]
        if name in self.stalled:
            self.close_connection = True
            threading.Event().wait(self.timeout * 6)  # never answers within a page's patience
            return
        path = page_file(self.root, self.path)
        if name in self.replaced:
            body = self.replaced[name]
        elif path is None or name in self.missing:
            self.send_error(404)
            return
        else:
            with open(path, "rb") as f:
                body = f.read(DAMAGED_BYTES) if name in self.damaged else f.read()
        self.send_response(200)
        self.send_header("Content-Type", TYPES.get(os.path.splitext(name)[1],
                                                   "application/octet-stream"))
        self.send_header("Content-Length", str(len(body)))
        self.send_header("Cache-Control", "no-store")
        self.end_headers()
        if send_body:
            self.wfile.write(body)

    def log_message(self, *args):
        pass


def descriptor_bound(wanted):
    """`wanted`, or fewer connections where the descriptor limit leaves no room for them."""
    soft, _ = resource.getrlimit(resource.RLIMIT_NOFILE)
    if soft == resource.RLIM_INFINITY:
        return wanted
    return max(1, min(wanted, (soft - SPARE_DESCRIPTORS) // 2))


def close_connection(connection):
    try:
        connection.shutdown(socket.SHUT_RDWR)  # wakes its thread, which then ends
    except OSError:
        pass  # already gone


class Server(http.server.ThreadingHTTPServer):
    """Keeps at most max_connections connections, each with the time it last became idle (None
    while it is answered). Closing the server also closes the connections it keeps open, so that
    a browser's kept connection cannot reach a server that was stopped."""
    daemon_threads = True
    request_queue_size = BACKLOG

    def __init__(self, *args, max_connections=MAX_CONNECTIONS, **kwargs):
        self.max_connections = descriptor_bound(max_connections)
        self.connections = {}  # socket -> when it became idle, or None while it is answered
        self.connections_lock = threading.Lock()
        super().__init__(*args, **kwargs)

    def mark_busy(self, connection, busy):
        with self.connections_lock:
            if connection in self.connections:
                self.connections[connection] = None if busy else time.monotonic()

    # On the accepting thread: room is made before a connection gets its own.
    def process_request(self, request, client_address):
        with self.connections_lock:
            if len(self.connections) >= self.max_connections and not self.close_longest_idle():
                self.refuse(request)
                return
            self.connections[request] = time.monotonic()
        super().process_request(request, client_address)

    def close_longest_idle(self):
        idle = [(since, c) for c, since in self.connections.items() if since is not None]
        if not idle:
            return False
        _, connection = min(idle, key=lambda pair: pair[0])
        del self.connections[connection]
        close_connection(connection)
        return True

    def refuse(self, request):
        """503, without waiting on the client: what it has sent is read so that the close
        does not reset the connection before the answer is read."""
        try:
            request.setblocking(False)
            request.sendall(REFUSED)
            request.recv(65536)
        except OSError:
            pass  # nothing sent yet, or the client is gone
        self.shutdown_request(request)

    def process_request_thread(self, request, client_address):
        try:
            super().process_request_thread(request, client_address)
        finally:
            with self.connections_lock:
                self.connections.pop(request, None)

    def server_close(self):
        super().server_close()
        with self.connections_lock:
            for connection in self.connections:
                close_connection(connection)

    def handle_error(self, request, client_address):
        pass  # a client gone or timed out is not the server's fault


def serve(directory, port=0, max_connections=MAX_CONNECTIONS, **faults):
    """Starts serving in a thread; returns the server (server.server_port, server.shutdown())."""
    handler = functools.partial(Handler, root=directory, **faults)
    server = Server(("127.0.0.1", port), handler, max_connections=max_connections)
    threading.Thread(target=server.serve_forever, daemon=True).start()
    return server


def main():
    if len(sys.argv) not in (2, 3):
        sys.exit(__doc__)
    directory = sys.argv[1]
    if not os.path.isfile(os.path.join(directory, "index.html")):
        sys.exit(f"serve.py: {directory} holds no page (index.html): build it first (make web)")
    try:
        port = int(sys.argv[2]) if len(sys.argv) == 3 else 8000
        if not 0 <= port <= 65535:
            raise ValueError
    except ValueError:
        sys.exit(f"serve.py: the port must be a number from 0 to 65535, not {sys.argv[2]!r}")
    try:
        server = serve(directory, port)
    except OSError as error:
        sys.exit(f"serve.py: cannot serve on 127.0.0.1 port {port}: {error.strerror}")
    print(f"Vellanor is served at http://127.0.0.1:{server.server_port}/ (Ctrl+C stops)",
          flush=True)
    try:
        threading.Event().wait()
    except KeyboardInterrupt:
        server.shutdown()
        server.server_close()


if __name__ == "__main__":
    main()
