# Desktop end-to-end tests: the host's test build (deploy/e2e.env, host/host.mk) in a real window
# under Xvfb, driven by WebKitWebDriver, against a real halvex-service with a fresh data folder. Each
# script gets its own display and D-Bus session.
.PHONY: test-desktop
TEST_TARGETS += test-desktop
DESKTOP_TEST_SCRIPTS := test_desktop.py test_answer_notification.py

test-desktop: build-service host-test-build
	@set -e; for script in $(DESKTOP_TEST_SCRIPTS); do \
		echo "desktop test $$script"; \
		HALVEX_SERVICE_BINARY=$(SERVICE_BIN) HALVEX_DEPLOY_FILE=$(CURDIR)/deploy/e2e.env \
			$(HOST_DIR)/tests/window/run_window_tests.sh $(HOST_TEST_BUILD_DIR)/src/platform/halvex-agent $(E2E_DIST) \
			--script $(CURDIR)/e2e/desktop/$$script; \
	done
