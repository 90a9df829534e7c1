# Installing the game and packaging it for Debian.
#   make install [PREFIX=/usr/local] [DESTDIR=...]   the game, its data, desktop entry, icons,
#                                                   AppStream metadata and manual page (built
#                                                   in INSTALL_BUILD, default build-play)
#   make deb                                        build-deb/package/vellanor_VERSION_ARCH.deb
PREFIX ?= /usr/local
INSTALL_BUILD ?= build-play
TEST_DEPS += deb
CLEAN_DIRS += build-deb

.PHONY: install deb deps-deb

deps-deb:
	@tools/install-deps.sh play deb

# The prefix and the build folder are quoted: either may hold spaces.
install: deps
	@cmake --preset play -B "$(INSTALL_BUILD)" -DCMAKE_INSTALL_PREFIX="$(PREFIX)" >/dev/null
	@cmake --build "$(INSTALL_BUILD)" -j $(JOBS) -- --no-print-directory \
	    >"$(INSTALL_BUILD)/build.log" 2>&1; rc=$$?; \
	    grep -v '^\[ *[0-9]*%\] Built target' "$(INSTALL_BUILD)/build.log"; exit $$rc
	@cmake --install "$(INSTALL_BUILD)" >"$(INSTALL_BUILD)/install.log" || \
	    { cat "$(INSTALL_BUILD)/install.log" >&2; exit 1; }
	@echo "Installed vellanor in $(DESTDIR)$(PREFIX) (the list: $(INSTALL_BUILD)/install.log)"

deb: deps-deb
	@cmake --preset play -B build-deb -DCMAKE_INSTALL_PREFIX=/usr >/dev/null
	@cmake --build build-deb --target vellanor vellanor_assets -j $(JOBS) -- --no-print-directory \
	    >build-deb/build.log 2>&1; rc=$$?; grep -v '^\[ *[0-9]*%\] Built target' build-deb/build.log; \
	    exit $$rc
	@cd build-deb && cpack -G DEB >cpack.log 2>&1 || { cat cpack.log >&2; exit 1; }
	@ls build-deb/package/*.deb
