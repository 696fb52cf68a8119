# halvex-service: the local account/document server and REST API (C++20, CMake + Ninja).
SERVICE_DIR := $(CURDIR)/service
SERVICE_BUILD_DIR := $(BUILD_DIR)/service
SERVICE_BIN := $(SERVICE_BUILD_DIR)/halvex-service
SERVICE_SOURCES := $(shell find $(SERVICE_DIR)/src $(SERVICE_DIR)/tests $(SERVICE_DIR)/bench -type f) $(SERVICE_DIR)/CMakeLists.txt
SERVICE_FUZZ_BUILD_DIR := $(BUILD_DIR)/service-fuzz
SERVICE_FUZZERS := fuzz_json_body fuzz_header_block fuzz_value_readers fuzz_response_records fuzz_import_batch \
	fuzz_planned_query_check
# Seconds per fuzz target: brief in `make test`, longer in `make fuzz` (FUZZ_SECONDS).
SERVICE_FUZZ_SECONDS ?= 5

.PHONY: build-service test-service bench-service service-fuzz-build service-fuzz-run service-fuzz-long
BUILD_TARGETS += build-service
TEST_TARGETS += test-service
BENCH_TARGETS += bench-service

$(SERVICE_BUILD_DIR)/build.ninja: $(SERVICE_DIR)/CMakeLists.txt $(SERVICE_DIR)/tests/CMakeLists.txt $(SERVICE_DIR)/bench/CMakeLists.txt
	cmake -S $(SERVICE_DIR) -B $(SERVICE_BUILD_DIR) -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo > /dev/null

$(SERVICE_BIN): $(SERVICE_BUILD_DIR)/build.ninja $(SERVICE_SOURCES)
	ninja -C $(SERVICE_BUILD_DIR) -j$(JOBS) halvex-service
	@touch $@

build-service: $(SERVICE_BIN)

# The tests start the real service on ephemeral ports; the SDK check needs web/node_modules (make deps).
test-service: $(SERVICE_BUILD_DIR)/build.ninja
	ninja -C $(SERVICE_BUILD_DIR) -j$(JOBS)
	cd $(SERVICE_BUILD_DIR) && ctest --output-on-failure
	@$(MAKE) --no-print-directory service-fuzz-run SERVICE_FUZZ_SECONDS=$(SERVICE_FUZZ_SECONDS)

service-fuzz-build:
	cmake -S $(SERVICE_DIR) -B $(SERVICE_FUZZ_BUILD_DIR) -G Ninja -DCMAKE_CXX_COMPILER=clang++ -DHALVEX_FUZZ=ON \
		-DCMAKE_BUILD_TYPE=RelWithDebInfo > /dev/null
	cmake --build $(SERVICE_FUZZ_BUILD_DIR) -j $(JOBS)

# Each target starts from its committed seeds; new inputs go to a corpus in the build tree.
service-fuzz-run: service-fuzz-build
	@set -e; for fuzzer in $(SERVICE_FUZZERS); do \
		corpus=$(SERVICE_FUZZ_BUILD_DIR)/corpus/$$fuzzer; mkdir -p $$corpus; \
		echo "fuzzing $$fuzzer for $(SERVICE_FUZZ_SECONDS) s"; \
		log=$(SERVICE_FUZZ_BUILD_DIR)/$$fuzzer.log; \
		if ! $(SERVICE_FUZZ_BUILD_DIR)/fuzz/$$fuzzer -max_total_time=$(SERVICE_FUZZ_SECONDS) -print_final_stats=1 \
			-artifact_prefix=$(SERVICE_FUZZ_BUILD_DIR)/ \
			$$corpus $(SERVICE_DIR)/fuzz/seeds/$$fuzzer > $$log 2>&1; then tail -n 40 $$log; exit 1; fi; \
		grep -aE '^(Done|stat::number_of_executed_units)' $$log || true; \
	done

service-fuzz-long:
	@$(MAKE) --no-print-directory service-fuzz-run SERVICE_FUZZ_SECONDS=$(FUZZ_SECONDS)

# `make fuzz` (host/host.mk) runs the service's targets for as long as the host's.
fuzz: service-fuzz-long

bench-service: $(SERVICE_BUILD_DIR)/build.ninja
	ninja -C $(SERVICE_BUILD_DIR) -j$(JOBS) halvex-service password_hash_bench analyst_bench record_tables_bench knowledge_search_bench lexicon_bench \
		service_load_bench dataset_import_bench service_tests
	$(SERVICE_DIR)/bench/run_bench.sh $(SERVICE_BUILD_DIR)
