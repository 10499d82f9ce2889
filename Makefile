# Entry points. Everything else lives in scripts/ and CMake. Every target that builds or runs installs what is
# missing first (scripts/install-deps does nothing for what is there), so each works from a fresh clone.
BUILD_DIR ?= build
JOBS ?= $(shell nproc)
CMAKE_FLAGS ?=
PORT ?= 8080

.PHONY: deps configure build release run test lint test-native test-web test-dev-service test-e2e test-desktop bench fuzz \
	dev-service clean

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

# Every test layer (scripts/layers lists them); scripts/test-all installs what is missing itself, as its first timed
# step, and builds the test build.
test:
	bash scripts/test-all

# One layer alone, on the build in $(BUILD_DIR).
LAYER = BUILD_DIR=$(BUILD_DIR) JOBS=$(JOBS) bash scripts/layers run

lint: deps
	$(LAYER) lint

test-native: build
	$(LAYER) native

test-web: deps
	$(LAYER) web

test-dev-service: deps
	$(LAYER) dev-service

test-e2e: build
	$(LAYER) e2e

test-desktop: build
	$(LAYER) desktop

bench: build
	VARNU_BUILD_DIR=$(abspath $(BUILD_DIR)) bash scripts/bench-all

fuzz: deps
	bash scripts/fuzz

# dev-service on 127.0.0.1:$(PORT), serving the built page on the same port.
dev-service: build
	node dev-service/src/main.mjs --host 127.0.0.1 --port $(PORT) --static $(BUILD_DIR)/dist

clean:
	rm -rf $(BUILD_DIR) build-release build-fuzz
