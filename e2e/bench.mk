# Benchmarks of the agent chat: the service's time to the first event, and ChatPage in Chromium
# receiving a large token stream. Needs the service and the Web UI built for deploy/e2e.env.
.PHONY: bench-e2e
BENCH_TARGETS += bench-e2e

bench-e2e: build-service build-e2e-web
	BUILD_DIR=$(BUILD_DIR) node $(CURDIR)/e2e/bench/chat.bench.mjs

# Benchmark of bringing in a spreadsheet: parse + profile in Chromium against PapaParse, and a
# 300-row import against halvex-service.
.PHONY: bench-data
BENCH_TARGETS += bench-data

bench-data: build-service build-e2e-web
	BUILD_DIR=$(BUILD_DIR) node $(CURDIR)/e2e/bench/data.bench.mjs

# Benchmark of importing a whole file: a 1,000,000 x 12 CSV through the browser into halvex-service,
# next to sqlite3's own .import of the same file; the page's peak heap and the service's peak RSS.
.PHONY: bench-import
BENCH_TARGETS += bench-import

bench-import: build-service build-e2e-web
	BUILD_DIR=$(BUILD_DIR) node $(CURDIR)/e2e/bench/import.bench.mjs
