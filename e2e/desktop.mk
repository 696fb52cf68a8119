# Desktop end-to-end test: the host's test build (deploy/e2e.env, host/host.mk) in a real window
# under Xvfb, driven by WebKitWebDriver, against a real halvex-service with a fresh data folder.
.PHONY: test-desktop
TEST_TARGETS += test-desktop

test-desktop: build-service host-test-build
	HALVEX_SERVICE_BINARY=$(SERVICE_BIN) HALVEX_DEPLOY_FILE=$(CURDIR)/deploy/e2e.env \
		$(HOST_DIR)/tests/window/run_window_tests.sh $(HOST_TEST_BUILD_DIR)/src/platform/halvex-agent $(E2E_DIST) \
		--script $(CURDIR)/e2e/desktop/test_desktop.py
