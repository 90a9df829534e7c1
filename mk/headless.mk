# The build with the headless platform only (preset headless: no SDL peer, no GTK helper):
# the game, the replay tool and every test that needs no real window. make test builds and
# tests it in build-headless, and checks that neither SDL nor GTK came into it.
TEST_TARGETS += test-headless
CLEAN_DIRS += build-headless

.PHONY: test-headless
test-headless: deps-test
	$(call preset_build,headless)
	@if grep -qiE 'sdl2|gtk' build-headless/compile_commands.json; then \
	    echo "test-headless: SDL or GTK is in the headless build's compile commands" >&2; exit 1; fi
	@if ldd build-headless/vellanor build-headless/tools/replay/vellanor-replay | grep -qiE 'sdl|gtk'; then \
	    echo "test-headless: the headless build links SDL or GTK" >&2; exit 1; fi
	ctest --preset headless -j $(JOBS)
