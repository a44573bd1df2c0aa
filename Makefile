# `make run` builds and starts Quorvel; `make test` builds and runs every test
# tier. Both install what they need first (scripts/setup is idempotent).

JOBS ?= $(shell nproc)

.PHONY: all setup build run test test-native test-asan test-windows test-web test-e2e bench format clean

all: build

setup:
	@scripts/setup

build: setup
	@cmake --preset release >/dev/null
	@cmake --build --preset release -j $(JOBS)

# X11 unless the user chose a backend: the global shortcut and window
# placement need it (under Wayland it runs through XWayland).
run: build
	@GDK_BACKEND="$${GDK_BACKEND:-x11}" build/release/src/quorvel

test: test-native test-asan test-windows test-web test-e2e

test-native: build
	@ctest --preset release -j $(JOBS)

test-asan: setup
	@cmake --preset asan >/dev/null
	@cmake --build --preset asan -j $(JOBS)
	@ctest --preset asan -j $(JOBS)

# The core and its native tests built for Windows with mingw-w64, run under
# Wine in a private, temporary prefix (tests/windows/run); the Linux build's
# test list is compared with them, so it is built first.
test-windows: build
	@cmake --preset windows >/dev/null
	@cmake --build --preset windows -j $(JOBS)
	@tests/windows/run

test-web: setup
	@npx --no-install eslint web tests/web
	@node --test tests/web/

# The real program, built with WebDriver automation allowed (from the release
# tree's objects), under a private X server and D-Bus session (tests/e2e/run),
# with the tool that makes the realistic library its views are judged on.
test-e2e: setup
	@cmake --preset release >/dev/null
	@cmake --build --preset release -j $(JOBS) --target quorvel_automation quorvel_library
	@QUORVEL_BINARY="$(CURDIR)/build/release/src/quorvel_automation" \
		QUORVEL_LIBRARY="$(CURDIR)/build/release/tools/library/quorvel_library" tests/e2e/run

bench: setup
	@cmake --preset release -DQUORVEL_BENCH=ON >/dev/null
	@cmake --build --preset release -j $(JOBS) --target quorvel_bench
	@build/release/bench/quorvel_bench

format:
	@clang-format -i $$(git ls-files '*.cpp' '*.h')

clean:
	@rm -rf build
