# The outermost build layer: short names for what a player or a developer runs, each installing
# the packages it needs (tools/deps/) before it configures and builds a CMake preset. The
# layers below: mk/*.mk (one file per platform or packaging step), CMakePresets.json (one preset
# per kind of build) and the CMake files (what is built). docs/developing.md says more.
#
# The two commands of the Quick start, and the maintainer's extras.
#   make play   build the game alone (in build-play) and play it
#   make test   build normally and with sanitizers, run every test in both builds, every other
#               platform's tests (mk/*.mk add theirs to TEST_TARGETS), then the fuzz harnesses
#               side by side, each for 20 seconds
#   make bench  Release build, every benchmark in one table, then frame pacing, start-up, memory
#               and CPU under Xvfb
#   make fuzz   the libFuzzer harnesses, each for FUZZ_SECONDS
#   make format-check   every tracked C++ file as clang-format 14 would write it (.ci/run)
JOBS ?= $(shell nproc 2>/dev/null || echo 2)
FUZZ_SECONDS ?= 60
# Package groups of tools/deps/ that make test installs; mk/*.mk add theirs.
TEST_DEPS := play test
# Targets make test runs after the two native builds' tests; mk/*.mk add theirs.
TEST_TARGETS :=

# $(call preset_build,PRESET): configures and builds that CMake preset.
preset_build = cmake --preset $(1) >/dev/null && cmake --build --preset $(1) -j $(JOBS)
# $(call quiet_build,FOLDER,BUILD ARGUMENTS): builds with the log in FOLDER/build.log, showing
# only the lines that are not progress (warnings, errors); fails as the build did.
quiet_build = cmake --build $(2) -j $(JOBS) -- --no-print-directory >$(1)/build.log 2>&1; \
    rc=$$?; grep -v '^\[ *[0-9]*%\] Built target' $(1)/build.log; exit $$rc

.PHONY: play test bench fuzz deps deps-test build build-asan test-native format-check clean

deps:
	@tools/install-deps.sh play

deps-test:
	@tools/install-deps.sh $(TEST_DEPS)

build: deps-test
	$(call preset_build,default)

build-asan: deps-test
	$(call preset_build,asan)

# Only the game and its data, in build-play: the tests' packages are not needed to play.
play: deps
	@cmake --preset play >/dev/null
	@$(call quiet_build,build-play,--preset play)
	@echo "Playing build-play/vellanor (build-play/vellanor --help for the options)"
	@cd build-play && ./vellanor

test-native: deps-test build build-asan
	ctest --preset default -j $(JOBS)
	ctest --preset asan -j $(JOBS)

bench: deps-test
	$(call preset_build,release)
	build-release/bench/vellanor_bench
	bench/pacing_xvfb.sh build-release
	bench/display_xvfb.sh build-release

fuzz: deps-test
	$(call preset_build,fuzz)
	FUZZ_SECONDS=$(FUZZ_SECONDS) FUZZ_JOBS=$(JOBS) fuzz/run.sh build-fuzz

# Debian 12's clang-format, so that every machine agrees on the layout.
CLANG_FORMAT ?= clang-format-14
format-check: deps-test
	git ls-files -z '*.cpp' '*.h' | xargs -0 $(CLANG_FORMAT) --dry-run --Werror

clean:
	rm -rf build build-asan build-release build-fuzz build-play build-host-tools $(CLEAN_DIRS)

# Each further platform or packaging step brings its targets in a file of its own.
-include mk/*.mk

test: test-native $(TEST_TARGETS)
	$(MAKE) --no-print-directory fuzz FUZZ_SECONDS=20
