#!/usr/bin/env python3
"""The game as a web page in headless Chromium, compared with the headless replay's frames.

    web_test.py --build build --web build-web [--only PATTERN]

Serves build-web on 127.0.0.1 (a free port; the first load at the address serve.py prints, as
`make serve-web` runs it), drives Debian's Chromium through its driver, types
keys and reads the canvas. Pictures are compared pixel for pixel with the frames that
vellanor-replay presents for the same assets, in regions that do not depend on timing; every
wait is on a condition, with generous bounds. Prints one line per case and a closing count;
with --only, runs only the first load and the cases whose names the pattern finds.
"""
import argparse
import base64
import json
import os
import re
import shutil
import struct
import subprocess
import sys
import tempfile
import time
import zlib

sys.dont_write_bytecode = True  # no __pycache__ in the source tree
HERE = os.path.dirname(os.path.abspath(__file__))
SERVE = os.path.join(HERE, "..", "..", "..", "tools", "web", "serve.py")
sys.path.insert(0, os.path.dirname(SERVE))
import pack_data  # noqa: E402
import serve  # noqa: E402

from selenium import webdriver  # noqa: E402
from selenium.webdriver.chrome.service import Service  # noqa: E402
from selenium.webdriver.common.action_chains import ActionChains  # noqa: E402
from selenium.webdriver.common.by import By  # noqa: E402
from selenium.webdriver.common.keys import Keys  # noqa: E402
from selenium.common.exceptions import WebDriverException  # noqa: E402

BOUND_S = float(os.environ.get("WEB_TEST_BOUND_S", 90))  # a stuck case ends with FAIL then
POLL_S = 0.05

FLAGS = ["--headless=new", "--disable-gpu", "--disable-quic", "--no-first-run",
         "--disable-background-networking", "--disable-component-update", "--disable-sync",
         "--window-size=1100,900"]

# Regions (x, y, width, height) of the 640 x 480 picture that hold still at these points.
INSTRUCTIONS = (80, 90, 320, 160)
MAZE_ROWS = (32, 96, 384, 64)  # two rows of hedges and flowers, away from the bee and the lady
START_TILE = (64, 64, 32, 32)
TOP_CORRIDOR = (64, 64, 288, 32)  # the bee's row, without its last tile
SCORE = (440, 190, 170, 50)
CREDITS = (48, 45, 150, 280)

MISSING = ["flower.bmp"]
DAMAGED = ["bush1.bmp", "intro.wav"]
# Pages at these sizes (CSS pixels), with touch or not, show the picture in the largest 4:3 box.
PAGE_SIZES = [(1920, 937, False), (1366, 625, False), (390, 844, True), (844, 390, True)]


class Failure(Exception):
    pass


class Skipped(Exception):
    """A case whose subject is not there to test (said as skipped, counted neither way)."""


def find_tool(setting, names):
    path = os.environ.get(setting)
    if path:
        return path
    for name in names:
        found = shutil.which(name)
        if found:
            return found
    raise Failure(f"none of {names} is on PATH (or set {setting})")


def start_browser(profile, network_log=False, trace=False):
    """Chromium under the driver; with `trace`, its performance log holds the trace of the
    main thread's work (the benchmarks read it)."""
    options = webdriver.ChromeOptions()
    options.binary_location = find_tool("VELLANOR_CHROMIUM", ["chromium", "chromium-browser"])
    for flag in FLAGS + ["--user-data-dir=" + profile]:
        options.add_argument(flag)
    if os.geteuid() == 0:
        options.add_argument("--no-sandbox")  # Chromium refuses to run as root with its sandbox
    logs = {"browser": "ALL", "performance": "ALL"} if network_log or trace else {"browser": "ALL"}
    options.set_capability("goog:loggingPrefs", logs)
    if trace:
        options.add_experimental_option("perfLoggingPrefs", {
            "enableNetwork": False, "enablePage": False,
            "traceCategories": "devtools.timeline,blink.user_timing,v8,toplevel"})
    driver = find_tool("VELLANOR_CHROMEDRIVER", ["chromedriver"])
    return webdriver.Chrome(service=Service(driver), options=options)


def emulate(driver, width, height, touch):
    """The page as a screen of that size shows it, with a touch screen or not."""
    driver.execute_cdp_cmd("Emulation.setDeviceMetricsOverride", {
        "width": width, "height": height, "deviceScaleFactor": 1, "mobile": touch})
    driver.execute_cdp_cmd("Emulation.setTouchEmulationEnabled",
                           {"enabled": touch, "maxTouchPoints": 5 if touch else 1})


def touch(driver, kind, points):
    """Touches (x, y) points, each its own finger: kind touchStart, touchMove or touchEnd."""
    driver.execute_cdp_cmd("Input.dispatchTouchEvent", {
        "type": kind, "touchPoints": [{"x": x, "y": y, "id": i} for i, (x, y) in points]})


def control_centre(driver, code):
    return driver.execute_script("""
        const r = document.querySelector('.control [data-code=' + arguments[0] + ']')
            .getBoundingClientRect();
        return [r.left + r.width / 2, r.top + r.height / 2];""", code)


def wait_for(condition, what, bound=BOUND_S):
    end = time.monotonic() + bound
    last = None
    while time.monotonic() < end:
        last = condition()
        if last:
            return last
        time.sleep(POLL_S)
    raise Failure(f"{what} (waited {bound} s)")


# --- pictures: the replay's BMP frames and the canvas, as RGB bytes of a region ---
def bmp_region(path, region):
    with open(path, "rb") as f:
        data = f.read()
    offset = struct.unpack_from("<I", data, 10)[0]
    width, height = struct.unpack_from("<ii", data, 18)
    row_bytes = (width * 3 + 3) & ~3
    x, y, w, h = region
    out = bytearray()
    for row in range(y, y + h):
        start = offset + (height - 1 - row) * row_bytes + x * 3
        line = data[start:start + w * 3]
        for i in range(0, len(line), 3):
            out += bytes((line[i + 2], line[i + 1], line[i]))
    return bytes(out)


def canvas_region(driver, region):
    text = driver.execute_script("return VellanorPage.canvasPixels(...arguments)", *region)
    if text is None:
        return None
    rgba = base64.b64decode(text)
    return bytes(b for i, b in enumerate(rgba) if i % 4 != 3)


def differing_pixels(a, b):
    if a is None or b is None or len(a) != len(b):
        return -1
    return sum(1 for i in range(0, len(a), 3) if a[i:i + 3] != b[i:i + 3])


def shows(driver, reference, region, what):
    expected = bmp_region(reference, region)
    last = [None]

    def matches():
        last[0] = differing_pixels(canvas_region(driver, region), expected)
        return last[0] == 0

    try:
        wait_for(matches, what)
    except Failure:
        raise Failure(f"{what}: {last[0]} of {region[2] * region[3]} pixels differ from the replay")


# --- the reference frames ---
def replay(tool, data, script, frames, dump, wanted):
    os.makedirs(dump, exist_ok=True)
    with open(os.path.join(dump, "script"), "w") as f:
        f.write(script)
    subprocess.run([tool, "--data", data, "--script", os.path.join(dump, "script"), "--frames",
                    str(frames), "--dump", dump, "--dump-frames", wanted], check=True,
                   stdout=subprocess.DEVNULL)
    return lambda n: os.path.join(dump, f"frame-{n:06d}.bmp")


def damaged_data(source, target):
    shutil.copytree(source, target)
    for name in MISSING:
        os.remove(os.path.join(target, name))
    for name in DAMAGED:
        path = os.path.join(target, name)
        with open(path, "rb") as f:
            head = f.read(serve.DAMAGED_BYTES)
        with open(path, "wb") as f:
            f.write(head)


# --- the page ---
def state(driver):
    return driver.execute_script("return VellanorPage.state()")


def tap(driver, key):
    ActionChains(driver).key_down(key).key_up(key).perform()


def open_page(driver, port):
    open_address(driver, f"http://127.0.0.1:{port}/")


def open_address(driver, address):
    driver.get(address)
    wait_for(lambda: state(driver)["frames"] > 0, f"{address} shows no frame")


def serve_web(web):
    """serve.py as `make serve-web` runs it: the process and the address it prints."""
    server = subprocess.Popen([sys.executable, SERVE, web, "0"], stdout=subprocess.PIPE,
                              text=True)
    line = server.stdout.readline()  # the address, or nothing when it could not start
    if "http://" not in line:
        server.kill()
        server.wait()
        raise Failure(f"serve.py printed {line!r}")
    return server, line.split()[line.split().index("at") + 1]


def frames_advance(driver, by=10):
    start = state(driver)["frames"]
    wait_for(lambda: state(driver)["frames"] >= start + by, "the page stopped presenting")


class Cases:
    def __init__(self, only=None):
        self.passed = 0
        self.failed = 0
        self.only = only

    def run(self, name, body, always=False):
        if self.only and not re.search(self.only, name) and not always:
            return True
        try:
            body()
        except Skipped as why:
            print(f"skipped: {name}: {why}", flush=True)
            return True
        except (Failure, WebDriverException, subprocess.SubprocessError) as failure:
            self.failed += 1
            first_line = (str(failure).strip() or type(failure).__name__).splitlines()[0]
            print(f"FAIL: {name}: {first_line}", flush=True)
            return False
        self.passed += 1
        print(f"ok: {name}", flush=True)
        return True


