# The two commands of the Quick start, and the maintainer's extras.
#   make play   build the game alone (in build-play) and play it
#   make test   build normally and with sanitizers, run every test in both builds, every other
#               platform's tests (mk/*.mk add theirs to TEST_TARGETS), then each fuzz harness
#               for 20 seconds
#   make bench  Release build, every benchmark in one table, then frame pacing, start-up, memory
#               and CPU under Xvfb
#   make fuzz   the libFuzzer harnesses, each for FUZZ_SECONDS
JOBS ?= $(shell nproc 2>/dev/null || echo 2)
FUZZ_SECONDS ?= 60
# Package groups of tools/deps/ that make test installs; mk/*.mk add theirs.
TEST_DEPS := play test
# Targets make test runs after the two native builds' tests; mk/*.mk add theirs.
TEST_TARGETS :=

.PHONY: play test bench fuzz deps deps-test build build-asan test-native clean

deps:
	@tools/install-deps.sh play

deps-test:
	@tools/install-deps.sh $(TEST_DEPS)

build: deps-test
	cmake --preset default >/dev/null
	cmake --build --preset default -j $(JOBS)

build-asan: deps-test
	cmake --preset asan >/dev/null
	cmake --build --preset asan -j $(JOBS)

# Only the game and its data, in build-play: the tests' packages are not needed to play.
play: deps
	@cmake --preset play >/dev/null
	@cmake --build --preset play -j $(JOBS) -- --no-print-directory >build-play/build.log 2>&1; \
	    rc=$$?; grep -v '^\[ *[0-9]*%\] Built target' build-play/build.log; exit $$rc
	@echo "Playing build-play/vellanor (build-play/vellanor --help for the options)"
	@cd build-play && ./vellanor

test-native: deps-test build build-asan
	cd build && ctest --output-on-failure -j $(JOBS)
	cd build-asan && ctest --output-on-failure -j $(JOBS)

bench: deps-test
	cmake --preset release >/dev/null
	cmake --build --preset release -j $(JOBS)
	build-release/bench/vellanor_bench
	bench/pacing_xvfb.sh build-release
	bench/display_xvfb.sh build-release

fuzz: deps-test
	cmake --preset fuzz >/dev/null
	cmake --build --preset fuzz -j $(JOBS)
	FUZZ_SECONDS=$(FUZZ_SECONDS) fuzz/run.sh build-fuzz

clean:
	rm -rf build build-asan build-release build-fuzz build-play $(CLEAN_DIRS)

# Each further platform or packaging step brings its targets in a file of its own.
-include mk/*.mk

test: test-native $(TEST_TARGETS)
	$(MAKE) --no-print-directory fuzz FUZZ_SECONDS=20
