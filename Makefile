# Top-level entry points: `make` builds, `make run` opens the manual, `make test` runs every test.
BUILD ?= build
CMAKE_FLAGS ?=

.PHONY: all build run test sanitize bench clean deps

all: build

deps:
	@bash .ci/install-deps

$(BUILD)/build.ninja:
	@bash .ci/install-deps
	cmake -S . -B $(BUILD) -G Ninja $(CMAKE_FLAGS)

build: $(BUILD)/build.ninja
	cmake --build $(BUILD)

run: build
	$(BUILD)/bin/vuexdoc

test: build
	cd $(BUILD) && ctest --output-on-failure -j4

sanitize:
	$(MAKE) test BUILD=build-sanitize CMAKE_FLAGS=-DVUEX_SANITIZE=ON

bench: build
	bash bench/run.sh $(BUILD)

clean:
	rm -rf build build-sanitize
