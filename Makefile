# The two commands a user needs: `make run` and `make test`. Both install missing packages first
# (only what building, running and testing need; `make fuzz` and `make bench` add their own tools).
BUILD      ?= build
ASAN_BUILD ?= build-asan
JOBS       ?= $(shell nproc)

.PHONY: run test asan fuzz bench build configure deps clean format screens

FUZZ_BUILD   ?= build-fuzz
FUZZ_SECONDS ?= 60

deps:
	@bash scripts/install-deps.sh

configure: deps
	@cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null

# The program, its resources and every test program (the benchmarks are `make bench`'s).
build: configure
	@cmake --build $(BUILD) -j $(JOBS)

# Only what the program needs, so the first window comes without compiling the tests.
run: configure
	@cmake --build $(BUILD) -j $(JOBS) --target kinoloop
	@./$(BUILD)/kinoloop

test: build
	@ctest --test-dir $(BUILD) --output-on-failure -j $(JOBS)

# Every window, dialog and menu as the tests draw them, in $(BUILD)/screens with an index.html to browse.
screens: build
	@rm -rf $(BUILD)/screens
	@ctest --test-dir $(BUILD) -j $(JOBS) >/dev/null || ctest --test-dir $(BUILD) --rerun-failed --output-on-failure
	@bash scripts/screens-gallery.sh $(BUILD)/screens

asan: deps
	@cmake -S . -B $(ASAN_BUILD) -DCMAKE_BUILD_TYPE=Debug -DKINO_SANITIZE=ON >/dev/null
	@cmake --build $(ASAN_BUILD) -j $(JOBS)
	@ASAN_OPTIONS=detect_leaks=1 LSAN_OPTIONS=suppressions=$(CURDIR)/tests/lsan.supp UBSAN_OPTIONS=print_stacktrace=1 ctest --test-dir $(ASAN_BUILD) --output-on-failure -j $(JOBS)

# Runs each libFuzzer program for FUZZ_SECONDS from its seeds; new finds go to $(FUZZ_BUILD)/corpus/<name>.
fuzz:
	@bash scripts/install-deps.sh --fuzz
	@CC=clang CXX=clang++ cmake -S . -B $(FUZZ_BUILD) -DCMAKE_BUILD_TYPE=Debug -DKINO_FUZZ=ON -DKINO_WERROR=OFF >/dev/null
	@cmake --build $(FUZZ_BUILD) -j $(JOBS) --target fuzzers
	@for f in $(FUZZ_BUILD)/fuzz/fuzz_*; do \
	  n=$$(basename $$f | sed 's/^fuzz_//'); mkdir -p $(FUZZ_BUILD)/corpus/$$n; \
	  echo "== $$n"; $$f -max_total_time=$(FUZZ_SECONDS) $(FUZZ_BUILD)/corpus/$$n tests/data/fuzz/$$n || exit 1; \
	done

# Builds the benchmark programs (bench/README.md); they are run by hand.
bench:
	@bash scripts/install-deps.sh --bench
	@cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
	@cmake --build $(BUILD) -j $(JOBS) --target benches
	@echo "Benchmarks: $(BUILD)/bench/bench_*"

format:
	@git ls-files '*.h' '*.cpp' | xargs clang-format -i

clean:
	rm -rf $(BUILD) $(ASAN_BUILD) $(FUZZ_BUILD)
