#!/usr/bin/env python3
"""tools/web/serve.py: only the page's own files, each with its type, idle and kept connections
closed, a bound on the connections it keeps and a long listen backlog, one line on a bad start.
tools/web/pack_data.py: sounds stored filtered come back byte for byte, in Python and in the
page's unpacking under Node.js.

    serve_test.py WEB_DIR     (a web build: its index.html and build files are served or not)
"""
import functools
import json
import os
import shutil
import socket
import struct
import subprocess
import sys
import tempfile
import unittest
import urllib.error
import urllib.request

sys.dont_write_bytecode = True  # no __pycache__ in the source tree
HERE = os.path.dirname(os.path.abspath(__file__))
SERVE = os.path.join(HERE, "..", "..", "..", "tools", "web", "serve.py")
sys.path.insert(0, os.path.dirname(SERVE))
import pack_data  # noqa: E402
import serve  # noqa: E402

WEB = None


def status(port, path):
    try:
        with urllib.request.urlopen(f"http://127.0.0.1:{port}{path}", timeout=30) as reply:
            return reply.status
    except urllib.error.HTTPError as error:
        return error.code


class Serving(unittest.TestCase):
    def setUp(self):
        self.outside = tempfile.mkdtemp(prefix="vellanor-serve-")
        with open(os.path.join(self.outside, "secret.txt"), "w") as f:
            f.write("not the page's")
        self.link = os.path.join(WEB, "data", "link-out.txt")
        os.symlink(os.path.join(self.outside, "secret.txt"), self.link)
        self.server = serve.serve(WEB, idle_s=1)
        self.addCleanup(self.server.server_close)
        self.addCleanup(self.server.shutdown)

    def tearDown(self):
        os.remove(self.link)
        os.remove(os.path.join(self.outside, "secret.txt"))
        os.rmdir(self.outside)

    def test_only_the_page_files_are_served(self):
        table = [("/", 200), ("/index.html", 200), ("/vellanor.wasm", 200), ("/data.pack", 200),
                 ("/data/files.txt", 200), ("/data/clear.bmp", 200), ("/sw.js", 200),
                 ("/CMakeCache.txt", 404), ("/compile_commands.json", 404),
                 ("/libvellanor_game.a", 404), ("/data/", 404), ("/data", 404),
                 ("/host-tools/", 404), ("/data/../CMakeCache.txt", 404),
                 ("/%2e%2e/CMakeCache.txt", 404), ("/data/link-out.txt", 404),
                 ("/index.html?x=1", 200)]
        for path, wanted in table:
            with self.subTest(path=path):
                self.assertEqual(status(self.server.server_port, path), wanted)

    def test_each_file_goes_out_with_its_type(self):
        table = [("/", "text/html"), ("/?from=home", "text/html"), ("/index.html", "text/html"),
                 ("/page.js", "text/javascript"), ("/vellanor.wasm", "application/wasm"),
                 ("/manifest.webmanifest", "application/manifest+json"),
                 ("/data/files.txt", "text/plain"), ("/data/clear.bmp", "image/bmp")]
        for path, wanted in table:
            for method in ("GET", "HEAD"):
                with self.subTest(path=path, method=method):
                    request = urllib.request.Request(
                        f"http://127.0.0.1:{self.server.server_port}{path}", method=method)
                    with urllib.request.urlopen(request, timeout=30) as reply:
                        self.assertEqual(reply.headers["Content-Type"], wanted)

    def test_an_idle_connection_is_closed(self):
        with socket.create_connection(("127.0.0.1", self.server.server_port), timeout=30) as s:
            s.sendall(b"GET /index.html HTTP/1.1\r\n")  # and nothing more
            self.assertEqual(s.recv(1), b"")  # closed by the server, well before our 30 s


    def test_closing_the_server_closes_its_kept_connections(self):
        server = serve.serve(WEB, idle_s=60)  # longer than the wait below
        with socket.create_connection(("127.0.0.1", server.server_port), timeout=30) as s:
            s.sendall(b"GET /sw.js HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n")
            reply = b""
            while b"\r\n\r\n" not in reply:
                reply += s.recv(4096)
            self.assertTrue(reply.startswith(b"HTTP/1.1 200"))
            server.shutdown()
            server.server_close()
            while s.recv(4096):  # the rest of the reply, then the end
                pass


