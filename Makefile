# Entry points: deps, build, run, test, bench, clean.
# Each component adds its own targets to BUILD_TARGETS, TEST_TARGETS and BENCH_TARGETS in its make fragment.
PROFILE ?= local
JOBS ?= 2
export HALVEX_PROFILE := $(PROFILE)

BUILD_DIR := $(CURDIR)/build
DIST_DIR := $(CURDIR)/dist
BUILD_TARGETS :=
TEST_TARGETS :=
BENCH_TARGETS :=

include web/web.mk
include service/service.mk
include host/host.mk
include e2e/e2e.mk
include e2e/desktop.mk
include e2e/bench.mk

.PHONY: all deps build test check run bench bench-smoke clean
all: build

deps:
	@scripts/install-deps.sh

build: deps
	@$(MAKE) --no-print-directory $(BUILD_TARGETS)

# Runs every suite even when one fails, and fails when any did.
test: deps
	@$(MAKE) --no-print-directory -k $(TEST_TARGETS)

# Every benchmark once on a small input, so that a benchmark that no longer builds or runs fails the tests.
TEST_TARGETS += bench-smoke
bench-smoke:
	@BENCH_SIZE=small HALVEX_BENCH_RUNS=1 $(MAKE) --no-print-directory $(BENCH_TARGETS)

run: build
	@scripts/run.sh

bench: build
	@$(MAKE) --no-print-directory $(BENCH_TARGETS)

clean:
	rm -rf $(BUILD_DIR) $(DIST_DIR)
