# The two everyday commands: `make play` and `make test`. Both install what is missing first.
PRESET ?= default
BUILD  := build
JOBS   ?= $(shell nproc)

.PHONY: deps build play test bench asan fuzz package format clean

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

bench: build
	@scripts/bench

asan:
	@$(MAKE) --no-print-directory test PRESET=asan BUILD=build-asan

package: build
	cd $(BUILD) && cpack -G DEB

format:
	@git ls-files '*.cpp' '*.h' | xargs clang-format -i

clean:
	rm -rf build build-asan build-fuzz
