# Installing the game and packaging it for Debian.
#   make install [PREFIX=/usr/local] [DESTDIR=...]   the game, its data, desktop entry, icons,
#                                                   AppStream metadata and manual page
#   make deb                                        build-deb/package/vellanor_VERSION_ARCH.deb
PREFIX ?= /usr/local
TEST_DEPS += deb
CLEAN_DIRS += build-deb

.PHONY: install deb deps-deb

deps-deb:
	@tools/install-deps.sh play deb

install: deps
	@cmake --preset play -DCMAKE_INSTALL_PREFIX=$(PREFIX) >/dev/null
	@$(call quiet_build,build-play,--preset play)
	@cmake --install build-play >build-play/install.log || { cat build-play/install.log >&2; exit 1; }
	@echo "Installed vellanor in $(DESTDIR)$(PREFIX) (the list: build-play/install.log)"

deb: deps-deb
	@cmake --preset play -B build-deb -DCMAKE_INSTALL_PREFIX=/usr >/dev/null
	@$(call quiet_build,build-deb,build-deb --target vellanor vellanor_assets)
	@cd build-deb && cpack -G DEB >cpack.log 2>&1 || { cat cpack.log >&2; exit 1; }
	@ls build-deb/package/*.deb