def reply_head(s):
    """The status line and headers of the reply on `s`."""
    reply = b""
    while b"\r\n\r\n" not in reply:
        chunk = s.recv(4096)
        if not chunk:
            break
        reply += chunk
    return reply


class Bounds(unittest.TestCase):
    """The connections the server keeps, and those it takes before it accepts them."""
    BOUND = 6

    def connect(self, server):
        s = socket.create_connection(("127.0.0.1", server.server_port), timeout=30)
        self.addCleanup(s.close)
        return s

    def bounded(self, **faults):
        server = serve.serve(WEB, idle_s=60, max_connections=self.BOUND, **faults)
        self.addCleanup(server.server_close)
        self.addCleanup(server.shutdown)
        return server

    def test_a_connection_past_the_bound_closes_the_longest_idle(self):
        server = self.bounded()
        idle = []
        for _ in range(self.BOUND):
            idle.append(self.connect(server))
            idle[-1].sendall(b"GET /index.html HTTP/1.1\r\n")  # and nothing more
        s = self.connect(server)
        s.sendall(b"GET /sw.js HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n")
        self.assertTrue(reply_head(s).startswith(b"HTTP/1.1 200"))
        self.assertEqual(idle[0].recv(1), b"")  # closed, long before its 60 s idle time

    def test_past_the_bound_of_busy_connections_the_answer_is_503(self):
        # Replies of 64 MiB that are never read keep the server answering.
        server = self.bounded(replaced={"data.pack": bytes(64 << 20)})
        for _ in range(self.BOUND):
            s = self.connect(server)
            s.sendall(b"GET /data.pack HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n")
            self.assertTrue(reply_head(s).startswith(b"HTTP/1.1 200"))
        s = self.connect(server)
        s.sendall(b"GET /sw.js HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n")
        self.assertTrue(reply_head(s).startswith(b"HTTP/1.1 503"))
        self.assertEqual(s.recv(4096), b"")

    def test_the_listen_backlog_holds_128_connections(self):
        handler = functools.partial(serve.Handler, root=WEB)
        server = serve.Server(("127.0.0.1", 0), handler)  # listening, never accepting
        self.addCleanup(server.server_close)
        for _ in range(128):
            self.connect(server)  # a full backlog leaves the connect waiting: a timeout


class Starting(unittest.TestCase):
    def start(self, *arguments):
        return subprocess.run([sys.executable, SERVE, *arguments], capture_output=True,
                              text=True, timeout=30)

    def test_a_bad_start_says_why_in_one_line(self):
        busy = socket.socket()
        busy.bind(("127.0.0.1", 0))
        busy.listen()
        self.addCleanup(busy.close)
        table = [((WEB, "eighty"), "the port must be a number"),
                 ((WEB, "70000"), "the port must be a number"),
                 ((WEB, str(busy.getsockname()[1])), "cannot serve on 127.0.0.1 port"),
                 ((os.path.join(WEB, "data"),), "holds no page")]
        for arguments, wanted in table:
            with self.subTest(arguments=arguments):
                run = self.start(*arguments)
                self.assertNotEqual(run.returncode, 0)
                self.assertEqual(run.stdout, "")
                self.assertEqual(len(run.stderr.strip().splitlines()), 1, run.stderr)
                self.assertIn(wanted, run.stderr)


