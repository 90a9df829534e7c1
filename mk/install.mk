# Installing the game and packaging it for Debian.
#   make install [PREFIX=/usr/local] [DESTDIR=...]   the game, its data, desktop entry, icons,
#                                                   AppStream metadata and manual page (built
#                                                   in INSTALL_BUILD, default build-play)
#   make deb [MAINTAINER="Name <address>"]          build-deb/package/vellanor_VERSION_ARCH.deb
#                                                   (built in DEB_BUILD, default build-deb)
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
	@$(call quiet_build,"$(INSTALL_BUILD)","$(INSTALL_BUILD)")
	@cmake --install "$(INSTALL_BUILD)" >"$(INSTALL_BUILD)/install.log" || \
	    { cat "$(INSTALL_BUILD)/install.log" >&2; exit 1; }
	@echo "Installed vellanor in $(DESTDIR)$(PREFIX) (the list: $(INSTALL_BUILD)/install.log)"

# The package's program goes to /usr/games (its section is games), built hardened as Debian
# builds its packages; MAINTAINER="Name <address>" names the package's maintainer.
DEB_BUILD ?= build-deb
DEB_CXX_FLAGS = -U_FORTIFY_SOURCE -D_FORTIFY_SOURCE=2 -fstack-protector-strong
DEB_LINK_FLAGS = -Wl,-z,relro -Wl,-z,now
deb: deps-deb
	@cmake --preset play -B "$(DEB_BUILD)" -DCMAKE_INSTALL_PREFIX=/usr \
	    -DCMAKE_INSTALL_BINDIR=games -DCMAKE_CXX_FLAGS="$(DEB_CXX_FLAGS)" \
	    -DCMAKE_EXE_LINKER_FLAGS="$(DEB_LINK_FLAGS)" \
	    $(if $(MAINTAINER),-DVELLANOR_MAINTAINER="$(MAINTAINER)") >/dev/null
	@$(call quiet_build,"$(DEB_BUILD)","$(DEB_BUILD)" --target vellanor vellanor_assets vellanor_docs)
	@cd "$(DEB_BUILD)" && cpack -G DEB >cpack.log 2>&1 || { cat cpack.log >&2; exit 1; }
	@ls "$(DEB_BUILD)"/package/*.deb
