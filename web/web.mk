# Web UI: type check, lint, unit tests and the production build into dist/.
WEB_DIR := $(CURDIR)/web
WEB_SOURCES := $(shell find $(WEB_DIR)/src $(WEB_DIR)/build $(WEB_DIR)/public $(WEB_DIR)/index.html -type f) \
	$(WEB_DIR)/vite.config.ts $(WEB_DIR)/package-lock.json $(wildcard $(CURDIR)/deploy/*.env)

.PHONY: build-web test-web
BUILD_TARGETS += build-web
TEST_TARGETS += test-web

$(DIST_DIR)/index.html: $(WEB_SOURCES)
	cd $(WEB_DIR) && npx vite build --logLevel warn
	@touch $@

build-web: $(DIST_DIR)/index.html

test-web:
	cd $(WEB_DIR) && npx tsc -b --noEmit
	cd $(WEB_DIR) && npx eslint --max-warnings 0 .
	cd $(WEB_DIR) && npx vitest run
