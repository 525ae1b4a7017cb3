# Thin wrapper over CMake: `make run` builds the program and shows the sample
# picture, `make test` builds everything and runs every test.
BUILD ?= build
JOBS ?= $(shell nproc)

ASAN_BUILD ?= build-asan
FUZZ_BUILD ?= build-fuzz
FUZZ_SECONDS ?= 60
CONFIGURE = cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=Release >/dev/null

.PHONY: all deps test-deps configure configure-program build program run test test-isolation test-terminals package package-check bench bench-compare sanitize fuzz hardening clean

# CMake's own progress lines are enough; no "Entering directory" from the makes below.
MAKEFLAGS += --no-print-directory

all: build

# What building and running the program need; test-deps adds what the rest of
# the build and every test need.
deps:
	@./scripts/install-deps

test-deps:
	@./scripts/install-deps --test

# The same configuration either way: the tests are left out while GoogleTest
# is not installed, and come in once `make test` has installed it.
configure-program: deps
	@$(CONFIGURE)

configure: test-deps
	@$(CONFIGURE)

build: configure
	@cmake --build $(BUILD) -j $(JOBS)

# Only the program and the sample pictures: the quickest way to a first run.
program: configure-program
	@cmake --build $(BUILD) -j $(JOBS) --target program

run: program
	@$(BUILD)/imglook $(BUILD)/samples/testcard.pcx

# `test-deps` has installed what every test needs, so a test that does not run
# (skipped or disabled) fails `make test`, as one that fails does.
test: build
	@cd $(BUILD) && ctest --output-on-failure --no-tests=error -j $(JOBS) --output-junit ctest-report.xml
	@./scripts/all-tests-ran $(BUILD)/ctest-report.xml

# The tests once more with the caller's environment at its oddest: a dumb
# terminal inside tmux, GNU screen, kitty, VTE and iTerm2 at once, a locale
# that is not UTF-8, and every setting the program reads. Each run a test
# starts states its own environment, so these reach none of them.
ODD_ENVIRONMENT = TERM=dumb TMUX=/tmp/tmux-odd/default,1,0 STY=1.pts-0.odd VTE_VERSION=7006 \
	KITTY_WINDOW_ID=1 TERM_PROGRAM=iTerm.app LC_TERMINAL=iTerm2 LC_ALL=C LC_CTYPE=C LANG=C \
	NO_COLOR=1 COLORTERM=truecolor COLUMNS=7 LINES=3 DISPLAY=:99.9 \
	IMGLOOK_DISPLAY=kitty IMGLOOK_MODE=fit IMGLOOK_CELL=3x3 IMGLOOK_DEBUG=1 \
	IMGLOOK_SNAPSHOT=/nonexistent/odd.png

test-isolation: build
	@cd $(BUILD) && env $(ODD_ENVIRONMENT) ctest --output-on-failure --no-tests=error -j $(JOBS) \
		--output-junit ctest-isolation-report.xml
	@./scripts/all-tests-ran $(BUILD)/ctest-isolation-report.xml

# The picture in the heavier real terminals (mlterm, konsole, kitty, VTE,
# alacritty, GNU screen and tmux, st, urxvt, zutty, lxterminal, xterm in an
# 8-bit locale, GNU screen inside VTE, foot in weston), each under its own
# Xvfb; a terminal that cannot start is reported as skipped, with the reason.
test-terminals: build
	@./scripts/install-deps --real-terminals
	@$(BUILD)/tests/imglook_tests --gtest_filter='Heavy/*'

# The Debian package, build/imglook_VERSION_ARCH.deb: cpack needs dpkg-dev and
# file, which `scripts/install-deps --package` installs.
package: build
	@./scripts/install-deps --package
	@rm -f $(BUILD)/imglook_*.deb
	@cd $(BUILD) && cpack -G DEB

# The Debian package that cpack builds, checked by lintian: no tag at all,
# pedantic and informational ones included.
package-check: build
	@./scripts/install-deps --package
	@./scripts/package-check $(BUILD)

bench: build
	@$(BUILD)/imglook_bench

# Whole runs timed beside netpbm's pcxtoppm and pnmtopng and an empty program,
# with hyperfine (bench/compare); BEFORE=path/to/imglook times another build
# of the program in the same rounds.
bench-compare: build
	@./scripts/install-deps --bench-compare
	@./bench/compare $(BUILD) $(BEFORE)

# The whole test suite built with AddressSanitizer and UndefinedBehaviorSanitizer.
sanitize:
	@./scripts/install-deps --test --clang
	@cmake -S . -B $(ASAN_BUILD) -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_BUILD_TYPE=RelWithDebInfo \
		-DIMGLOOK_SANITIZE=ON -DIMGLOOK_BENCHMARKS=OFF >/dev/null
	@cmake --build $(ASAN_BUILD) -j $(JOBS)
	@cd $(ASAN_BUILD) && ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 \
		ctest --output-on-failure --no-tests=error -j $(JOBS) --output-junit ctest-report.xml
	@./scripts/all-tests-ran $(ASAN_BUILD)/ctest-report.xml

# Each fuzz target for FUZZ_SECONDS from its seed corpus.
fuzz:
	@./scripts/install-deps --clang
	@cmake -S . -B $(FUZZ_BUILD) -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_BUILD_TYPE=RelWithDebInfo \
		-DIMGLOOK_FUZZ=ON -DBUILD_TESTING=OFF -DIMGLOOK_BENCHMARKS=OFF >/dev/null
	@cmake --build $(FUZZ_BUILD) -j $(JOBS)
	@./scripts/fuzz $(FUZZ_BUILD) $(FUZZ_SECONDS)

# What CI runs beside the tests: the sanitizer build and a short fuzz of each target.
hardening: sanitize fuzz

clean:
	rm -rf $(BUILD) $(ASAN_BUILD) $(FUZZ_BUILD)