def wav(samples=b"", bits=16, tag=1, claimed=None, before=b""):
    """A mono RIFF WAVE: `before` (whole chunks) ahead of its fmt, then its data chunk, whose
    size field says `claimed` (the bytes' length by default)."""
    fmt = struct.pack("<HHIIHH", tag, 1, 22050, 22050 * bits // 8, bits // 8, bits)
    body = (b"WAVE" + before + b"fmt " + struct.pack("<I", len(fmt)) + fmt + b"data" +
            struct.pack("<I", len(samples) if claimed is None else claimed) + samples)
    return b"RIFF" + struct.pack("<I", len(body)) + body


def pcm(*values):
    return struct.pack(f"<{len(values)}h", *values)


SOUNDS = [  # name, file, whether its samples are stored filtered
    ("empty.wav", wav(), True),
    ("odd.wav", wav(pcm(5, -7) + b"\x81"), True),
    ("extremes.wav", wav(pcm(-32768, 32767, -32768, 32767, 0, -1, 32767, 32767, -32768)), True),
    ("one.wav", wav(pcm(-32768)), True),
    ("after-odd-chunk.wav", wav(pcm(1, 2, 3), before=b"LIST\x03\x00\x00\x00abc\x00"), True),
    ("cut-short.wav", wav(pcm(100, -100, 100), claimed=4000), True),
    ("eight-bit.wav", wav(b"\x00\xff\x80", bits=8), False),
    ("float.wav", wav(pcm(1, 2), tag=3), False),
    ("not-riff.wav", b"RIFX" + bytes(40), False),
    ("sprite.bmp", b"BM" + bytes(range(256)) * 3, False),
]


class Packing(unittest.TestCase):
    def test_filter_round_trip(self):
        for name, content, _ in SOUNDS:
            for order in (1, 2):
                with self.subTest(name=name, order=order):
                    stored = pack_data.delta16(content, order)
                    self.assertEqual(len(stored), len(content))
                    self.assertEqual(pack_data.undelta16(stored, order), content)

    def test_only_16_bit_pcm_samples_are_filtered(self):
        for name, content, filtered in SOUNDS:
            with self.subTest(name=name):
                line, stored = pack_data.packed_file(name, content)
                self.assertEqual(" delta16 " in line, filtered, line)
                self.assertEqual(len(stored), len(content))
                if not filtered:
                    self.assertEqual(stored, content)

    def test_the_page_unpacks_each_file_as_it_was(self):
        """A pack of the table's files in each order, unpacked by page_data.js under Node.js;
        a filter the page does not know leaves that file missing and the next one whole."""
        node = shutil.which("node") or shutil.which("nodejs")
        if node is None:
            self.fail("Node.js is not installed")
        page = os.path.join(HERE, "..", "page", "page_data.js")
        files = [(f"{order}-{name}", content) for order in (1, 2) for name, content, _ in SOUNDS]
        lines, blobs = [], []
        for name, content in files:
            order = int(name[0])
            line, stored = pack_data.packed_file(name, content, orders=(order,))
            lines.append(line)
            blobs.append(stored)
        lines.insert(1, "4 unknown.wav delta16 3 0 4\n")
        blobs.insert(1, b"abcd")
        pack = (pack_data.PACK_HEADER + "\n" + "".join(lines) + "\n").encode() + b"".join(blobs)
        script = """
            const fs = require('fs');
            const window = {};
            eval(fs.readFileSync(process.argv[1], 'utf8') + '; window.VellanorData = VellanorData;');
            const files = window.VellanorData.unpack(new Uint8Array(fs.readFileSync(0)));
            console.log(JSON.stringify(files.map((f) => [f.name,
                f.bytes === null ? null : Buffer.from(f.bytes).toString('hex')])));"""
        run = subprocess.run([node, "-e", script, page], input=pack, capture_output=True,
                             timeout=60)
        self.assertEqual(run.returncode, 0, run.stderr.decode())
        got = json.loads(run.stdout)
        wanted = [[name, content.hex()] for name, content in files]
        wanted.insert(1, ["unknown.wav", None])
        self.assertEqual(got, wanted)


if __name__ == "__main__":
    if len(sys.argv) != 2:
        sys.exit(__doc__)
    WEB = os.path.abspath(sys.argv.pop())
    unittest.main(verbosity=1)
