# `make run` builds and starts Quorvel; `make test` builds and runs every test
# tier. Both install what they need first (scripts/setup is idempotent).

JOBS ?= $(shell nproc)

.PHONY: all setup build run test test-native test-asan bench format clean

all: build

setup:
	@scripts/setup

build: setup
	@cmake --preset release >/dev/null
	@cmake --build --preset release -j $(JOBS)

run: build
	@build/release/src/quorvel

test: test-native test-asan

test-native: setup
	@cmake --preset release >/dev/null
	@cmake --build --preset release -j $(JOBS)
	@ctest --preset release -j $(JOBS)

test-asan: setup
	@cmake --preset asan >/dev/null
	@cmake --build --preset asan -j $(JOBS)
	@ctest --preset asan -j $(JOBS)

bench: setup
	@cmake --preset release -DQUORVEL_BENCH=ON >/dev/null
	@cmake --build --preset release -j $(JOBS) --target quorvel_bench
	@build/release/bench/quorvel_bench

format:
	@clang-format -i $$(git ls-files '*.cpp' '*.h')

clean:
	@rm -rf build
