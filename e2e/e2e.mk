# Browser end-to-end tests: the Web UI built for deploy/e2e.env, served by a real halvex-service,
# driven in Debian's Chromium by playwright-core.
E2E_DIST := $(BUILD_DIR)/e2e-dist

.PHONY: build-e2e-web test-e2e
TEST_TARGETS += test-e2e

build-e2e-web: $(WEB_SOURCES)
	cd $(WEB_DIR) && HALVEX_PROFILE=e2e HALVEX_OUT_DIR=$(E2E_DIST) npx vite build --logLevel warn

test-e2e: build-service build-e2e-web
	BUILD_DIR=$(BUILD_DIR) node --test --test-concurrency=1 $(CURDIR)/e2e/tests/
