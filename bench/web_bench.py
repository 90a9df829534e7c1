#!/usr/bin/env python3
"""The page in headless Chromium: presented frames a second, load to first frame, download size.

    web_bench.py --web build-web [--runs 5] [--seconds 10]

Frame rate: from the animation-frame times of the frames the game presented (the page keeps
them), over the given seconds of the instructions screen, per run. Load: from navigation start to
the first present, a fresh page each run (the page's service worker answers from the second),
against the same page in one HTML file (its scripts inline, its code and data as base64) loaded
from the same server in the same run, and against a one-file page that draws a 640 x 480 canvas
at its first animation frame (the least any page takes). Start: cold (no cached file, no stored
data, no service worker) and warm (a second visit), the page against a reference page that
compiles a wasm of the same size, fetches the same pack and then draws one frame, with the main
thread's script, style, layout and task time until each shows (Chromium's counters).
Size: every file the page fetches, gzip-compressed at level 6 as a web server would send it.
"""
import argparse
import base64
import gzip
import json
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


# The least a page with this game's parts takes: compiles a wasm of the same size and fetches
# the same pack (as the page does, from its start), then draws 640 x 480 at the next frame.
REFERENCE_PAGE = b"""<!doctype html><title>reference</title><canvas width=640 height=480></canvas>
<script>
  var code = WebAssembly.compileStreaming(fetch('vellanor.wasm'));
  var pack = fetch('data.pack').then(function (r) { return r.arrayBuffer(); });
  Promise.all([code, pack]).then(function () {
    var c = document.querySelector('canvas').getContext('2d');
    var image = c.createImageData(640, 480);
    requestAnimationFrame(function () {
      image.data.fill(255);
      c.putImageData(image, 0, 0);
      window.firstFrameAt = performance.now();
    });
  });
</script>"""

# The page's own work on the main thread until its first frame, from Chromium's trace: each
# event of these kinds counted once (not again inside another), and every task in all.
WORK_KINDS = {"ParseHTML": "parse", "ParseAuthorStyleSheet": "parse", "EvaluateScript": "script",
              "v8.evaluateModule": "script", "v8.compile": "script", "v8.compileModule": "script",
              "UpdateLayoutTree": "style and layout", "Layout": "style and layout"}
TASKS = ("ThreadControllerImpl::RunTask", "RunTask")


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
        text = re.sub(r"^import \{[^}]*\}\s*from '[^']*';\n", "", read(name, "r"), flags=re.M)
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


def span(values, digits=0):
    return f"{min(values):.{digits}f}-{max(values):.{digits}f}"


