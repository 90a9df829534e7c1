# The Windows program: both MinGW-w64 builds, the zips in dist/, and their tests under Wine.
#   make windows        build-windows-x86 and -x64, then dist/vellanor-windows-x86.zip and -x64.zip
#   make test-windows   the unit, replay and Wine tests of both builds (part of make test)
#   make bench-windows  frame rate, CPU, present time, sound latency and the large copy under Wine
TEST_DEPS += windows
TEST_TARGETS += test-windows
CLEAN_DIRS += build-windows-x86 build-windows-x64 dist

WINDOWS_ARCHS := x86 x64

.PHONY: windows windows-build test-windows deps-windows

deps-windows:
	@tools/install-deps.sh windows

windows-build: deps-windows
	@for arch in $(WINDOWS_ARCHS); do $(call preset_build,windows-$$arch) || exit 1; done

windows: windows-build
	@for arch in $(WINDOWS_ARCHS); do \
	    platform/win32/package.sh build-windows-$$arch dist/vellanor-windows-$$arch.zip || exit 1; \
	done

# One Wine prefix and HOME for the run, in a temporary folder removed at the end.
test-windows: windows build
	tools/wine/test-windows.sh $(JOBS)

# Frame rate, CPU, present time and sound latency of the 32-bit program under Wine, on a 24-bit
# and a 16-bit X server; the background copy under Wine beside the native one.
.PHONY: bench-windows
bench-windows: windows-build
	bench/wine_pacing.sh build-windows-x86 24
	bench/wine_pacing.sh build-windows-x86 16
	bench/wine_copy.sh build-windows-x86/wine-copy
