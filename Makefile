# `make run` builds and starts Quorvel; `make test` builds and runs every test
# tier. Both install what they need first (scripts/setup is idempotent).

JOBS ?= $(shell nproc)

# How long `make fuzz` runs each fuzz target, in seconds (README); make test
# runs each for FUZZ_TEST_SECONDS.
FUZZ_SECONDS ?= 600
FUZZ_TEST_SECONDS ?= 20

.PHONY: all setup build run install package screenshots test test-native test-asan test-windows test-web test-e2e test-fuzz fuzz fuzz-build bench bench-program format clean

all: build

setup:
	@scripts/setup

build: setup
	@cmake --preset release >/dev/null
	@cmake --build --preset release -j $(JOBS)

# Under Wayland the program itself chooses XWayland when it is there.
run: build
	@build/release/src/quorvel

# The program with its application entry, icons and metainfo, under PREFIX
# (DESTDIR stages it elsewhere, as packagers do).
PREFIX ?= /usr/local
install: build
	@cmake --install build/release --prefix "$(PREFIX)"

# A Debian package of the same files: build/release/quorvel_<version>_<arch>.deb.
package: build
	@cd build/release && cpack -G DEB

test: test-native test-asan test-windows test-web test-e2e test-fuzz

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
# The installed program and the package are checked too: both are made here
# (into build/e2e-install and build/release) before the run.
test-e2e: build
	@cmake --build --preset release -j $(JOBS) --target quorvel_automation quorvel_library
	@rm -rf build/e2e-install && cmake --install build/release --prefix "$(CURDIR)/build/e2e-install" >/dev/null
	@cd build/release && cpack -G DEB >/dev/null
	@QUORVEL_BINARY="$(CURDIR)/build/release/src/quorvel_automation" \
		QUORVEL_LIBRARY="$(CURDIR)/build/release/tools/library/quorvel_library" \
		QUORVEL_INSTALLED="$(CURDIR)/build/e2e-install" \
		QUORVEL_DEB="$$(ls "$(CURDIR)"/build/release/quorvel_*.deb)" tests/e2e/run

# The README's screenshots, taken again by the views' end-to-end checks.
SCREENSHOT_VIEWS = home today upcoming all settings
screenshots: setup
	@cmake --preset release >/dev/null
	@cmake --build --preset release -j $(JOBS) --target quorvel_automation quorvel_library
	@QUORVEL_BINARY="$(CURDIR)/build/release/src/quorvel_automation" \
		QUORVEL_LIBRARY="$(CURDIR)/build/release/tools/library/quorvel_library" tests/e2e/run tests/e2e/views.test.mjs
	@mkdir -p docs/screenshots
	@for theme in light dark; do for view in $(SCREENSHOT_VIEWS); do \
		cp "build/screenshots/views/$$theme-1440x1000-$$view.png" "docs/screenshots/$$view-$$theme.png"; done; done

# The fuzz targets (clang 19, libFuzzer, AddressSanitizer and UBSan), all at
# once: briefly in make test, so that a crash on the seed corpus fails it;
# for FUZZ_SECONDS each with make fuzz.
fuzz-build: setup
	@cmake --preset fuzz >/dev/null
	@cmake --build --preset fuzz -j $(JOBS)

test-fuzz: fuzz-build
	@fuzz/run $(FUZZ_TEST_SECONDS)

fuzz: fuzz-build
	@fuzz/run $(FUZZ_SECONDS)

bench: setup
	@cmake --preset release -DQUORVEL_BENCH=ON >/dev/null
	@cmake --build --preset release -j $(JOBS) --target quorvel_bench
	@build/release/bench/quorvel_bench

# The whole program against a bare WebKitGTK window showing the same
# documents: start, memory, the Done click and the main-loop stall probe, at
# 100, 10,000 and 100,000 items (bench/program/program.bench.mjs), under the
# end-to-end tests' private X server and session bus. QUORVEL_BENCH_ROUNDS
# sets the number of interleaved rounds (3).
bench-program: setup
	@cmake --preset release -DQUORVEL_BENCH=ON >/dev/null
	@cmake --build --preset release -j $(JOBS) --target quorvel_automation quorvel_library quorvel_bare_page
	@QUORVEL_BINARY="$(CURDIR)/build/release/src/quorvel_automation" \
		QUORVEL_LIBRARY="$(CURDIR)/build/release/tools/library/quorvel_library" \
		QUORVEL_BARE_PAGE="$(CURDIR)/build/release/bench/quorvel_bare_page" \
		QUORVEL_E2E_ARTIFACTS="$(CURDIR)/build/bench-artifacts" QUORVEL_E2E_TIMEOUT_MS=3600000 \
		tests/e2e/run bench/program/program.bench.mjs

format:
	@clang-format -i $$(git ls-files '*.cpp' '*.h')

clean:
	@rm -rf build