def own_work(log, first_frame_ms):
    """The main thread's time in WORK_KINDS and in tasks, from the navigation to the page's
    address until its first frame (`first_frame_ms` after it), in ms, from the trace's log."""
    events = []
    for entry in log:
        message = json.loads(entry["message"])["message"]
        if message["method"] == "Tracing.dataCollected":
            value = message["params"].get("value")
            events.extend(value if isinstance(value, list) else [message["params"]])
    start = [e for e in events if e.get("name") == "navigationStart" and
             "127.0.0.1" in json.dumps(e.get("args", {}))][-1]
    begin, end = start["ts"], start["ts"] + first_frame_ms * 1000
    on_thread = sorted((e for e in events if e.get("ph") == "X" and e.get("pid") == start["pid"]
                        and e.get("tid") == start["tid"] and begin <= e["ts"] < end),
                       key=lambda e: (e["ts"], -e.get("dur", 0)))
    work = {"parse": 0, "script": 0, "style and layout": 0, "busy": 0}
    counted_until = 0
    for e in on_thread:
        dur = min(e.get("dur", 0), end - e["ts"])
        if e["name"] in TASKS:
            work["busy"] += dur
        elif e["name"] in WORK_KINDS and e["ts"] >= counted_until:
            work[WORK_KINDS[e["name"]]] += dur
            counted_until = e["ts"] + e.get("dur", 0)
    work = {k: v / 1000 for k, v in work.items()}
    work["own"] = work["parse"] + work["script"] + work["style and layout"]
    return work


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--web", required=True)
    parser.add_argument("--runs", type=int, default=5)
    parser.add_argument("--seconds", type=float, default=10)
    args = parser.parse_args()

    # The one-file page is served in the page's name, so that the same server answers both.
    server = serve.serve(args.web)
    one_file = serve.serve(args.web, replaced={"index.html": one_file_game(args.web)})
    blank = serve.serve(args.web, replaced={"index.html": BLANK_PAGE})
    reference = serve.serve(args.web, replaced={"index.html": REFERENCE_PAGE})
    profile = tempfile.mkdtemp(prefix="vellanor-bench-")
    driver = web_test.start_browser(profile)
    loads, rates, one_file_loads, blank_loads = [], [], [], []
    starts = {(what, kind): [] for what in ("page", "reference") for kind in ("cold", "warm")}

    def forget(driver):
        """Cold: no cached file, no stored data, no service worker, for every origin."""
        driver.execute_cdp_cmd("Network.clearBrowserCache", {})
        for port in (server.server_port, reference.server_port):
            driver.execute_cdp_cmd("Storage.clearDataForOrigin", {
                "origin": f"http://127.0.0.1:{port}", "storageTypes": "all"})

    def first_frame(what, port, driver=driver):
        driver.get("about:blank")
        driver.get(f"http://127.0.0.1:{port}/")
        if what == "page":
            at = web_test.wait_for(lambda: web_test.state(driver)["firstFrameAt"],
                                   "the page shows no frame")
        else:
            at = web_test.wait_for(lambda: driver.execute_script("return window.firstFrameAt"),
                                   "the reference page drew nothing")
        return at

    try:
        for _ in range(args.runs):
            for kind in ("cold", "warm"):
                for what, port in (("reference", reference.server_port),
                                   ("page", server.server_port)):
                    if kind == "cold":
                        forget(driver)
                    starts[what, kind].append(first_frame(what, port))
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
        driver.quit()
        # The page's own work, in a browser that traces (which slows it a little).
        driver = web_test.start_browser(tempfile.mkdtemp(prefix="vellanor-bench-"), trace=True)
        work = {"cold": [], "warm": []}
        for kind in ("cold", "warm"):
            for _ in range(args.runs):
                if kind == "cold":
                    forget(driver)
                driver.get("about:blank")
                driver.get_log("performance")
                at = first_frame("page", server.server_port, driver)
                driver.get("about:blank")
                work[kind].append(own_work(driver.get_log("performance"), at))
    finally:
        driver.quit()
        server.shutdown()
        one_file.shutdown()
        blank.shutdown()
        reference.shutdown()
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
    for kind in ("cold", "warm"):
        page, ref = starts["page", kind], starts["reference", kind]
        ratios = [a / b for a, b in zip(page, ref)]
        print(f"| Load to first frame, {kind}: the page / the reference (compiles the same wasm, "
              f"fetches the same pack, draws one frame) | {args.runs} | {span(page)} / "
              f"{span(ref)} ms ({min(ratios):.2f}-{max(ratios):.2f} x, run by run) |")
        runs = work[kind]
        kinds = ", ".join(f"{k} {span([w[k] for w in runs], 1)}"
                          for k in ("parse", "script", "style and layout"))
        print(f"| The page's own work until its first frame, {kind} (traced) | {args.runs} | "
              f"{span([w['own'] for w in runs], 1)} ms ({kinds}); the main thread busy "
              f"{span([w['busy'] for w in runs], 1)} ms |")
    print(f"| Download, gzip level 6 (raw) | 1 | {packed / 1024:.0f} KiB ({raw / 1024:.0f} KiB) |")
    return 0


if __name__ == "__main__":
    sys.exit(main())
