# halvex-service: the local account/document server and REST API (C++20, CMake + Ninja).
SERVICE_DIR := $(CURDIR)/service
SERVICE_BUILD_DIR := $(BUILD_DIR)/service
SERVICE_BIN := $(SERVICE_BUILD_DIR)/halvex-service
SERVICE_SOURCES := $(shell find $(SERVICE_DIR)/src $(SERVICE_DIR)/tests $(SERVICE_DIR)/bench -type f) $(SERVICE_DIR)/CMakeLists.txt

.PHONY: build-service test-service bench-service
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

bench-service: $(SERVICE_BUILD_DIR)/build.ninja
	ninja -C $(SERVICE_BUILD_DIR) -j$(JOBS) halvex-service password_hash_bench analyst_bench service_tests
	$(SERVICE_DIR)/bench/run_bench.sh $(SERVICE_BUILD_DIR)