def play_through(driver, ref, hold):
    """The normal game, from the instructions to the credits, the exit code and play again."""
    cases = []

    def instructions():
        shows(driver, ref(1), INSTRUCTIONS, "the instructions")
    cases.append(("the instructions screen shows its text as in the replay", instructions))

    def first_play_frame():
        tap(driver, Keys.SPACE)
        shows(driver, ref(3), MAZE_ROWS, "the first play frame after Space")
    cases.append(("Space starts play: the maze shows as in the replay", first_play_frame))

    def sound():
        wait_for(lambda: state(driver)["audioNonSilent"] > 0, "no sound reached Web Audio")
        if state(driver)["audioRunning"] != "running":
            raise Failure(f"the audio context is {state(driver)['audioRunning']}")
        if state(driver)["audioPath"] != "worklet":
            raise Failure(f"the sound plays through {state(driver)['audioPath']}")
        warned = [e["message"] for e in driver.get_log("browser")
                  if "deprecat" in e["message"].lower() or "ScriptProcessor" in e["message"]]
        if warned:
            raise Failure(f"the console warns: {warned[0]}")
    cases.append(("the intro's samples play through the audio worklet, with no warning", sound))

    def tap_right():
        tap(driver, Keys.ARROW_RIGHT)
        shows(driver, ref("moved"), START_TILE, "the bee's start tile after Right")
    cases.append(("a tap on Right moves the bee off its start tile as in the replay", tap_right))

    def held_right():
        ActionChains(driver).key_down(Keys.ARROW_RIGHT).perform()
        try:
            shows(driver, hold(200), TOP_CORRIDOR, "the corridor after Right held")
            shows(driver, hold(200), SCORE, "the score after Right held")
        finally:
            ActionChains(driver).key_up(Keys.ARROW_RIGHT).perform()
    cases.append(("Right held flies the bee down its corridor as in the replay", held_right))

    def credits_and_exit():
        tap(driver, Keys.ESCAPE)
        shows(driver, ref(8), CREDITS, "the credits after Escape")
        wait_for(lambda: state(driver)["exitCode"] is not None, "no exit code after the credits")
        code = state(driver)["exitCode"]
        if code != 0:
            raise Failure(f"exit code {code}")
        if not driver.find_element(By.ID, "endcard").is_displayed():
            raise Failure("no end card")
    cases.append(("Escape rolls the credits, the page reports exit code 0", credits_and_exit))

    def play_again():
        driver.find_element(By.ID, "again").click()
        wait_for(lambda: state(driver)["exitCode"] is None and state(driver)["frames"] > 0,
                 "the game did not start again")
        shows(driver, ref(1), INSTRUCTIONS, "the instructions after Play again")
    cases.append(("Play again starts a new game", play_again))
    return cases


def page_mechanics(driver):
    """Keys, focus, scale, pacing and message boxes, on a running page."""
    cases = []

    def unknown_keys():
        script = """
            for (const code of arguments[0])
                window.dispatchEvent(new KeyboardEvent('keydown', {code: code}));
            return VellanorPage.state().keysDown;"""
        down = driver.execute_script(script, ["NoSuchKey", "", "Fn", "keyq"])
        if down != 0:
            raise Failure(f"{down} keys down after unknown codes")
        frames_advance(driver)
        down = driver.execute_script(script, ["KeyQ"])  # the same path with a known code
        driver.execute_script(
            "window.dispatchEvent(new KeyboardEvent('keyup', {code: 'KeyQ'}))")
        if down != 1:
            raise Failure(f"a known code gave {down} keys down")
    cases.append(("unknown key codes are ignored and the page runs on", unknown_keys))

    def no_scroll():
        prevented = driver.execute_script("""
            const out = {};
            for (const code of arguments[0]) {
                const e = new KeyboardEvent('keydown', {code: code, cancelable: true});
                window.dispatchEvent(e);
                window.dispatchEvent(new KeyboardEvent('keyup', {code: code}));
                out[code] = e.defaultPrevented;
            }
            return out;""", ["ArrowUp", "ArrowDown", "ArrowLeft", "ArrowRight", "Space", "KeyQ"])
        wanted = {"ArrowUp": True, "ArrowDown": True, "ArrowLeft": True, "ArrowRight": True,
                  "Space": True, "KeyQ": False}
        if prevented != wanted:
            raise Failure(f"default prevented: {prevented}, wanted {wanted}")
    cases.append(("arrows and Space do not scroll the page", no_scroll))

    def focus_loss():
        driver.execute_script("window.dispatchEvent(new Event('blur'))")
        wait_for(lambda: not state(driver)["focused"], "the page kept its focus")
        frames = state(driver)["frames"]
        skipped = state(driver)["skipped"]
        wait_for(lambda: state(driver)["skipped"] >= skipped + 10,
                 "the game does not run its frames in the background")
        if state(driver)["frames"] != frames:
            raise Failure("frames were shown while the page had no focus")
        driver.execute_script("window.dispatchEvent(new Event('focus'))")
        wait_for(lambda: state(driver)["focused"], "the page did not get its focus back")
        frames_advance(driver)
    cases.append(("losing the focus stops presenting, regaining it resumes", focus_loss))

    def full_screen():
        def page_shows():
            return driver.execute_script("""
                const p = VellanorPage.state().picture;
                return {full: document.fullscreenElement !== null,
                        fits: Math.abs(Math.max(p.width / innerWidth, p.height / innerHeight)
                                       - 1) < 0.01};""")
        driver.find_element(By.ID, "fullscreen").click()
        wait_for(lambda: page_shows() == {"full": True, "fits": True},
                 "the button did not show the picture full screen")
        ActionChains(driver).key_down(Keys.ALT).key_down(Keys.RETURN).key_up(
            Keys.RETURN).key_up(Keys.ALT).perform()
        wait_for(lambda: not page_shows()["full"], "Alt+Enter did not leave full screen")
        ActionChains(driver).key_down(Keys.ALT).key_down(Keys.ENTER).key_up(
            Keys.ENTER).key_up(Keys.ALT).perform()
        wait_for(lambda: page_shows() == {"full": True, "fits": True},
                 "Alt with the keypad's Enter did not show the picture full screen")
        driver.execute_script("document.exitFullscreen()")
        wait_for(lambda: not page_shows()["full"], "the page did not leave full screen")
    cases.append(("full screen on the button, back and again with Alt and either Enter",
                  full_screen))

    def control_rooms():
        table = [  # page width, height, header, touch -> where the controls go
            (1920, 937, 36, False, None), (390, 844, 50, True, "below"),
            (844, 390, 30, True, "beside"), (600, 600, 30, True, "over"),
            (1024, 700, 30, True, "over"), (300, 700, 50, True, "below")]
        for width, height, header, touch_screen, wanted in table:
            rooms = driver.execute_script("return VellanorPage.pageRooms(...arguments)",
                                          width, height, header, touch_screen)
            controls, picture = rooms["controls"], rooms["picture"]
            got = None
            if controls:
                got = ("over" if controls["over"] else
                       "below" if controls["y"] > picture["y"] else "beside")
            if got != wanted:
                raise Failure(f"{width} x {height}: controls {got}, wanted {wanted}")
            if picture["y"] != header or picture["y"] + picture["h"] > height:
                raise Failure(f"{width} x {height}: the picture's room {picture}")
    cases.append(("touch controls go below in portrait, beside in landscape, over the picture "
                  "where there is no room", control_rooms))

    def pacing():
        counts = driver.execute_script("""
            const out = {};
            for (const [hz, jitter] of arguments[0]) {
                let clock = {owed: 0, interval: 1000 / 60}, due = 0, seed = 7;
                for (let i = 0; i < hz * 10; i++) {
                    seed = (seed * 16807) % 2147483647;
                    const step = VellanorPage.frameOwed(clock,
                        1000 / hz + (seed / 2147483647 * 2 - 1) * jitter);
                    clock = step;
                    if (step.due) due++;
                }
                out[hz + '/' + jitter] = due / 10;
            }
            return out;""", [[60, 0], [60, 3], [120, 0], [120, 1.5], [144, 0], [144, 1.5],
                             [240, 0]])
        for name, per_second in counts.items():
            if abs(per_second - 60) > 0.5:
                raise Failure(f"{name} Hz (rate/jitter ms): {per_second} game frames a second")
    cases.append(("60 game frames a second on 60, 120, 144 and 240 Hz displays", pacing))

    def message_box():
        driver.execute_script("""
            window.boxDone = false;
            VellanorPage.messageBox('Error', 'Could Not Initialize 640x480x16 Display')
                .then(() => { window.boxDone = true; });""")
        box = driver.find_element(By.ID, "message")
        if not box.is_displayed() or "640x480x16" not in box.text or "Error" not in box.text:
            raise Failure(f"the message box shows '{box.text}'")
        if driver.execute_script("return window.boxDone"):
            raise Failure("the message box did not wait for OK")
        tap(driver, Keys.RETURN)  # the box has the keys now, not the game
        wait_for(lambda: driver.execute_script("return window.boxDone"),
                 "Enter on OK did not close it")
        if box.is_displayed():
            raise Failure("the message box is still shown")
    cases.append(("a message box shows in the page and waits for OK", message_box))
    return cases


