# Top-level entry points: `make` builds, `make run` opens the manual, `make test` runs every test.
BUILD ?= build
CMAKE_FLAGS ?=
# WERROR=ON or OFF sets VUEX_WERROR (warnings are errors) in the build folders
# that the target configures; `make test` sets it ON. Unset, a build folder
# keeps what it was configured with.
WERROR ?=
WERROR_FLAG = $(if $(WERROR),-DVUEX_WERROR=$(WERROR))

.PHONY: all build run test check sanitize bench clean deps install uninstall package windows windows-check web \
	web-check

all: build

deps:
	@bash .ci/install-deps

$(BUILD)/build.ninja:
	@bash .ci/install-deps
	cmake -S . -B $(BUILD) -G Ninja $(CMAKE_FLAGS) $(WERROR_FLAG)

build: $(BUILD)/build.ninja
	$(if $(WERROR),cmake -S . -B $(BUILD) $(WERROR_FLAG))
	cmake --build $(BUILD)

run: build
	$(BUILD)/bin/vuexdoc

# The whole test command: the suite, the Windows and web suites, the suite
# again under AddressSanitizer and UndefinedBehaviorSanitizer, and a short run
# of every fuzz target. The Linux, Windows, web and sanitizer builds treat
# warnings as errors.
test: WERROR = ON
test: check
	$(MAKE) windows-check WERROR=ON
	$(MAKE) web-check WERROR=ON
	$(MAKE) sanitize WERROR=ON
	$(MAKE) fuzz-short

# The Linux suite alone: unit tests, the end-to-end tests in tmux and xterm,
# install and package. It leaves out the Windows and web tests (`make windows-check`,
# `make web-check`).
check: build
	cd $(BUILD) && ctest --output-on-failure -j4

sanitize:
	$(MAKE) check BUILD=build-sanitize CMAKE_FLAGS=-DVUEX_SANITIZE=ON

bench: build
	bash bench/run.sh $(BUILD)

clean:
	rm -rf build build-sanitize build-fuzz build-package build-win build-web

# Installing: `make install` puts vuex, vuex-pack, vuexdoc and the manual pages
# under PREFIX (default /usr/local), below DESTDIR when it is given, and the
# web viewer page (share/vuex/vuex.html) when `make web` has built it; the
# installed vuex-pack looks for the viewer under PREFIX. `make uninstall`
# removes what the last install put there.
PREFIX ?= /usr/local
install:
	@bash .ci/install-deps
	cmake -S . -B $(BUILD) -G Ninja -DCMAKE_INSTALL_PREFIX=$(PREFIX) \
	  -DVUEX_WEB_VIEWER=$(abspath $(WEB_BUILD))/bin/vuex.html $(CMAKE_FLAGS)
	cmake --build $(BUILD)
	DESTDIR=$(DESTDIR) cmake --install $(BUILD)

uninstall:
	DESTDIR=$(DESTDIR) cmake --build $(BUILD) --target uninstall

# The Debian package, built for /usr in a build directory of its own.
PACKAGE_BUILD ?= build-package
package:
	@bash .ci/install-deps
	cmake -S . -B $(PACKAGE_BUILD) -G Ninja -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX=/usr $(CMAKE_FLAGS)
	cmake --build $(PACKAGE_BUILD)
	cd $(PACKAGE_BUILD) && cpack -G DEB

# The Windows programs, cross-built with MinGW-w64 into build-win/bin:
# vuex.exe, vuexdoc.exe (bound by the Linux vuex-pack) and vuex-pack.exe.
# `make windows-check` runs their unit and end-to-end tests under wine.
WIN_BUILD ?= build-win
windows: build
	@bash .ci/install-deps
	cmake -S . -B $(WIN_BUILD) -G Ninja -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64.cmake \
	  -DCMAKE_BUILD_TYPE=Release -DVUEX_HOST_PACK=$(abspath $(BUILD))/bin/vuex-pack \
	  -DVUEX_LINUX_BIN=$(abspath $(BUILD))/bin $(WERROR_FLAG)
	cmake --build $(WIN_BUILD)

windows-check: windows
	cd $(WIN_BUILD) && ctest --output-on-failure -j4

# The web page, built with emscripten into build-web/bin: vuex.html (the
# viewer as one self-contained page) and vuexdoc.html (the manual bound into
# it by the Linux vuex-pack). `make web-check` runs the unit tests under node
# and the tests of the pages in headless Chromium.
WEB_BUILD ?= build-web
web: build
	@bash .ci/install-deps
	cmake -S . -B $(WEB_BUILD) -G Ninja -DCMAKE_TOOLCHAIN_FILE=cmake/emscripten.cmake \
	  -DCMAKE_BUILD_TYPE=Release -DVUEX_HOST_PACK=$(abspath $(BUILD))/bin/vuex-pack \
	  -DVUEX_LINUX_BIN=$(abspath $(BUILD))/bin $(WERROR_FLAG)
	cmake --build $(WEB_BUILD)

web-check: web
	cd $(WEB_BUILD) && ctest --output-on-failure -j4

# Fuzzing with clang and libFuzzer in its own build: `make fuzz-short` runs
# every target about 10 s, `make fuzz` 300 s each.
FUZZ_BUILD ?= build-fuzz
.PHONY: fuzz-short fuzz

fuzz-short:
	@bash .ci/install-deps
	CC=clang CXX=clang++ cmake -S . -B $(FUZZ_BUILD) -G Ninja -DVUEX_FUZZ=ON
	cmake --build $(FUZZ_BUILD) --target fuzz_targets
	bash tests/fuzz/run.sh $(FUZZ_BUILD) 10

fuzz:
	@bash .ci/install-deps
	CC=clang CXX=clang++ cmake -S . -B $(FUZZ_BUILD) -G Ninja -DVUEX_FUZZ=ON
	cmake --build $(FUZZ_BUILD) --target fuzz_targets
	bash tests/fuzz/run.sh $(FUZZ_BUILD) 300
