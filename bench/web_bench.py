#!/usr/bin/env python3
"""The page in headless Chromium: presented frames a second, load to first frame, download size.

    web_bench.py --web build-web [--runs 3] [--seconds 10]

Frame rate: from the animation-frame times of the frames the game presented (the page keeps
them), over the given seconds of the instructions screen, per run. Load: from navigation start to
the first present, a fresh page each run (the page's service worker answers from the second),
against the same page in one HTML file (its scripts inline, its code and data as base64) loaded
from the same server in the same run, and against a one-file page that draws a 640 x 480 canvas
at its first animation frame (the least any page takes).
Size: every file the page fetches, gzip-compressed at level 6 as a web server would send it.
"""
import argparse
import base64
import gzip
import os
import re
import sys
import tempfile
import time

sys.dont_write_bytecode = True  # no __pycache__ in the source tree
HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "platform", "web", "tests"))
sys.path.insert(0, os.path.join(HERE, "..", "tools", "web"))
import serve  # noqa: E402
import web_test  # noqa: E402


BLANK_PAGE = b"""<!doctype html><title>one file</title><canvas width=640 height=480></canvas>
<script>
  var c = document.querySelector('canvas').getContext('2d');
  var image = c.createImageData(640, 480);
  requestAnimationFrame(function () {
    image.data.fill(255);
    c.putImageData(image, 0, 0);
    window.firstFrameAt = performance.now();
  });
</script>"""


def one_file_game(web):
    """The same page with everything in its one HTML file: the scripts inline, the code and the
    data as base64 the page decodes where it would have fetched them, no service worker."""
    def read(name, mode="rb"):
        with open(os.path.join(web, name), mode) as f:
            return f.read()

    def inline(name):
        return "<script>" + read(name, "r").replace("</script", "<\\/script") + "</script>"
    early = """<script>
  const bytesOf = (text) => Uint8Array.from(atob(text), (c) => c.charCodeAt(0));
  Object.defineProperty(navigator, 'serviceWorker', { value: undefined });
  var VellanorEarly = { packAbort: new AbortController(),
    pack: Promise.resolve(new Response(bytesOf('%s'))),
    code: WebAssembly.compile(bytesOf('%s')) };
</script>""" % (base64.b64encode(read("data.pack")).decode(),
                 base64.b64encode(read("vellanor.wasm")).decode())
    html = read("index.html", "r")
    html = re.sub(r"<link rel=\"(manifest|icon)\"[^>]*>\n?", "", html)
    html = re.sub(r"<script>\s*// The data and the code are fetched.*?</script>", lambda _: early,
                  html, count=1, flags=re.S)
    html = re.sub(r"<script type=\"module\" src=\"page\.js\"></script>",
                  lambda _: "<script>" + bundled_page(read) + "</script>", html)
    html = re.sub(r"<script (?:defer )?src=\"([a-z_]+\.js)\"></script>",
                  lambda m: inline(m.group(1)), html)
    if (re.search(r"<script [^>]*src=", html) or "bytesOf" not in html
            or "fetch(" in html.split("<body>")[0]):
        raise SystemExit("web_bench.py: the page's scripts are not where the one-file page expects")
    return html.encode()


def bundled_page(read):
    """page.js and its parts as one classic script run in place: their top-level names differ, so
    the modules join into one function once their imports and exports are taken out."""
    names = sorted(set(re.findall(r"from '\./(page_[a-z]+\.js)'", read("page.js", "r"))))
    parts = []
    for name in names + ["page.js"]:
        text = re.sub(r"^import \{[^}]*\} from '[^']*';\n", "", read(name, "r"), flags=re.M)
        parts.append(re.sub(r"^export ", "", text, flags=re.M))
    return "(function () {\n" + "\n".join(parts).replace("</script", "<\\/script") + "})();"


def download_files(web):
    return sorted(n for n in serve.PAGE_FILES if os.path.exists(os.path.join(web, n)))


def sizes(web):
    raw = packed = 0
    for name in download_files(web):
        with open(os.path.join(web, name), "rb") as f:
            data = f.read()
        raw += len(data)
        packed += len(gzip.compress(data, compresslevel=6))
    return raw, packed


def frame_rate(driver, seconds):
    start = web_test.state(driver)["frames"]
    wanted = int(seconds * 60)
    web_test.wait_for(lambda: web_test.state(driver)["frames"] >= start + wanted + 1,
                      "the page stopped presenting", bound=seconds * 10)
    times = driver.execute_script("return VellanorPage.frameTimes()")[-wanted - 1:]
    return (len(times) - 1) * 1000.0 / (times[-1] - times[0])


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--web", required=True)
    parser.add_argument("--runs", type=int, default=3)
    parser.add_argument("--seconds", type=float, default=10)
    args = parser.parse_args()

    # The one-file page is served in the page's name, so that the same server answers both.
    server = serve.serve(args.web)
    one_file = serve.serve(args.web, replaced={"index.html": one_file_game(args.web)})
    blank = serve.serve(args.web, replaced={"index.html": BLANK_PAGE})
    profile = tempfile.mkdtemp(prefix="vellanor-bench-")
    driver = web_test.start_browser(profile)
    loads, rates, one_file_loads, blank_loads = [], [], [], []
    try:
        for _ in range(args.runs):
            driver.get("about:blank")
            web_test.open_page(driver, one_file.server_port)
            one_file_loads.append(web_test.state(driver)["firstFrameAt"])
            driver.get("about:blank")
            driver.get(f"http://127.0.0.1:{blank.server_port}/index.html")
            blank_loads.append(web_test.wait_for(
                lambda: driver.execute_script("return window.firstFrameAt"),
                "the one-file canvas page drew nothing"))
            driver.get("about:blank")
            web_test.open_page(driver, server.server_port)
            loads.append(web_test.state(driver)["firstFrameAt"])
            rates.append(frame_rate(driver, args.seconds))
    finally:
        driver.quit()
        server.shutdown()
        one_file.shutdown()
        blank.shutdown()
    raw, packed = sizes(args.web)
    print(f"| What | Runs | Range |")
    print(f"|---|---|---|")
    print(f"| Presented frames a second ({args.seconds:g} s each) | {args.runs} | "
          f"{min(rates):.2f}-{max(rates):.2f} (at most "
          f"{max(abs(r - 60) for r in rates) / 60 * 100:.2f} % from 60) |")
    print(f"| Page load to first frame, local server | {args.runs} | "
          f"{min(loads):.0f}-{max(loads):.0f} ms |")
    for what, other in (("The game in one HTML file", one_file_loads),
                        ("A one-file canvas page (drawn at its first frame)", blank_loads)):
        ratios = [page / one for page, one in zip(loads, other)]
        print(f"| {what}, same server | {args.runs} | {min(other):.0f}-{max(other):.0f} ms "
              f"(the page {min(ratios):.1f}-{max(ratios):.1f} x, run by run) |")
    print(f"| Download, gzip level 6 (raw) | 1 | {packed / 1024:.0f} KiB ({raw / 1024:.0f} KiB) |")
    return 0


if __name__ == "__main__":
    sys.exit(main())