# --- the page's screenshot, as RGB rows ---
def png_rows(png):
    """The rows of an 8-bit RGB, RGBA or palette PNG without interlace, as lists of (r, g, b)."""
    at, chunks, header, palette = 8, [], None, None
    while at < len(png):
        size, kind = struct.unpack_from(">I4s", png, at)
        body = png[at + 8:at + 8 + size]
        if zlib.crc32(png[at + 4:at + 8 + size]) != struct.unpack_from(">I", png, at + 8 + size)[0]:
            raise Failure(f"the PNG's {kind} chunk fails its check")
        if kind == b"IHDR":
            header = struct.unpack(">IIBBBBB", body)
        elif kind == b"PLTE":
            palette = [tuple(body[i:i + 3]) for i in range(0, size, 3)]
        elif kind == b"IDAT":
            chunks.append(body)
        at += 12 + size
    width, height, depth, colour = header[:4]
    if depth != 8 or colour not in (2, 3, 6) or (colour == 3) != (palette is not None):
        raise Failure(f"a screenshot PNG of depth {depth}, colour type {colour}")
    step = {2: 3, 3: 1, 6: 4}[colour]
    raw = zlib.decompress(b"".join(chunks))
    stride = width * step
    rows, previous = [], bytearray(stride)
    for y in range(height):
        kind, line = raw[y * (stride + 1)], bytearray(raw[y * (stride + 1) + 1:(y + 1) * (stride + 1)])
        for i in range(stride):
            a = line[i - step] if i >= step else 0
            b = previous[i]
            c = previous[i - step] if i >= step else 0
            if kind == 1:
                line[i] = (line[i] + a) & 255
            elif kind == 2:
                line[i] = (line[i] + b) & 255
            elif kind == 3:
                line[i] = (line[i] + (a + b) // 2) & 255
            elif kind == 4:
                p = a + b - c
                pa, pb, pc = abs(p - a), abs(p - b), abs(p - c)
                line[i] = (line[i] + (a if pa <= pb and pa <= pc else b if pb <= pc else c)) & 255
        if palette:
            rows.append([palette[i] for i in line])
        else:
            rows.append([tuple(line[x:x + 3]) for x in range(0, stride, step)])
        previous = line
    return rows


def screenshot(driver):
    shot = driver.execute_cdp_cmd("Page.captureScreenshot", {"format": "png"})
    return png_rows(base64.b64decode(shot["data"]))


def close(a, b, tolerance=40):
    return all(abs(x - y) <= tolerance for x, y in zip(a, b))


def picture_matches(shot, box, frame):
    """Faults where the shown picture is not the frame scaled into `box`: the centre of every
    uniform 5 x 5 block of the frame (sampled) shows its colour; where a frame pixel is wider
    than 1.2 screen pixels, each edge between two uniform runs lies where the scale puts it,
    within a pixel."""
    faults = []
    width, height = 640, 480
    scale = box["width"] / width
    for y in range(10, height - 10, 20):
        row = frame[y]
        for x in range(10, width - 10, 7):
            if any(frame[y + dy][x + dx] != row[x] for dy in range(-2, 3) for dx in range(-2, 3)):
                continue
            sx = int(box["left"] + (x + 0.5) * scale)
            sy = int(box["top"] + (y + 0.5) * scale)
            if not close(shot[sy][sx], row[x]):
                faults.append(f"({x}, {y}) shows {shot[sy][sx]}, not {row[x]}")
        if scale < 1.2:
            continue
        sy = int(box["top"] + (y + 0.5) * scale)
        for x in range(4, width - 4):
            left, right = row[x - 1], row[x]
            if left == right or sum(abs(a - b) for a, b in zip(left, right)) < 150:
                continue
            if row[x - 3:x] != [left] * 3 or row[x:x + 3] != [right] * 3:
                continue
            edge = box["left"] + x * scale
            if not close(shot[sy][int(edge) - 2], left) or not close(shot[sy][int(edge) + 2],
                                                                      right):
                faults.append(f"the edge at frame column {x} is not at {edge:.1f}")
    return faults


def bmp_rows(path):
    pixels = bmp_region(path, (0, 0, 640, 480))
    return [[tuple(pixels[(y * 640 + x) * 3:(y * 640 + x) * 3 + 3]) for x in range(640)]
            for y in range(480)]


def fill(driver, port, ref):
    """The picture at the largest 4:3 box at desktop and phone sizes, crisp; whole pixels kept
    when the setting says so."""
    cases = []
    frame = bmp_rows(ref(1))

    def at_size(width, height, touch_screen):
        def body():
            emulate(driver, width, height, touch_screen)
            open_page(driver, port)
            shows(driver, ref(1), INSTRUCTIONS, "the instructions")
            got = driver.execute_script("""
                const r = document.getElementById('stage').getBoundingClientRect();
                return [VellanorPage.state().picture, r.width, r.height];""")
            box, room_w, room_h = got
            if abs(box["width"] * 3 - box["height"] * 4) > 4:
                raise Failure(f"the box {box['width']} x {box['height']} is not 4:3")
            if box["width"] > room_w + 0.5 or box["height"] > room_h + 0.5:
                raise Failure(f"the box {box} does not fit its room {room_w} x {room_h}")
            if min(room_w - box["width"], room_h - box["height"]) > 1:
                raise Failure(f"the box {box} is not the largest in {room_w} x {room_h}")
            if box["backing"] != max(1, -(-int(box["width"]) // 640)):
                raise Failure(f"the canvas is {box['backing']} times the picture")
            for x, y in [(0, 0), (100, 100), (487, 200), (488, 200), (639, 479)]:
                block = base64.b64decode(driver.execute_script(
                    "return VellanorPage.backingBlock(...arguments)", x, y))
                pixel = base64.b64decode(driver.execute_script(
                    "return VellanorPage.canvasPixels(...arguments)", x, y, 1, 1))
                if block != pixel * (box["backing"] ** 2):
                    raise Failure(f"the canvas's block of pixel ({x}, {y}) is not its colour")
            faults = picture_matches(screenshot(driver), box, frame)
            if faults:
                raise Failure(f"{len(faults)} faults: {'; '.join(faults[:3])}")
            if touch_screen != state(driver)["touchControls"]:
                raise Failure(f"touch controls shown: {state(driver)['touchControls']}")
            # The header's hint shows whole (wrapped where it must), above the picture, and
            # says that the arrow keys steer.
            hint = driver.execute_script("""
                const k = document.querySelector('#header .keys').getBoundingClientRect();
                const e = document.querySelector('#header .keys');
                return {text: e.textContent, cut: e.scrollWidth > e.clientWidth + 1 ||
                          e.scrollHeight > e.clientHeight + 1,
                        right: k.right, bottom: k.bottom, width: innerWidth,
                        below: document.getElementById('stage').getBoundingClientRect().top};""")
            if hint["cut"] or hint["right"] > hint["width"] + 0.5:
                raise Failure(f"the header's hint is cut: {hint}")
            if hint["bottom"] > hint["below"] + 0.5:
                raise Failure(f"the header's hint runs into the picture: {hint}")
            if "arrow keys steer" not in hint["text"].lower():
                raise Failure(f"the hint does not say the arrow keys steer: {hint['text']!r}")
        return body
    for width, height, touch_screen in PAGE_SIZES:
        cases.append((f"at {width} x {height}{' (touch)' if touch_screen else ''} the picture "
                      "fills the largest 4:3 box, crisp, under a whole hint",
                      at_size(width, height, touch_screen)))

    def whole_pixels():
        emulate(driver, 1920, 937, False)
        open_page(driver, port)
        driver.execute_script("localStorage.setItem(VellanorPage.wholePixelsKey, '1')")
        try:
            open_page(driver, port)
            box = state(driver)["picture"]
            if (box["width"], box["height"], box["backing"]) != (640, 480, 1):
                raise Failure(f"the box is {box} with whole pixels on")
            faults = picture_matches(screenshot(driver), box, frame)
            if faults:
                raise Failure(f"{len(faults)} faults: {'; '.join(faults[:3])}")
        finally:
            driver.execute_script("localStorage.removeItem(VellanorPage.wholePixelsKey)")
    cases.append(("whole pixels in the page's storage keep the picture at a whole multiple",
                  whole_pixels))
    return cases


def touch_play(driver, port, ref, hold):
    """A phone in either orientation: touches start the game, steer the bee with Space held by
    another finger, and Escape rolls the credits; no scroll, zoom or context menu."""
    cases = []

    def play(width, height):
        def body():
            emulate(driver, width, height, True)
            open_page(driver, port)
            boxes = driver.execute_script("""
                return Array.from(document.querySelectorAll('.control button'), (b) => {
                    const r = b.getBoundingClientRect();
                    return [r.left, r.top, r.width, r.height]; });""")
            picture = state(driver)["picture"]
            for left, top, w, h in boxes:
                if w < 44 or h < 44:
                    raise Failure(f"a control of {w} x {h} CSS pixels")
                inside = (left < picture["left"] + picture["width"] and left + w > picture["left"]
                          and top < picture["top"] + picture["height"] and top + h > picture["top"])
                if inside:
                    raise Failure("a control covers the picture though there is room beside it")
            space = control_centre(driver, "Space")
            touch(driver, "touchStart", [(0, space)])
            touch(driver, "touchEnd", [])
            shows(driver, ref(3), MAZE_ROWS, "the maze after Space was touched")
            right = control_centre(driver, "ArrowRight")
            touch(driver, "touchStart", [(0, right), (1, space)])  # two fingers at once
            try:
                wait_for(lambda: state(driver)["keysDown"] == 0 and
                         driver.execute_script(
                             "return document.querySelectorAll('.held').length") == 2,
                         "two touches do not hold two keys")
                shows(driver, hold(200), TOP_CORRIDOR, "the corridor after Right was held")
            finally:
                touch(driver, "touchEnd", [])
            page_moved = driver.execute_script("""
                const e = new Event('contextmenu', {cancelable: true});
                document.dispatchEvent(e);
                return [e.defaultPrevented, scrollX, scrollY,
                        getComputedStyle(document.body).touchAction];""")
            if page_moved != [True, 0, 0, "none"]:
                raise Failure(f"context menu prevented, scroll, touch action: {page_moved}")
            escape = control_centre(driver, "Escape")
            touch(driver, "touchStart", [(0, escape)])
            touch(driver, "touchEnd", [])
            shows(driver, ref(8), CREDITS, "the credits after Escape was touched")
        return body
    for width, height in [(390, 844), (844, 390)]:
        cases.append((f"touches at {width} x {height} play the game to the credits",
                      play(width, height)))

    def sound():
        emulate(driver, 390, 844, True)
        script = driver.execute_cdp_cmd("Page.addScriptToEvaluateOnNewDocument",
                                        {"source": AUDIO_CONTEXTS})
        try:
            open_page(driver, port)
            shows(driver, ref(1), INSTRUCTIONS, "the instructions")
            space = control_centre(driver, "Space")
            touch(driver, "touchStart", [(0, space)])
            touch(driver, "touchEnd", [])
            wait_for(lambda: state(driver)["audioRunning"] == "running",
                     f"the audio context stays {state(driver)['audioRunning']} after a touch")
            wait_for(lambda: state(driver)["audioNonSilent"] > 0, "no sound reached the worklet")
            # A phone suspends the sound of a page put away; shown again, it plays again.
            driver.execute_script("return window.audioContexts[0].suspend()")
            game = driver.current_window_handle
            driver.switch_to.new_window("tab")
            driver.close()
            driver.switch_to.window(game)
            wait_for(lambda: state(driver)["audioRunning"] == "running",
                     f"shown again, the audio context stays {state(driver)['audioRunning']}")
        finally:
            driver.execute_cdp_cmd("Page.removeScriptToEvaluateOnNewDocument",
                                   {"identifier": script["identifier"]})
    cases.append(("a touch on a phone starts the sound; shown again, it plays again", sound))
    return cases


# Keeps the object URLs the page has made and not revoked.
OBJECT_URLS = """
    window.liveObjectURLs = new Set();
    const create = URL.createObjectURL;
    const revoke = URL.revokeObjectURL;
    URL.createObjectURL = (object) => {
        const url = create(object);
        window.liveObjectURLs.add(url);
        return url;
    };
    URL.revokeObjectURL = (url) => {
        window.liveObjectURLs.delete(url);
        revoke(url);
    };
"""

# Keeps the picture shown as the page starts each screenshot's encoder (either of the two).
SHOWN_PIXELS = """
    window.shownPixels = [];
    const keep = () => window.shownPixels.push(VellanorPage.canvasPixels(0, 0, 640, 480));
    if (window.CompressionStream) {
        window.CompressionStream = class extends window.CompressionStream {
            constructor(...options) {
                keep();
                super(...options);
            }
        };
    }
    const toBlob = HTMLCanvasElement.prototype.toBlob;
    HTMLCanvasElement.prototype.toBlob = function (...options) {
        keep();
        return toBlob.apply(this, options);
    };
"""

# The bytes of every file in the game's file system.
FILE_SYSTEM_BYTES = """
    const FS = Module.FS;
    const bytes = (path) => {
        const stat = FS.stat(path);
        if (FS.isFile(stat.mode)) return stat.size;
        if (!FS.isDir(stat.mode) || ['/dev', '/proc'].includes(path)) return 0;
        return FS.readdir(path).filter((n) => n !== '.' && n !== '..')
            .reduce((sum, n) => sum + bytes((path === '/' ? '' : path) + '/' + n), 0);
    };
    return bytes('/');
"""

# Keeps the page's audio contexts where the tests can reach them.
AUDIO_CONTEXTS = """
    window.audioContexts = [];
    window.AudioContext = class extends window.AudioContext {
        constructor(...options) {
            super(...options);
            window.audioContexts.push(this);
        }
    };
"""


GAMEPAD = """
    window.padState = {buttons: [], axes: [0, 0]};
    navigator.getGamepads = () => [{index: 0, connected: true, mapping: 'standard',
        axes: window.padState.axes,
        buttons: Array.from({length: 17}, (_, i) => ({pressed: window.padState.buttons.includes(i),
                                                     value: 0}))}];
"""


def host_keys(driver, port, ref, work):
    """The desktop's own keys on the page: mute and volume (kept for the next visit, a notice
    shown for each change), pause (under a banner over the picture), a screenshot offered as a
    PNG download, the keys turned off, and a steering key of the player's choice."""
    cases = []
    stored = "return localStorage.getItem(VellanorPage.settingKeys[arguments[0]])"

    def fresh_page():
        open_page(driver, port)
        driver.execute_script("localStorage.clear()")
        open_page(driver, port)
        shows(driver, ref(1), INSTRUCTIONS, "the instructions")

    def sound_keys():
        fresh_page()
        table = [  # key pressed -> muted, volume, as shown and as stored, and the notice
            ("-", False, 9, "VOLUME 9/10"), ("=", False, 10, "VOLUME 10/10"),
            ("m", True, 10, "SOUND OFF"), ("m", False, 10, "SOUND ON"),
            ("m", True, 10, "SOUND OFF"), ("-", False, 9, "VOLUME 9/10"),
            ("=", False, 10, "VOLUME 10/10"), ("=", False, 10, "VOLUME 10/10")]
        for key, muted, volume, notice in table:
            tap(driver, key)
            wanted = (muted, volume, notice)
            wait_for(lambda: (state(driver)["muted"], state(driver)["volume"],
                              state(driver)["lastNotice"]) == wanted,
                     f"after {key!r}: muted, volume, notice {state(driver)['muted']}, "
                     f"{state(driver)['volume']}, {state(driver)['lastNotice']!r}, "
                     f"wanted {wanted}")
            kept = (driver.execute_script(stored, "muted"), driver.execute_script(stored, "volume"))
            if kept != ("1" if muted else "0", str(volume)):
                raise Failure(f"after {key!r} the page stores {kept}")
        wait_for(lambda: state(driver)["notice"] == "", "the notice does not go away")
        tap(driver, "-")
        wait_for(lambda: state(driver)["notice"] == "VOLUME 9/10", "no notice over the picture")
        tap(driver, "m")
        wait_for(lambda: state(driver)["muted"], "M did not mute")
        open_page(driver, port)
        wait_for(lambda: (state(driver)["muted"], state(driver)["volume"]) == (True, 9),
                 f"the next visit is not muted at 9: {state(driver)['muted']}, "
                 f"{state(driver)['volume']}")
    cases.append(("M mutes and unmutes, - and = set the volume between 0 and 10, kept for "
                  "the next visit", sound_keys))

    def banner_over_picture():
        """The banner spans the picture across its middle; the page as shown has its yellow
        lettering in a row where the game's own picture has none of that colour."""
        if not driver.find_element(By.ID, "paused").is_displayed():
            raise Failure("no PAUSED banner")
        left, top, width, height = driver.execute_script(
            "const r = document.getElementById('paused').getBoundingClientRect();"
            "return [r.left, r.top, r.width, r.height];")
        pic = state(driver)["picture"]
        if abs(left - pic["left"]) > 1 or abs(width - pic["width"]) > 1:
            raise Failure(f"the banner spans {left}..{left + width}, the picture "
                          f"{pic['left']}..{pic['left'] + pic['width']}")
        if not (pic["top"] < top and top + height < pic["top"] + pic["height"]) or \
                height < pic["height"] / 6:
            raise Failure(f"the banner ({top}, {height} high) is not a band across the picture")
        y = top + height * 0.4  # through the letters of PAUSED
        shot = driver.execute_cdp_cmd("Page.captureScreenshot", {"format": "png", "clip": {
            "x": pic["left"], "y": y, "width": pic["width"], "height": 1, "scale": 1}})
        row = png_rows(base64.b64decode(shot["data"]))[0]
        yellow = sum(1 for r, g, b in row if r > 0xF0 and 0xD0 < g < 0xF0 and b < 0x70)
        game = canvas_region(driver, (0, int((y - pic["top"]) * 480 / pic["height"]), 640, 1))
        in_game = sum(1 for i in range(0, len(game), 3) if game[i:i + 3] == b"\xff\xe0\x40")
        if yellow < 20 or in_game:
            raise Failure(f"{yellow} yellow pixels shown across the banner, {in_game} in the "
                          "game's picture")

    def pause_keys():
        fresh_page()
        for press, go_on in [("p", "p"), (Keys.PAUSE, Keys.PAUSE), ("p", Keys.PAUSE)]:
            tap(driver, press)
            wait_for(lambda: state(driver)["paused"], f"{press!r} did not pause")
            # Held: over 30 of the page's frames the game neither shows a frame nor runs one
            # unseen (as it does in the background).
            frames, skipped = state(driver)["frames"], state(driver)["skipped"]
            since = driver.execute_script("return performance.now()")
            ticks = "return VellanorPage.frameTimes().filter((t) => t > arguments[0]).length"
            wait_for(lambda: driver.execute_script(ticks, since) >= 30 or
                     state(driver)["skipped"] >= skipped + 30,
                     "the page's frames do not go on while paused")
            ran = (state(driver)["frames"] - frames, state(driver)["skipped"] - skipped)
            if ran != (0, 0):
                raise Failure(f"paused by {press!r}, the game showed {ran[0]} frames and ran "
                              f"{ran[1]} unseen")
            banner_over_picture()
            tap(driver, go_on)
            wait_for(lambda: not state(driver)["paused"], f"{go_on!r} did not go on")
            if driver.find_element(By.ID, "paused").is_displayed():
                raise Failure("the banner stays after the pause")
            frames_advance(driver)
    cases.append(("P and Pause hold the game, no frame of it shown or run, under a banner over "
                  "the picture, and go on", pause_keys))

    def screenshots(folder, page_script):
        """F12 on the instructions, with `page_script` run before the page's: the PNG's bytes."""
        downloads = os.path.join(work, folder)
        os.makedirs(downloads)
        driver.execute_cdp_cmd("Browser.setDownloadBehavior",
                               {"behavior": "allow", "downloadPath": downloads})
        script = driver.execute_cdp_cmd("Page.addScriptToEvaluateOnNewDocument",
                                        {"source": page_script})
        try:
            fresh_page()
            held = driver.execute_script(FILE_SYSTEM_BYTES)
            tap(driver, Keys.F12)
            saved = os.path.join(downloads, "vellanor-0001.png")
            wait_for(lambda: os.path.exists(saved) and "vellanor-0001.png" in
                     state(driver)["downloads"], "no screenshot was offered")
            wait_for(lambda: os.path.getsize(saved) > 0 and
                     not os.path.exists(saved + ".crdownload"), "the screenshot was not written")
            # Each picture handed to its download leaves nothing behind in the page.
            for n in range(2, 12):
                tap(driver, Keys.F12)
                wait_for(lambda: f"vellanor-{n:04d}.png" in state(driver)["downloads"],
                         f"F12 number {n} offered no screenshot")
            kept = driver.execute_script(FILE_SYSTEM_BYTES) - held
            if kept != 0:
                raise Failure(f"11 screenshots left {kept} bytes in the page's file system")
            wait_for(lambda: driver.execute_script("return window.liveObjectURLs.size") == 0,
                     "the downloads' object URLs are never revoked")
        finally:
            driver.execute_cdp_cmd("Page.removeScriptToEvaluateOnNewDocument",
                                   {"identifier": script["identifier"]})
        with open(saved, "rb") as f:
            return f.read()

    def as_shown(png):
        """The PNG decodes to the picture shown as F12 was taken, and that is the replay's."""
        rows = png_rows(png)
        if (len(rows[0]), len(rows)) != (640, 480):
            raise Failure(f"the screenshot is {len(rows[0])} x {len(rows)}")
        got = b"".join(bytes(p) for row in rows for p in row)
        rgba = base64.b64decode(driver.execute_script("return window.shownPixels[0]"))
        differ = differing_pixels(got, bytes(b for i, b in enumerate(rgba) if i % 4 != 3))
        if differ != 0:
            raise Failure(f"{differ} pixels of the screenshot differ from the picture shown")
        x, y, w, h = INSTRUCTIONS
        got = b"".join(bytes(p) for row in rows[y:y + h] for p in row[x:x + w])
        differ = differing_pixels(got, bmp_region(ref(1), INSTRUCTIONS))
        if differ != 0:
            raise Failure(f"{differ} pixels of the screenshot differ from the replay's frame")

    def screenshot_key():
        png = screenshots("screenshots", OBJECT_URLS + SHOWN_PIXELS)
        if len(png) >= 64 * 1024:
            raise Failure(f"the screenshot of the instructions takes {len(png)} bytes")
        as_shown(png)
    cases.append(("F12 offers the picture shown as a PNG download under 64 KB, and keeps no "
                  "copy", screenshot_key))

    def canvas_encoder():
        as_shown(screenshots("canvas-screenshots",
                             OBJECT_URLS + "delete window.CompressionStream;" + SHOWN_PIXELS))
    cases.append(("without CompressionStream the canvas's encoder writes the same picture",
                  canvas_encoder))

    def keys_off():
        fresh_page()
        driver.find_element(By.ID, "host-keys").click()
        if driver.execute_script(stored, "hostKeys") != "0":
            raise Failure("the page did not store the host's keys off")
        for key in ["m", "-", "p"]:
            tap(driver, key)
        frames_advance(driver)
        got = (state(driver)["muted"], state(driver)["volume"], state(driver)["paused"])
        if got != (False, 10, False):
            raise Failure(f"with the host's keys off M, - and P gave {got}")
        open_page(driver, port)
        if driver.find_element(By.ID, "host-keys").is_selected():
            raise Failure("the next visit has the host's keys on again")
        driver.execute_script("localStorage.clear()")
    cases.append(("the header's box turns the host's keys off, kept for the next visit",
                  keys_off))

    def steering_key():
        fresh_page()
        tap(driver, Keys.SPACE)
        shows(driver, ref(3), MAZE_ROWS, "the first play frame after Space")
        driver.find_element(By.ID, "steering").click()
        # The game waits while the card is open: 30 animation frames later it has shown none.
        frames = state(driver)["frames"]
        driver.execute_async_script("""
            const done = arguments[arguments.length - 1];
            let left = 30;
            const next = () => (--left > 0 ? requestAnimationFrame(next) : done());
            requestAnimationFrame(next);""")
        if state(driver)["frames"] != frames:
            raise Failure(f"{state(driver)['frames'] - frames} frames shown behind the card")
        driver.find_element(By.CSS_SELECTOR, "#steer [data-direction='2']").click()
        tap(driver, "d")
        if driver.execute_script(stored, "arrows") != ",,KeyD,":
            raise Failure(f"the page stores {driver.execute_script(stored, 'arrows')!r}")
        driver.find_element(By.ID, "steer-done").click()
        frames_advance(driver)
        tap(driver, "d")
        shows(driver, ref("moved"), START_TILE, "the bee's start tile after D")
        driver.execute_script("localStorage.clear()")
    cases.append(("the steering card holds the game; a key chosen there moves the bee as its "
                  "arrow does",
                  steering_key))
    return cases


def gamepad(driver, port, ref, hold):
    """A gamepad of the standard mapping plays as the desktop's: A starts, the stick steers, B
    is Escape."""
    def press(buttons, axes=(0, 0)):
        driver.execute_script("window.padState = {buttons: arguments[0], axes: arguments[1]}",
                              buttons, list(axes))

    def body():
        emulate(driver, 1100, 900, False)
        script = driver.execute_cdp_cmd("Page.addScriptToEvaluateOnNewDocument",
                                        {"source": GAMEPAD})
        try:
            open_page(driver, port)
            shows(driver, ref(1), INSTRUCTIONS, "the instructions")
            press([0])
            frames_advance(driver, 3)
            press([])
            shows(driver, ref(3), MAZE_ROWS, "the maze after A")
            press([], (1, 0))
            shows(driver, hold(200), TOP_CORRIDOR, "the corridor after the stick was held right")
            press([])
            press([1])
            frames_advance(driver, 3)
            press([])
            shows(driver, ref(8), CREDITS, "the credits after B")
        finally:
            driver.execute_cdp_cmd("Page.removeScriptToEvaluateOnNewDocument",
                                   {"identifier": script["identifier"]})
    return [("a gamepad starts, steers and ends the game as the desktop's keys do", body)]


def worker_ready(driver):
    wait_for(lambda: driver.execute_script("""
        navigator.serviceWorker.ready.then(() => { window.workerReady = true; });
        return window.workerReady === true;"""), "no service worker became active")


def offline(driver, web, ref):
    """Once loaded, the page plays with its server gone."""
    def body():
        emulate(driver, 1100, 900, False)
        server = serve.serve(web)
        try:
            open_page(driver, server.server_port)
            worker_ready(driver)  # the first visit's worker serves the visits after
            url = driver.current_url
        finally:
            server.shutdown()
            server.server_close()
        # The cached files answer with a query on the address too.
        for address in (url, url + "?from=home"):
            driver.get("about:blank")
            driver.get(address)
            wait_for(lambda: state(driver)["frames"] > 0, f"{address} shows no frame offline")
            shows(driver, ref(1), INSTRUCTIONS, "the instructions offline")
            if state(driver)["missingFiles"]:
                raise Failure(f"files missing offline: {state(driver)['missingFiles'][:5]}")

    return [("a second load with the server stopped plays, with a query on the address too", body)]


# Each of the page's files marked as another build's, still what it was to the browser.
def marked(name, content):
    if name.endswith(".wasm"):
        payload = b"\x0cvellanor-mark" + b"B" * 8  # a custom section, which nothing reads
        return content + b"\x00" + bytes([len(payload)]) + payload
    if name.endswith(".webmanifest"):
        return content.replace(b"{", b'{"vellanor_build": "B",', 1)
    if name.endswith(".html"):
        return content + b"<!-- build B -->\n"
    if name.endswith(".js"):
        return content + b"// build B\n"
    return content + b"build B"  # past a PNG's end, past the pack's last file


def two_builds(web, work):
    """A page in use keeps its build: build A, a visit, build B on the server, a second visit
    (A's worker serves it, B's waits and the page offers a reload), then a page all B's: a
    third visit once every page of A is closed (the reload, asked while another page of A is
    open, is refused), or the reload the player takes. Before B, a server with B's worker over
    A's files, whose worker caches nothing. Which build each file of a visit came from is told
    by its length in the browser's network log: every file of B is longer."""
    build_a = os.path.join(work, "build-a")
    build_b = os.path.join(work, "build-b")
    sizes = {}

    def make_builds():
        if sizes:
            return
        for folder in (build_a, build_b):
            shutil.copytree(os.path.join(web, "data"), os.path.join(folder, "data"))
            for name in pack_data.PAGE_FILES + ["sw.js", "sw.js.in"]:
                shutil.copy(os.path.join(web, name), folder)
        for name in pack_data.PAGE_FILES:
            path = os.path.join(build_b, name)
            with open(path, "rb") as f:
                content = marked(name, f.read())
            with open(path, "wb") as f:
                f.write(content)
        pack_data.write_worker(build_b)
        for build, folder in (("A", build_a), ("B", build_b)):
            for name in pack_data.PAGE_FILES:
                sizes[build, name] = os.path.getsize(os.path.join(folder, name))

    def build_of(name, length):
        return next((b for b in "AB" if sizes[b, name] == int(length)), length)

    def scenario(profile, half_way, after_second):
        make_builds()
        driver = start_browser(os.path.join(work, profile), network_log=True)
        server = serve.serve(build_a)
        port = server.server_port
        address = f"http://127.0.0.1:{port}/"

        def visit(what):
            """Opens the page afresh, then what(): a page that was not there."""
            driver.get("about:blank")
            driver.get_log("performance")  # what came before
            open_address(driver, address)
            return what()

        def worklet_build():
            # The worklet's fetch is not in the log: what the page gets for it now stands in.
            driver.execute_script("""window.workletLength = null;
                fetch('audio_worklet.js').then((r) => r.arrayBuffer())
                    .then((b) => { window.workletLength = b.byteLength; });""")
            return build_of("audio_worklet.js", wait_for(
                lambda: driver.execute_script("return window.workletLength"),
                "no audio worklet fetched"))

        def loaded():
            """{file: build} of what the page loaded, its sound started."""
            tap(driver, Keys.SPACE)  # the sound's worklet is fetched now
            wait_for(lambda: state(driver)["audioPath"] == "worklet", "no audio worklet")
            builds = {}
            for entry in driver.get_log("performance"):
                message = json.loads(entry["message"])["message"]
                if message["method"] != "Network.responseReceived":
                    continue
                response = message["params"]["response"]
                if not response["url"].startswith(address) or response["status"] != 200:
                    continue
                name = response["url"][len(address):].split("?")[0] or "index.html"
                length = {k.lower(): v for k, v in response["headers"].items()}.get(
                    "content-length")
                if name in pack_data.PAGE_FILES and length is not None:
                    builds[name] = build_of(name, length)
            for name in ("index.html", "page.js", "vellanor.wasm", "data.pack"):
                if name not in builds:
                    raise Failure(f"the visit loaded no {name}: {builds}")
            builds["audio_worklet.js"] = worklet_build()
            return builds

        def offered():
            return driver.find_element(By.ID, "update").is_displayed()

        try:
            visit(lambda: worker_ready(driver))
            if half_way:
                # A server half way from A to B (B's worker, A's files): B's worker keeps nothing.
                server.shutdown()
                server.server_close()
                with open(os.path.join(build_b, "sw.js"), "rb") as f:
                    server = serve.serve(build_a, port=port, replaced={"sw.js": f.read()})
                got = visit(lambda: new_worker_state(driver))
                if got != "redundant":
                    raise Failure(f"a worker of build B over build A's files was {got}")
            server.shutdown()
            server.server_close()
            server = serve.serve(build_b, port=port)

            def second():
                # B's worker installed: waiting with a reload offered, or (the fault) in charge.
                driver.execute_script("""
                    window.controllerChanged = false;
                    navigator.serviceWorker.addEventListener('controllerchange',
                        () => { window.controllerChanged = true; });""")
                wait_for(lambda: offered() or driver.execute_script(
                    "return window.controllerChanged"), "the new build's worker never installed")
                return loaded()
            builds = visit(second)
            if set(builds.values()) != {"A"}:
                raise Failure(f"the second visit mixed the builds: {builds}")
            builds = after_second(driver, visit, loaded, worklet_build)
            if set(builds.values()) != {"B"}:
                raise Failure(f"the page after is not all the new build's: {builds}")
            driver.execute_script("caches.keys().then((n) => { window.names = n; })")
            names = wait_for(lambda: driver.execute_script("return window.names"), "no caches")
            if len(names) != 1:
                raise Failure(f"the caches after: {names}")
        finally:
            driver.quit()
            server.shutdown()
            server.server_close()

    def reload(driver):
        driver.execute_script("window.notReloaded = true")
        driver.find_element(By.ID, "update-reload").click()

    def closed_first(driver, visit, loaded, worklet_build):
        game, address = driver.current_window_handle, driver.current_url
        driver.switch_to.new_window("tab")
        open_address(driver, address)  # a second page of the old build
        other = driver.current_window_handle
        driver.switch_to.window(game)
        reload(driver)
        wait_for(lambda: "close its other pages" in driver.find_element(By.ID, "update").text,
                 "the reload was not refused with another page of the old build open")
        if not driver.execute_script("return window.notReloaded === true") or \
                worklet_build() != "A":
            raise Failure("the page left its build while another page of it was open")
        driver.switch_to.window(other)
        driver.close()
        driver.switch_to.window(game)
        return visit(loaded)

    def took_the_reload(driver, visit, loaded, worklet_build):
        driver.get_log("performance")  # what came before
        reload(driver)
        wait_for(lambda: driver.execute_script("return window.notReloaded === undefined") and
                 state(driver)["frames"] > 0, "the page did not reload")
        return loaded()
    return [("a page in use keeps its build: a new build serves only the pages after all of "
             "the old build's are closed", lambda: scenario("builds-closed", True, closed_first)),
            ("a page in use keeps its build: the new build comes with the reload the player "
             "takes", lambda: scenario("builds-reload", False, took_the_reload))]


def new_worker_state(driver):
    """Asks for the worker of the server's build: how its install ended (installed, redundant)."""
    driver.execute_script("""
        window.installed = null;
        navigator.serviceWorker.getRegistration().then((r) => r.update())
            .then((r) => {
                const worker = r.installing || r.waiting;
                if (!worker) {
                    window.installed = 'never asked for';
                    return;
                }
                const settled = () => {
                    if (['installed', 'redundant'].includes(worker.state))
                        window.installed = worker.state;
                };
                worker.addEventListener('statechange', settled);
                settled();
            });""")
    return wait_for(lambda: driver.execute_script("return window.installed"),
                    "the new worker neither installed nor failed")


def list_loading(driver, web, ref):
    """The data from its list when there is no pack: names trimmed, any line ending; a bad
    name, a stalled file and thousands of bogus names each cost only their own files."""
    with open(os.path.join(web, "data", "files.txt")) as f:
        real = f.read().split()
    bogus = [f"bogus{i}.bmp" for i in range(3000)]
    table = [  # name, list text, stalled files, missing files wanted
        ("CRLF endings and padded names", "".join(f"  {n} \r\n" for n in real), (), []),
        ("names that cannot be files", "\n".join([".", "../CMakeCache.txt"] + real), (),
         [".", "../CMakeCache.txt"]),
        ("3,000 bogus names before the real ones", "\n".join(bogus + real), (), bogus),
        ("a file that never arrives", "\n".join(real), ("flower.bmp",), ["flower.bmp"]),
    ]
    cases = []

    def run(text, stalled, wanted):
        def body():
            server = serve.serve(web, missing=["data.pack"], stalled=stalled,
                                 replaced={"files.txt": text.encode()})
            try:
                open_page(driver, server.server_port)
                got = state(driver)["missingFiles"]
                if sorted(got) != sorted(wanted):
                    raise Failure(f"{len(got)} missing ({got[:3]}), wanted {len(wanted)} "
                                  f"({wanted[:3]})")
                if not stalled:
                    shows(driver, ref(1), INSTRUCTIONS, "the instructions")
            finally:
                server.shutdown()
                server.server_close()
        return body
    for name, text, stalled, wanted in table:
        cases.append((f"loading from the list: {name}", run(text, stalled, wanted)))
    return cases


def empty_pack(driver, web):
    """A pack that names no file is damaged, and one of the earlier version (its files as they
    are, with no filter) is not read: the page loads the list instead, and says which file the
    server does not have."""
    data = os.path.join(web, "data")
    names = pack_data.data_names(data)
    blobs = []
    for name in names:
        with open(os.path.join(data, name), "rb") as f:
            blobs.append(f.read())
    old = ("vellanor-pack 1\n" + "".join(f"{len(b)} {n}\n" for n, b in zip(names, blobs)) +
           "\n").encode() + b"".join(blobs)
    table = [("an empty pack is refused", (pack_data.PACK_HEADER + "\n\n").encode()),
             ("a pack of the earlier version is refused", old)]

    def run(pack):
        def body():
            server = serve.serve(web, missing=MISSING, replaced={"data.pack": pack})
            try:
                open_page(driver, server.server_port)
                got = state(driver)["missingFiles"]
                if got != MISSING:
                    raise Failure(f"missing files {got}, wanted {MISSING}")
            finally:
                server.shutdown()
                server.server_close()
        return body
    return [(f"{name}: the list loads and names the missing file", run(pack))
            for name, pack in table]


# Every file in the game's /data, as base64.
DATA_FILES = """
    const FS = Module.FS;
    const out = {};
    for (const name of FS.readdir('/data')) {
        if (name === '.' || name === '..') continue;
        const bytes = FS.readFile('/data/' + name);
        let text = '';
        for (let i = 0; i < bytes.length; i += 0x8000) {
            text += String.fromCharCode.apply(null, bytes.subarray(i, i + 0x8000));
        }
        out[name] = btoa(text);
    }
    return out;
"""

DOWNLOAD_BOUND_KIB = 350


def pack_contents(driver, port, web):
    """The game's file system holds each file of the data folder byte for byte from the pack
    (its sounds stored filtered), and nothing else; the page's download, every file it fetches
    gzipped as the benchmark counts it, is within its bound."""
    def same_files():
        open_page(driver, port)
        if state(driver)["missingFiles"]:
            raise Failure(f"missing files {state(driver)['missingFiles']}")
        got = driver.execute_script(DATA_FILES)
        data = os.path.join(web, "data")
        names = pack_data.data_names(data)
        if sorted(got) != names:
            raise Failure(f"/data holds {sorted(set(got) ^ set(names))} against the data folder")
        for name in names:
            with open(os.path.join(data, name), "rb") as f:
                if base64.b64decode(got[name]) != f.read():
                    raise Failure(f"/data/{name} differs from the data folder's")

    def download():
        sys.path.insert(0, os.path.join(HERE, "..", "..", "..", "bench"))
        import web_bench
        _, packed = web_bench.sizes(web)
        if packed > DOWNLOAD_BOUND_KIB * 1024:
            raise Failure(f"the page's download is {packed / 1024:.1f} KiB gzipped, "
                          f"past {DOWNLOAD_BOUND_KIB} KiB")
    return [("the game's data folder from the pack is the data folder byte for byte", same_files),
            (f"the page's download is at most {DOWNLOAD_BOUND_KIB} KiB gzipped", download)]


def bad_data(driver, port, ref):
    """A missing and two damaged files: their slots stay empty, as on the desktop."""
    def body():
        open_page(driver, port)
        got = state(driver)["missingFiles"]
        if got != MISSING:
            raise Failure(f"missing files {got}, wanted {MISSING}")
        shows(driver, ref(1), INSTRUCTIONS, "the instructions with bad data")
        tap(driver, Keys.SPACE)
        shows(driver, ref(3), MAZE_ROWS, "the maze with bad data")
        frames_advance(driver)
    return [("a missing and damaged data files leave their slots empty; the page runs on",
             body)]


def no_audio(driver, port, ref):
    """A browser without Web Audio: the game plays on, and one line in the page says so."""
    def body():
        hidden = driver.execute_cdp_cmd("Page.addScriptToEvaluateOnNewDocument", {
            "source": "delete window.AudioContext; delete window.webkitAudioContext;"})
        try:
            open_page(driver, port)
            tap(driver, Keys.SPACE)  # the first key starts the sound
            said = wait_for(lambda: state(driver)["audioFailed"], "nothing says there is no sound")
            want = "No sound device (this browser has no Web Audio): the game plays without sound"
            now = state(driver)
            if said != want or now["status"] != want:
                raise Failure(f"said '{said}', the page shows '{now['status']}'")
            if now["messages"]:
                raise Failure(f"a message box: {now['messages']}")
            shows(driver, ref(3), MAZE_ROWS, "the maze without sound")
            frames_advance(driver)
        finally:
            driver.execute_cdp_cmd("Page.removeScriptToEvaluateOnNewDocument",
                                   {"identifier": hidden["identifier"]})
    return [("without Web Audio the game plays on and the page says so in one line", body)]


# --- recorded games: the browser's storage, the table, the tools' verdicts, links, playback ---
def settled(driver):
    """The page's state, or None while a page is loading in its place."""
    try:
        return state(driver)
    except WebDriverException:
        return None


def when(driver, test):
    """The page's state once `test` holds for it (a condition for wait_for)."""
    now = settled(driver)
    return now if now and test(now) else None


def header_value(text, name):
    for line in text.splitlines():
        if line.startswith(f"# {name} "):
            return line.split()[2]
    raise Failure(f"the recording has no {name} line")


def space_moved(text):
    """The recording with its line that presses Space (the game's start) one frame later."""
    lines = text.splitlines(keepends=True)
    script = [i for i, line in enumerate(lines) if line.strip() and not line.startswith("#")]
    for at, after in zip(script, script[1:]):
        frame, keys = lines[at].split(" ", 1)
        if "57" in keys.split() and int(lines[after].split()[0]) > int(frame) + 1:
            lines[at] = f"{int(frame) + 1} {keys}"
            return "".join(lines)
    raise Failure("the recording has no Space line that can move by a frame")


def base64url(data):
    return base64.urlsafe_b64encode(data).decode().rstrip("=")


def recordings(driver, args, ref, work, servers):
    """A game played in the page: recorded into the browser's storage and kept over a reload,
    the header's best; its recording verified by the native and the Node tools (and refused
    changed); Tab's table; the table's, a file's and a link's playback; links and files that
    hold no recording."""
    server = serve.serve(args.web)  # an origin of its own: its storage starts empty
    servers.append(server)
    address = f"http://127.0.0.1:{server.server_port}/"
    made = {}
    page_replay = os.path.join(args.web, "recordings-made", "page.replay")
    native_tool = os.path.join(args.build, "tools", "replay", "vellanor-replay")
    node_tool = os.path.join(args.web, "tools", "replay", "vellanor-replay.js")
    data = os.path.join(args.build, "data")

    def verify(tool, path):
        run = subprocess.run(tool + ["--data", data, "--verify", path], capture_output=True,
                             text=True, timeout=BOUND_S)
        return run.returncode, (run.stdout + run.stderr)[-400:]

    def node():
        return [find_tool("VELLANOR_NODE", ["node", "nodejs"]), node_tool]

    def recorded():
        open_address(driver, address)
        ActionChains(driver).key_down(Keys.SPACE).perform()  # held a few frames: a line to move
        try:
            frames_advance(driver, 4)
        finally:
            ActionChains(driver).key_up(Keys.SPACE).perform()
        frames_advance(driver, 2)
        start = state(driver)["frames"]
        ActionChains(driver).key_down(Keys.ARROW_RIGHT).perform()
        try:
            wait_for(lambda: state(driver)["frames"] >= start + 150, "the game stopped")
        finally:
            ActionChains(driver).key_up(Keys.ARROW_RIGHT).perform()
        tap(driver, Keys.ESCAPE)
        wait_for(lambda: state(driver)["exitCode"] == 0, "the game did not end with exit code 0")
        now = wait_for(lambda: when(driver, lambda s: s["lastGame"] and s["storage"]["syncs"] > 0
                                    and not s["storage"]["busy"]), "the game was not stored")
        if now["storage"]["failed"] or not now["storage"]["loaded"]:
            raise Failure(f"the storage: {now['storage']}")
        name = now["lastGame"]
        text = driver.execute_script("return VellanorPage.storedRecording(arguments[0])", name)
        if not text or not text.startswith("# vellanor-recording 1\n"):
            raise Failure(f"{name} is not a recording: {str(text)[:80]!r}")
        score = header_value(text, "score")
        if header_value(text, "peer") != "web" or int(score) <= 0:
            raise Failure(f"the recording says peer {header_value(text, 'peer')}, score {score}")
        if now["best"] != f"Best {score}" or not now["title"].endswith(f"best {score}"):
            raise Failure(f"the header says {now['best']!r}, the title {now['title']!r}")
        open_address(driver, address)
        again = state(driver)
        if [game["recording"] for game in again["games"]] != [name] or again["best"] != now["best"]:
            raise Failure(f"after a reload: the table {again['games']}, "
                          f"the header {again['best']!r}")
        if driver.execute_script("return VellanorPage.storedRecording(arguments[0])", name) != text:
            raise Failure("after a reload the recording is not the same")
        os.makedirs(os.path.dirname(page_replay), exist_ok=True)
        with open(page_replay, "w") as f:
            f.write(text)
        made.update(name=name, text=text, score=score)

    def verified():
        if not made:
            raise Failure("no recording was made in the page")
        for side, tool in (("native", [native_tool]), ("Node", node())):
            code, said = verify(tool, page_replay)
            if code != 0 or "\nverified" not in "\n" + said:
                raise Failure(f"the {side} tool: exit {code}: {said}")
        text, score = made["text"], made["score"]
        changed = [("Space moved by a frame", space_moved(text)),
                   ("the score changed", text.replace(f"\n# score {score}\n",
                                                      f"\n# score {int(score) + 1}\n", 1))]
        for what, body in changed:
            path = os.path.join(work, "changed.replay")
            with open(path, "w") as f:
                f.write(body)
            code, said = verify([native_tool], path)
            if code != 1 or "not verified" not in said:
                raise Failure(f"with {what}: exit {code}: {said}")

    def sdl_recording():
        path = os.path.join(args.build, "recordings-made", "sdl.replay")
        if not os.path.exists(path):
            raise Skipped(f"no {path} (the SDL recording test leaves it)")
        code, said = verify(node(), path)
        if code != 0:
            raise Failure(f"exit {code}: {said}")

    def table_key():
        open_address(driver, address)
        shows(driver, ref(1), INSTRUCTIONS, "the instructions")
        expected = bmp_region(ref(1), INSTRUCTIONS)
        tap(driver, Keys.TAB)
        wait_for(lambda: differing_pixels(canvas_region(driver, INSTRUCTIONS), expected) > 500,
                 "Tab shows no table over the picture")
        tap(driver, Keys.TAB)
        shows(driver, ref(1), INSTRUCTIONS, "the instructions after Tab again")

    def games_button(label):
        driver.find_element(By.ID, "games").click()
        for button in driver.find_elements(By.CSS_SELECTOR, "#games-list button"):
            if button.text == label:
                return button
        raise Failure(f"the table has no {label} button")

    def link_plays():
        if not made:
            raise Failure("no recording was made in the page")
        open_address(driver, address)
        games_button("Link").click()
        link = wait_for(lambda: driver.find_element(By.ID, "games-link").get_attribute("value"),
                        "no link shown")
        payload = link[len(address + "#play="):]
        if not link.startswith(address + "#play=") or not re.fullmatch(r"[A-Za-z0-9_-]+", payload):
            raise Failure(f"the link {link[:80]}")
        inflated = zlib.decompress(base64.urlsafe_b64decode(payload + "=" * (-len(payload) % 4)))
        if inflated.decode() != made["text"]:
            raise Failure("the link does not hold the recording deflated in base64url")
        driver.get("about:blank")
        driver.get(link)
        wait_for(lambda: when(driver, lambda s: s["playing"] and s["frames"] > 0),
                 "the link does not play")
        frames_advance(driver, 30)  # no key is sent
        line = driver.find_element(By.ID, "playing")
        if not line.is_displayed() or not line.text.startswith("Playing"):
            raise Failure(f"the header says {line.text!r}")
        end = wait_for(lambda: when(driver, lambda s: s["exitCode"] is not None),
                       "the playback did not end")
        frames = int(header_value(made["text"], "frames"))
        if end["exitCode"] != 0 or end["frames"] + end["skipped"] != frames:
            raise Failure(f"exit {end['exitCode']} after {end['frames']} + {end['skipped']} "
                          f"frames, the recording's {frames}")
        if [game["recording"] for game in end["games"]] != [made["name"]]:
            raise Failure(f"the playback changed the table: {end['games']}")

    def table_and_file_play():
        if not made:
            raise Failure("no recording was made in the page")
        open_address(driver, address)
        games_button("Play").click()
        wait_for(lambda: when(driver, lambda s: s["playing"] == made["name"] and s["frames"] > 0),
                 "the table's game does not play")
        frames_advance(driver)
        tap(driver, Keys.ESCAPE)
        wait_for(lambda: when(driver, lambda s: s["exitCode"] == 0), "Escape did not leave it")
        driver.find_element(By.ID, "games").click()
        driver.find_element(By.ID, "games-file").send_keys(os.path.abspath(page_replay))
        wait_for(lambda: when(driver, lambda s: s["playing"] == "page.replay" and
                              s["frames"] > 0), "the file picked does not play")
        frames_advance(driver)
        # F: the rest at four times the speed, one frame in four shown.
        tap(driver, "f")
        end = wait_for(lambda: when(driver, lambda s: s["exitCode"] is not None),
                       "the playback did not end")
        frames = int(header_value(made["text"], "frames"))
        shown = end["frames"] + end["skipped"]
        if end["exitCode"] != 0 or not 0 < shown < frames * 0.6:
            raise Failure(f"after F {shown} of the recording's {frames} frames were shown")

    def refused():
        text = (made.get("text") or "# vellanor-recording 1\n").encode()
        damaged = "The link is damaged: it holds no recording that can be read"
        table = [
            ("not base64url", "#play=not*base64", damaged),
            ("not deflated", "#play=" + base64url(b"plain text, not deflated"), damaged),
            ("cut short", "#play=" + base64url(zlib.compress(text)[:-12]), damaged),
            ("past 4 MiB", "#play=" + base64url(zlib.compress(b"\0" * (4 * 1024 * 1024 + 1))),
             "The link holds more than 4 MiB, so not a recording"),
            ("not a recording", "#play=" + base64url(zlib.compress(b"GIF89a, a picture\n")),
             "The link's recording: not a Vellanor recording"),
        ]

        def nothing_played(what, line):
            now = wait_for(lambda: when(driver, lambda s: s["playFailed"]), f"{what}: no line")
            if now["playFailed"] != line or now["status"] != line:
                raise Failure(f"{what}: said {now['playFailed']!r}, shows {now['status']!r}")
            if now["frames"] or now["playing"]:
                raise Failure(f"{what}: {now['frames']} frames played")
            if not driver.find_element(By.ID, "endcard").is_displayed():
                raise Failure(f"{what}: no end card")
        for what, fragment, line in table:
            driver.get("about:blank")
            driver.get(address + fragment)
            nothing_played(f"a link {what}", line)
        open_address(driver, address)
        driver.execute_script("""
            const files = new DataTransfer();
            files.items.add(new File(['just some notes\\n'], 'notes.txt', {type: 'text/plain'}));
            document.dispatchEvent(new DragEvent('drop', {dataTransfer: files, bubbles: true,
                                                          cancelable: true}));""")
        nothing_played("a dropped file", "notes.txt: not a Vellanor recording")
        driver.execute_script("""
            sessionStorage.setItem('vellanor.play', JSON.stringify(
                {name: 'long.replay', payload: 'A'.repeat(2 * 1024 * 1024 + 4)}));
            location.reload();""")
        nothing_played("a file over the link's bound",
                       "long.replay is too long to hold a recording (over 2 MiB of text)")

    return [("a game played in the page is recorded into the browser's storage, kept over a "
             "reload, its score the header's best", recorded),
            ("the page's recording verifies with the native and the Node tools; Space moved by a "
             "frame or the score changed does not", verified),
            ("the SDL game's recording verifies with the Node tool", sdl_recording),
            ("Tab shows the table over the picture and hides it again", table_key),
            ("the table's link holds the recording deflated in base64url, and opened plays it "
             "to its end with no key sent", link_plays),
            ("a game of the table plays with one click, Escape leaves it, a file picked plays, "
             "F runs it at four times the speed",
             table_and_file_play),
            ("links that hold no recording and a dropped file that is none each say so in one "
             "line and play nothing", refused)]


def storage_faults(driver, web, servers):
    """A browser without IndexedDB and a full storage: one line each, the game plays on."""
    table = [
        ("without IndexedDB",
         "Object.defineProperty(window, 'indexedDB', {get() { return undefined; }});",
         "The browser's storage cannot be used (this browser gives the page no IndexedDB): "
         "games are not kept"),
        ("full", "IDBObjectStore.prototype.put = function () {"
         " throw new DOMException('the disk is full', 'QuotaExceededError'); };",
         "The browser's storage is full or failed (QuotaExceededError: the disk is full): "
         "games are not kept"),
    ]

    def case(source, line):
        def body():
            server = serve.serve(web)
            servers.append(server)
            hidden = driver.execute_cdp_cmd("Page.addScriptToEvaluateOnNewDocument",
                                            {"source": source})
            try:
                open_page(driver, server.server_port)
                tap(driver, Keys.SPACE)
                frames_advance(driver)
                tap(driver, Keys.ESCAPE)
                said = wait_for(lambda: state(driver)["storage"]["failed"],
                                "nothing says the storage failed")
                wait_for(lambda: state(driver)["exitCode"] is not None, "the game did not end")
                now = state(driver)
                if said != line or now["status"] != line or now["messages"]:
                    raise Failure(f"said {said!r}, shows {now['status']!r}, boxes {now['messages']}")
                if now["exitCode"] != 0 or not now["lastGame"]:
                    raise Failure(f"exit {now['exitCode']}, the game kept for the visit: "
                                  f"{now['lastGame']!r}")
            finally:
                driver.execute_cdp_cmd("Page.removeScriptToEvaluateOnNewDocument",
                                       {"identifier": hidden["identifier"]})
        return body
    return [(f"a browser's storage {what}: one line says so, the game plays to its end",
             case(source, line)) for what, source, line in table]


CANCELLED = ["colour -1", "font 0 - 0", "open ''", "save ''", "folder ''", "printer 0", "done"]


def requesters(driver, web, work):
    """The requesters' probe: under Node.js (no page) every one answers cancelled; in the page
    each shows its dialog and answers as on the desktop, or cancelled when cancelled."""
    probe = os.path.join(web, "platform", "web")

    def node():
        run = subprocess.run([find_tool("VELLANOR_NODE", ["node", "nodejs"]),
                              os.path.join(probe, "vellanor-web-requesters.js")],
                             capture_output=True, text=True, timeout=BOUND_S)
        if run.returncode != 0 or run.stdout.splitlines() != CANCELLED:
            raise Failure(f"exit code {run.returncode}: {run.stdout + run.stderr}"[:400])

    def in_page(answer, wanted):
        def body():
            replaced = {}
            for suffix in ("js", "wasm"):
                with open(os.path.join(probe, f"vellanor-web-requesters-page.{suffix}"), "rb") as f:
                    replaced[f"vellanor-web-requesters-page.{suffix}"] = f.read()
            # The probe stands for the game: its code is what the page compiles from the start.
            replaced["vellanor.js"] = replaced["vellanor-web-requesters-page.js"]
            replaced["vellanor.wasm"] = replaced["vellanor-web-requesters-page.wasm"]
            server = serve.serve(web, replaced=replaced)
            downloads = os.path.join(work, "downloads-" + str(len(os.listdir(work))))
            os.makedirs(downloads)
            driver.execute_cdp_cmd("Browser.setDownloadBehavior",
                                   {"behavior": "allow", "downloadPath": downloads})
            try:
                driver.get(f"http://127.0.0.1:{server.server_port}/")
                for shown, step in enumerate(answer, 1):
                    wait_for(lambda: state(driver)["dialogsShown"] == shown and
                             driver.find_element(By.ID, "request").is_displayed(),
                             f"no dialog for {step.__name__}")
                    step()
                wait_for(lambda: "done" in state(driver)["output"], "the probe did not end")
                got = state(driver)["output"]
                if got[-len(wanted):] != wanted:
                    raise Failure(f"answers {got}, wanted {wanted}")
                if any(line.startswith("save '/") for line in wanted):
                    saved = os.path.join(downloads, "my-scores.txt")
                    wait_for(lambda: os.path.exists(saved) and open(saved).read() ==
                             "written by the game\n", "the saved file was not downloaded")
            finally:
                server.shutdown()
                server.server_close()
        return body

    def set_value(field_id, value):
        driver.execute_script("""
            const field = document.getElementById(arguments[0]);
            if (field.type === 'checkbox') field.checked = arguments[1]; else field.value = arguments[1];
            field.dispatchEvent(new Event('input'));""", field_id, value)

    def ok():
        driver.find_element(By.ID, "request-ok").click()

    def colour():
        set_value("request-colour", "#336699")
        ok()

    def font():
        set_value("request-face", "Verdana")
        set_value("request-size", "14")
        set_value("request-bold", True)
        ok()

    level = os.path.join(work, "level.txt")
    with open(level, "w") as f:
        f.write("a level of mine\n")

    def open_file():
        driver.find_element(By.ID, "request-file").send_keys(level)
        ok()

    def save_file():
        set_value("request-name", "my-scores.txt")
        ok()

    def cancel():
        driver.find_element(By.ID, "request-cancel").click()
    chosen = ["colour 10053171", "font 1 Verdana 14", "open '/opened/level.txt'",
              "opened a level of mine", "save '/saved/my-scores.txt'", "folder ''", "printer 0",
              "done"]
    return [("without a page every requester answers cancelled", node),
            ("in the page colour, font, open and save answer as on the desktop",
             in_page([colour, font, open_file, save_file], chosen)),
            ("in the page a cancelled dialog answers cancelled",
             in_page([cancel] * 4, CANCELLED))]


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--build", required=True, help="the native build (the replay tool)")
    parser.add_argument("--web", required=True, help="the web build (index.html, data)")
    parser.add_argument("--only", help="runs only the cases whose names this pattern finds")
    args = parser.parse_args()
    tool = os.path.join(args.build, "tools", "replay", "vellanor-replay")
    data = os.path.join(args.web, "data")
    for path in (tool, os.path.join(args.web, "index.html"), os.path.join(data, "files.txt")):
        if not os.path.exists(path):
            print(f"FAIL: {path} is missing: build first (make web)")
            return 1

    work = tempfile.mkdtemp(prefix="vellanor-web-")
    servers = []
    printed = []  # serve.py started as `make serve-web` does
    driver = None
    cases = Cases(args.only)
    try:
        refs = os.path.join(work, "ref")
        ref_main = replay(tool, data, "0 -\n1 space\n2 -\n3 escape\n", 8, refs, "1,3,8")
        moved = replay(tool, data, "0 -\n1 space\n2 -\n3 right\n4 -\n", 60,
                       os.path.join(work, "moved"), "60")

        def ref(n):
            return moved(60) if n == "moved" else ref_main(n)
        hold = replay(tool, data, "0 -\n1 space\n2 -\n3 right\n", 200,
                      os.path.join(work, "hold"), "200")
        damaged_dir = os.path.join(work, "damaged-data")
        damaged_data(data, damaged_dir)
        ref_bad = replay(tool, damaged_dir, "0 -\n1 space\n2 -\n", 3,
                         os.path.join(work, "bad"), "1,3")

        good = serve.serve(args.web)
        bad = serve.serve(args.web, missing=MISSING + ["data.pack"], damaged=DAMAGED)
        servers += [good, bad]
        driver = start_browser(os.path.join(work, "profile"))

        def first_load():
            server, address = serve_web(args.web)
            printed.append(server)
            open_address(driver, address)
        if cases.run("the page loads at the address serve.py prints and presents frames",
                     first_load, always=True):
            for name, body in play_through(driver, ref, hold) + page_mechanics(driver):
                cases.run(name, body)
        for name, body in (pack_contents(driver, good.server_port, args.web) +
                           bad_data(driver, bad.server_port, ref_bad) +
                           no_audio(driver, good.server_port, ref) +
                           requesters(driver, args.web, work)):
            cases.run(name, body)
        later = (host_keys(driver, good.server_port, ref, work) + fill(driver, good.server_port, ref)
                 + touch_play(driver, good.server_port, ref, hold)
                 + gamepad(driver, good.server_port, ref, hold) + list_loading(driver, args.web, ref)
                 + empty_pack(driver, args.web)
                 + offline(driver, args.web, ref) + two_builds(args.web, work)
                 + recordings(driver, args, ref, work, servers)
                 + storage_faults(driver, args.web, servers))
        for name, body in later:
            cases.run(name, body)
    except (Failure, WebDriverException, subprocess.CalledProcessError, OSError) as error:
        cases.failed += 1
        print(f"FAIL: setting up: {error}", flush=True)
    finally:
        if driver:
            driver.quit()
        for process in printed:
            process.kill()
            process.wait()
        for server in servers:
            server.shutdown()
        shutil.rmtree(work, ignore_errors=True)
    print(f"web: {cases.passed} passed, {cases.failed} failed", flush=True)
    return 0 if cases.failed == 0 else 1


if __name__ == "__main__":
    sys.exit(main())
