#!/usr/bin/env python3
"""The game as a web page in headless Chromium, compared with the headless replay's frames.

    web_test.py --build build --web build-web

Serves build-web on 127.0.0.1 (a free port), drives Debian's Chromium through its driver, types
keys and reads the canvas. Pictures are compared pixel for pixel with the frames that
vellanor-replay presents for the same assets, in regions that do not depend on timing; every
wait is on a condition, with generous bounds. Prints one line per case and a closing count.
"""
import argparse
import base64
import os
import shutil
import struct
import subprocess
import sys
import tempfile
import time

sys.dont_write_bytecode = True  # no __pycache__ in the source tree
HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "..", "..", "tools", "web"))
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


class Failure(Exception):
    pass


def find_tool(setting, names):
    path = os.environ.get(setting)
    if path:
        return path
    for name in names:
        found = shutil.which(name)
        if found:
            return found
    raise Failure(f"none of {names} is on PATH (or set {setting})")


def start_browser(profile):
    options = webdriver.ChromeOptions()
    options.binary_location = find_tool("VELLANOR_CHROMIUM", ["chromium", "chromium-browser"])
    for flag in FLAGS + ["--user-data-dir=" + profile]:
        options.add_argument(flag)
    if os.geteuid() == 0:
        options.add_argument("--no-sandbox")  # Chromium refuses to run as root with its sandbox
    driver = find_tool("VELLANOR_CHROMEDRIVER", ["chromedriver"])
    return webdriver.Chrome(service=Service(driver), options=options)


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
    driver.get(f"http://127.0.0.1:{port}/index.html")
    wait_for(lambda: state(driver)["frames"] > 0, "the page shows no frame")


def frames_advance(driver, by=10):
    start = state(driver)["frames"]
    wait_for(lambda: state(driver)["frames"] >= start + by, "the page stopped presenting")


class Cases:
    def __init__(self):
        self.passed = 0
        self.failed = 0

    def run(self, name, body):
        try:
            body()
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
    cases.append(("the intro's samples reach Web Audio once a key started it", sound))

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

    def scale():
        table = [  # room width, height, device pixel ratio -> CSS pixels per game pixel
            (640, 480, 1, 1), (1279, 959, 1, 1), (1280, 960, 1, 2), (1920, 1080, 1, 2),
            (1280, 960, 2, 2), (1000, 1000, 1.5, 4 / 3), (3840, 2160, 1, 4),
            (600, 400, 1, 400 / 480), (320, 480, 1, 0.5)]
        for width, height, ratio, wanted in table:
            got = driver.execute_script("return VellanorPage.scaleFor(...arguments, 640, 480)",
                                        width, height, ratio)
            if abs(got - wanted) > 1e-9:
                raise Failure(f"{width} x {height} at {ratio}: scale {got}, wanted {wanted}")
        box = driver.execute_script("""
            const r = document.getElementById('screen').getBoundingClientRect();
            return [r.left, r.top, r.width, r.height, innerWidth, innerHeight,
                    devicePixelRatio, VellanorPage.scaleFor(innerWidth, innerHeight,
                    devicePixelRatio, 640, 480)];""")
        left, top, width, height, room_w, room_h, _, wanted = box
        if abs(width - 640 * wanted) > 0.5 or abs(height - 480 * wanted) > 0.5:
            raise Failure(f"the canvas is {width} x {height}, wanted scale {wanted}")
        if abs(left * 2 + width - room_w) > 1 or abs(top * 2 + height - room_h) > 1:
            raise Failure(f"the canvas at ({left}, {top}) is not centred in {room_w} x {room_h}")
    cases.append(("the picture takes the largest whole multiple that fits, centred", scale))

    def full_screen():
        def page_shows():
            return driver.execute_script("""
                const box = document.getElementById('screen').getBoundingClientRect();
                const scale = VellanorPage.scaleFor(innerWidth, innerHeight, devicePixelRatio,
                                                    640, 480);
                return {full: document.fullscreenElement !== null,
                        fits: Math.abs(box.width - 640 * scale) < 0.5};""")
        driver.find_element(By.ID, "fullscreen").click()
        wait_for(lambda: page_shows() == {"full": True, "fits": True},
                 "the button did not show the picture full screen")
        ActionChains(driver).key_down(Keys.ALT).key_down(Keys.RETURN).key_up(
            Keys.RETURN).key_up(Keys.ALT).perform()
        wait_for(lambda: page_shows() == {"full": False, "fits": True},
                 "Alt+Enter did not leave full screen")
    cases.append(("full screen on the button, back with Alt+Enter", full_screen))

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


def requesters(web):
    """The requesters of the browser host, run under Node.js: each answers cancelled."""
    def body():
        probe = os.path.join(web, "platform", "web", "vellanor-web-requesters.js")
        node = find_tool("VELLANOR_NODE", ["node", "nodejs"])
        run = subprocess.run([node, probe], capture_output=True, text=True, timeout=BOUND_S)
        if run.returncode != 0 or "ok:" not in run.stdout:
            lines = (run.stdout + run.stderr).strip().splitlines()
            raise Failure(f"exit code {run.returncode}: {' / '.join(lines)[:400]}")
    return [("every requester answers cancelled", body)]


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--build", required=True, help="the native build (the replay tool)")
    parser.add_argument("--web", required=True, help="the web build (index.html, data)")
    args = parser.parse_args()
    tool = os.path.join(args.build, "tools", "replay", "vellanor-replay")
    data = os.path.join(args.web, "data")
    for path in (tool, os.path.join(args.web, "index.html"), os.path.join(data, "files.txt")):
        if not os.path.exists(path):
            print(f"FAIL: {path} is missing: build first (make web)")
            return 1

    work = tempfile.mkdtemp(prefix="vellanor-web-")
    servers = []
    driver = None
    cases = Cases()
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
        bad = serve.serve(args.web, missing=MISSING, damaged=DAMAGED)
        servers += [good, bad]
        driver = start_browser(os.path.join(work, "profile"))

        def first_load():
            open_page(driver, good.server_port)
        if cases.run("the page loads and presents frames", first_load):
            for name, body in play_through(driver, ref, hold) + page_mechanics(driver):
                cases.run(name, body)
        for name, body in bad_data(driver, bad.server_port, ref_bad) + requesters(args.web):
            cases.run(name, body)
    except (Failure, WebDriverException, subprocess.CalledProcessError, OSError) as error:
        cases.failed += 1
        print(f"FAIL: setting up: {error}", flush=True)
    finally:
        if driver:
            driver.quit()
        for server in servers:
            server.shutdown()
        shutil.rmtree(work, ignore_errors=True)
    print(f"web: {cases.passed} passed, {cases.failed} failed", flush=True)
    return 0 if cases.failed == 0 else 1


if __name__ == "__main__":
    sys.exit(main())
