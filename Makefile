# The two everyday commands: `make play` and `make test`. Both install what is missing first.
PRESET ?= default
BUILD  := build
JOBS   ?= $(shell nproc)

.PHONY: deps build play test bench asan fuzz package format check-format check-generated clean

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

bench: build
	@scripts/bench

asan:
	@$(MAKE) --no-print-directory test PRESET=asan BUILD=build-asan

package: build
	cd $(BUILD) && cpack -G DEB

# Formats every tracked C++ file; from then on `make test` checks that they stay formatted.
format:
	@git ls-files -z '*.cpp' '*.h' | xargs -0 clang-format -i
	@touch .format-enforced

check-format:
	@scripts/check-format

check-generated:
	@scripts/check-generated

clean:
	rm -rf build build-asan build-fuzz
