# Desktop host: core library, asset packer, unit tests, fuzzers and the window (host/src/platform).
HOST_DIR := $(CURDIR)/host
HOST_BUILD_DIR := $(BUILD_DIR)/host
HOST_TEST_BUILD_DIR := $(BUILD_DIR)/host-test
HOST_FUZZ_BUILD_DIR := $(BUILD_DIR)/host-fuzz
HOST_CMAKE_FLAGS := -G Ninja -DHALVEX_PROFILE=$(HALVEX_PROFILE) -DHALVEX_DIST_DIR=$(DIST_DIR)
HOST_FUZZERS := fuzz_asset_path fuzz_url_scope fuzz_open_path fuzz_redaction fuzz_click_route
# Seconds per fuzz target: brief in `make test`, longer in `make fuzz`.
HOST_FUZZ_SECONDS ?= 5
FUZZ_SECONDS ?= 300

.PHONY: build-host host-test-build test-host bench-host fuzz host-fuzz-build host-fuzz-run
BUILD_TARGETS += build-host
TEST_TARGETS += test-host
BENCH_TARGETS += bench-host

# Release build: no automation, no developer tools.
build-host: $(DIST_DIR)/index.html
	cmake -S $(HOST_DIR) -B $(HOST_BUILD_DIR) $(HOST_CMAKE_FLAGS) -DCMAKE_BUILD_TYPE=Release -DHALVEX_AUTOMATION=OFF
	cmake --build $(HOST_BUILD_DIR) -j $(JOBS)

# Test build (automation on) for the e2e deployment (deploy/e2e.env), embedding the Web UI built for
# it (build-e2e-web, e2e/e2e.mk): the unit tests, the window tests and the desktop end-to-end test
# (e2e/desktop.mk) share this one tree. Release builds are never configured this way.
host-test-build: build-e2e-web
	cmake -S $(HOST_DIR) -B $(HOST_TEST_BUILD_DIR) -G Ninja -DHALVEX_PROFILE=e2e -DHALVEX_DIST_DIR=$(E2E_DIST) \
		-DCMAKE_BUILD_TYPE=RelWithDebInfo -DHALVEX_AUTOMATION=ON
	cmake --build $(HOST_TEST_BUILD_DIR) -j $(JOBS)

# Unit tests and window tests through ctest, then brief fuzz runs.
test-host: host-test-build
	ctest --test-dir $(HOST_TEST_BUILD_DIR) --output-on-failure
	@$(MAKE) --no-print-directory host-fuzz-run HOST_FUZZ_SECONDS=$(HOST_FUZZ_SECONDS)

host-fuzz-build:
	cmake -S $(HOST_DIR) -B $(HOST_FUZZ_BUILD_DIR) -G Ninja -DCMAKE_CXX_COMPILER=clang++ -DHALVEX_FUZZ=ON \
		-DCMAKE_BUILD_TYPE=RelWithDebInfo -DHALVEX_PROFILE=$(HALVEX_PROFILE)
	cmake --build $(HOST_FUZZ_BUILD_DIR) -j $(JOBS)

# Each target starts from its committed seeds, plus generated long seeds (up to several MB) for the
# targets that read links and log text; new inputs go to a corpus in the build tree.
host-fuzz-run: host-fuzz-build
	@python3 $(HOST_DIR)/fuzz/long_seeds.py $(HOST_FUZZ_BUILD_DIR)/long-seeds
	@set -e; for fuzzer in $(HOST_FUZZERS); do \
		corpus=$(HOST_FUZZ_BUILD_DIR)/corpus/$$fuzzer; mkdir -p $$corpus; \
		long=$(HOST_FUZZ_BUILD_DIR)/long-seeds/$$fuzzer; long_options=""; \
		if [ -d $$long ]; then long_options="-max_len=5000000 $$long"; fi; \
		echo "fuzzing $$fuzzer for $(HOST_FUZZ_SECONDS) s"; \
		log=$(HOST_FUZZ_BUILD_DIR)/$$fuzzer.log; \
		if ! $(HOST_FUZZ_BUILD_DIR)/fuzz/$$fuzzer -max_total_time=$(HOST_FUZZ_SECONDS) -print_final_stats=1 \
			-artifact_prefix=$(HOST_FUZZ_BUILD_DIR)/ \
			$$corpus $(HOST_DIR)/fuzz/seeds/$$fuzzer $$long_options > $$log 2>&1; then tail -n 40 $$log; exit 1; fi; \
		grep -aE '^(Done|stat::number_of_executed_units)' $$log || true; \
	done

fuzz:
	@$(MAKE) --no-print-directory host-fuzz-run HOST_FUZZ_SECONDS=$(FUZZ_SECONDS)

# Every benchmark script of host/bench, each given the release tree and the automation test tree.
bench-host: build-host host-test-build
	@set -e; for script in $(HOST_DIR)/bench/*.sh; do \
		echo "== $$(basename $$script)"; HOST_BUILD_DIR=$(HOST_BUILD_DIR) DIST_DIR=$(DIST_DIR) \
			HOST_TEST_BUILD_DIR=$(HOST_TEST_BUILD_DIR) HOST_TEST_DIST=$(E2E_DIST) $$script; \
	done
