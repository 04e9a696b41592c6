# The two everyday commands: `make play` and `make test`. Both install what is missing first.
PRESET ?= default
BUILD  := build
JOBS   ?= $(shell nproc)

.PHONY: deps build play test bench asan fuzz package format check-format check-generated clean web serve

deps:
	@scripts/deps

build: deps
	@cmake --preset $(PRESET) >/dev/null
	@cmake --build --preset $(PRESET) -j $(JOBS)

# Only the program and what it loads: the tests and benchmarks wait for `make test` / `make bench`.
play: deps
	@cmake --preset $(PRESET) >/dev/null
	@cmake --build --preset $(PRESET) -j $(JOBS) --target tamago tamago_resources
	./$(BUILD)/tamago $(ARGS)

test: build
	ctest --preset $(PRESET) -j $(JOBS)
	@scripts/fuzz-smoke
	@scripts/check-format
	@scripts/check-generated
ifneq ($(WEBTEST),0)
	@$(MAKE) --no-print-directory web
	@scripts/web-test $(BUILD) $(WEB)
endif

# The browser build: the site in build-web/site (scripts/web-deps builds its C libraries once).
WEB   := build-web
HOST  ?= 127.0.0.1
PORT  ?= 8000
web: deps
	@cmake --preset $(PRESET) >/dev/null
	@cmake --build --preset $(PRESET) -j $(JOBS) --target tamago_resources tamago codec_dump
	@JOBS=$(JOBS) scripts/web-deps $(WEB)
	@NODE_PATH=/usr/share/nodejs emcmake cmake -S . -B $(WEB)/game -G Ninja -DCMAKE_BUILD_TYPE=Release \
	  -DTAMAGO_WEB_LIBS=$(CURDIR)/$(WEB)/libs/prefix >$(WEB)/game-configure.log || \
	  { cat $(WEB)/game-configure.log; exit 1; }
	@NODE_PATH=/usr/share/nodejs cmake --build $(WEB)/game -j $(JOBS) --target tamago codec_dump
	@scripts/web-site $(BUILD) $(WEB)

# Serves the site as a static host should (scripts/serve.py: precompressed files, types, cache
# lifetimes); HOST=0.0.0.0 make serve for a phone on the same network.
serve:
	@test -f $(WEB)/site/index.html || $(MAKE) --no-print-directory web
	@echo "Tamago in the browser: http://$(if $(filter 0.0.0.0,$(HOST)),$$(hostname -I | cut -d' ' -f1),$(HOST)):$(PORT)/"
	@exec python3 scripts/serve.py --bind $(HOST) --port $(PORT) $(WEB)/site

bench: build
	@scripts/bench

asan:
	@$(MAKE) --no-print-directory test PRESET=asan BUILD=build-asan WEBTEST=0

# The package's program is built without the development tools (the story scene's script assembler),
# in build-package: only the program and its resources.
package: deps
	@cmake --preset package >/dev/null
	@cmake --build --preset package -j $(JOBS) --target tamago tamago_resources tamago_package_fonts
	cd build-package && cpack -G DEB

# Formats every tracked C++ file; from then on `make test` checks that they stay formatted.
format:
	@git ls-files -z '*.cpp' '*.h' | xargs -0 clang-format -i
	@touch .format-enforced

check-format:
	@scripts/check-format

check-generated:
	@scripts/check-generated

clean:
	rm -rf build build-asan build-fuzz build-web
