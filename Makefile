# Front door: `make run` and `make test`. Both install what is missing,
# configure and build into build/.
BUILD_DIR := build
JOBS := $(shell nproc)
# Most tests wait on a print service or an X server rather than on a core: on two cores,
# 4 at once took 127 s and 8 took 78 s, with a core still idle for half of it.
TEST_JOBS := $(shell echo $$(( $(JOBS) * 2 > 8 ? $(JOBS) * 2 : 8 )))

.PHONY: all setup build run test test-sanitize bench package reproducible clean screenshots lint

all: build

setup:
	@scripts/setup.sh

# CI sets CMAKE_OPTIONS=-DLANTERNFOLD_WERROR=ON.
CMAKE_OPTIONS :=

$(BUILD_DIR)/CMakeCache.txt:
	cmake -S . -B $(BUILD_DIR) -DCMAKE_BUILD_TYPE=RelWithDebInfo $(CMAKE_OPTIONS)

build: setup $(BUILD_DIR)/CMakeCache.txt
	cmake --build $(BUILD_DIR) -j $(JOBS)

# Only the two programs that it may start: the tests and benchmarks are built by
# `make test` and `make bench`.
run: setup $(BUILD_DIR)/CMakeCache.txt
	cmake --build $(BUILD_DIR) -j $(JOBS) --target lanternfold lanternfold-sheet
	@scripts/run.sh $(BUILD_DIR)

# Whatever the suite started or made is gone however ctest ends; the folder of its print
# services once every test passed (scripts/suite-end.sh).
test: build
	cd $(BUILD_DIR) && passed=no && trap '$(CURDIR)/scripts/suite-end.sh . $$passed' EXIT INT TERM && \
	    ctest --output-on-failure -j $(TEST_JOBS) && passed=yes

# The whole suite built with AddressSanitizer and UndefinedBehaviorSanitizer, into
# build-sanitize/. Leaks of the system's libraries are suppressed by name.
SANITIZE_DIR := build-sanitize
SANITIZE_ENV := ASAN_OPTIONS=detect_leaks=1:abort_on_error=0 \
    LSAN_OPTIONS=suppressions=$(CURDIR)/tests/sanitizer-suppressions.txt:print_suppressions=0 \
    UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
test-sanitize: setup
	cmake -S . -B $(SANITIZE_DIR) -DCMAKE_BUILD_TYPE=Debug -DLANTERNFOLD_SANITIZE=ON $(CMAKE_OPTIONS)
	cmake --build $(SANITIZE_DIR) -j $(JOBS)
	cd $(SANITIZE_DIR) && passed=no && trap '$(CURDIR)/scripts/suite-end.sh . $$passed' EXIT INT TERM && \
	    $(SANITIZE_ENV) ctest --output-on-failure -j $(JOBS) -E package_check && passed=yes

# The program beside its floors in a release build, in build-release/; prints one table.
BENCH_DIR := build-release
bench: setup
	cmake -S . -B $(BENCH_DIR) -DCMAKE_BUILD_TYPE=Release
	cmake --build $(BENCH_DIR) -j $(JOBS) --target lanternfold lanternfold-sheet floor_window floor_print floor_pdf \
	    probe_click_delay bench_draw
	bench/run.sh $(BENCH_DIR)

# clang-tidy over the program's sources, with the checks and the reasoned exceptions of
# .clang-tidy; fails on any finding.
lint: $(BUILD_DIR)/CMakeCache.txt
	@scripts/setup.sh clang-tidy
	cmake --build $(BUILD_DIR) -j $(JOBS) --target lanternfold_window_autogen lanternfold_sheet_autogen
	run-clang-tidy -quiet -p $(BUILD_DIR) -j $(JOBS) '$(CURDIR)/src/.*\.cpp$$'

# The Debian package, in build/: its files dated by the commit, so that one commit gives
# the same bytes wherever and whenever it is built (`make reproducible` checks it).
package: build
	cd $(BUILD_DIR) && epoch=$${SOURCE_DATE_EPOCH:-$$(git log -1 --format=%ct 2>/dev/null)} && \
	    if [ -n "$$epoch" ]; then export SOURCE_DATE_EPOCH=$$epoch; fi && cpack -G DEB

reproducible: setup
	scripts/reproducible.sh

screenshots: build
	@scripts/screenshots.sh $(BUILD_DIR)

clean:
	rm -rf $(BUILD_DIR)
