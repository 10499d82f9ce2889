# Entry points. Everything else lives in scripts/ and CMake.
BUILD_DIR ?= build
JOBS ?= $(shell nproc)
CMAKE_FLAGS ?=

.PHONY: deps configure build release run test test-native test-web test-dev-service test-e2e test-desktop bench fuzz clean

deps:
	bash scripts/install-deps

configure:
	cmake -S . -B $(BUILD_DIR) -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVARNU_WEB_MODE=development $(CMAKE_FLAGS)

# The development build: the web app points at dev-service on 127.0.0.1:8080.
build: configure
	cmake --build $(BUILD_DIR) -j $(JOBS)

# A release build takes the service endpoints from the build environment (see README).
release:
	cmake -S . -B build-release -G Ninja -DCMAKE_BUILD_TYPE=Release -DVARNU_WEB_MODE=production
	cmake --build build-release -j $(JOBS)

run: deps build
	bash scripts/run-dev

test: deps
	bash scripts/test-all

test-native: build
	ctest --test-dir $(BUILD_DIR) --output-on-failure -j $(JOBS)

test-web:
	npm test -w web

test-dev-service:
	npm test -w dev-service

test-e2e: build
	npm test -w e2e

test-desktop: build
	node --test --test-concurrency=1 tests/desktop/*.e2e.mjs

bench: deps build
	bash scripts/bench-all

fuzz:
	bash scripts/fuzz

clean:
	rm -rf $(BUILD_DIR) build-release build-fuzz
