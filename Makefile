# Entry points. Everything else lives in scripts/ and CMake. Every target that builds or runs installs what is
# missing first (scripts/install-deps does nothing for what is there), so each works from a fresh clone.
BUILD_DIR ?= build
JOBS ?= $(shell nproc)
CMAKE_FLAGS ?=
PORT ?= 8080

.PHONY: deps configure build release run test test-native test-web test-dev-service test-e2e test-desktop bench fuzz dev-service clean

deps:
	bash scripts/install-deps

configure: deps
	cmake -S . -B $(BUILD_DIR) -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVARNU_WEB_MODE=development $(CMAKE_FLAGS)

# The development build: the web app points at dev-service on 127.0.0.1:8080.
build: configure
	cmake --build $(BUILD_DIR) -j $(JOBS)

# A release build takes the service endpoints from the build environment (see README). What a release is: the web
# app in production mode and the program (no tests, no automation build).
release: deps
	cmake -S . -B build-release -G Ninja -DCMAKE_BUILD_TYPE=Release -DVARNU_WEB_MODE=production $(CMAKE_FLAGS)
	cmake --build build-release -j $(JOBS) --target varnu-desktop

run: build
	bash scripts/run-dev

# scripts/test-all installs what is missing itself, as its first timed step.
test:
	bash scripts/test-all

test-native: build
	ctest --test-dir $(BUILD_DIR) --output-on-failure -j $(JOBS)

test-web: deps
	npm test -w web

test-dev-service: deps
	npm test -w dev-service

test-e2e: build
	VARNU_DIST_DIR=$(abspath $(BUILD_DIR))/dist npm test -w e2e

test-desktop: build
	VARNU_BUILD_DIR=$(abspath $(BUILD_DIR)) node --test --test-concurrency=1 tests/desktop/*.e2e.mjs

bench: build
	VARNU_BUILD_DIR=$(abspath $(BUILD_DIR)) bash scripts/bench-all

fuzz: deps
	bash scripts/fuzz

# dev-service on 127.0.0.1:$(PORT), serving the built page on the same port.
dev-service: build
	node dev-service/src/main.mjs --host 127.0.0.1 --port $(PORT) --static $(BUILD_DIR)/dist

clean:
	rm -rf $(BUILD_DIR) build-release build-fuzz
