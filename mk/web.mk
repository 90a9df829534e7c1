# The browser build.
#   make web         build-web/: the page, vellanor.js, vellanor.wasm, data.pack, sw.js, and the
#                    replay tool for Node.js (tools/replay/vellanor-replay.js)
#   make serve-web   serves build-web on 127.0.0.1 (WEB_PORT, default 8000) and prints the address
#   make test-web    the replay tool under Node.js against the native one, the server's tests,
#                    then the page in headless Chromium against the replay's frames (in make test)
#   make bench-web   frame rate, load time (against one-file pages), the start cold and warm
#                    (against a reference page, with the page's own work traced) and download
#                    size in headless Chromium
TEST_DEPS += web
TEST_TARGETS += test-web
CLEAN_DIRS += build-web
WEB_PORT ?= 8000
# Debian's Python, which has Selenium (a python3 earlier on PATH may not).
WEB_PYTHON ?= /usr/bin/python3

.PHONY: web serve-web test-web bench-web deps-web

deps-web:
	@tools/install-deps.sh play web

# The data folder is drawn by a native build of the generators the web build makes beside it.
web: deps-web
	$(call preset_build,web)

serve-web: web
	$(WEB_PYTHON) tools/web/serve.py build-web $(WEB_PORT)

test-web: build web
	platform/web/tests/node_replay_matches.sh build-web . build
	$(WEB_PYTHON) platform/web/tests/serve_test.py build-web
	$(WEB_PYTHON) platform/web/tests/web_test.py --build build --web build-web

bench-web: web
	$(WEB_PYTHON) bench/web_bench.py --web build-web
