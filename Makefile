# The two commands: `make run` and `make test`. Both install what is missing first.
BUILD_DIR ?= build
BUILD_TYPE ?= RelWithDebInfo
JOBS ?= $(shell nproc)
FILES ?=

.PHONY: setup configure build run test bench asan clean

setup:
	@bash scripts/setup.sh

configure: setup
	@cmake -S . -B $(BUILD_DIR) -DCMAKE_BUILD_TYPE=$(BUILD_TYPE) >/dev/null

build: configure
	@cmake --build $(BUILD_DIR) -j $(JOBS)

run: build
	./$(BUILD_DIR)/orbvane $(FILES)

test: build
	cd $(BUILD_DIR) && QT_QPA_PLATFORM=offscreen ctest --output-on-failure --timeout 300 -j $(JOBS)

bench: build
	cmake --build $(BUILD_DIR) -j $(JOBS) --target benchmarks
	bash bench/run_all.sh $(BUILD_DIR)

# `make asan`: the whole project built with AddressSanitizer and UndefinedBehaviorSanitizer (gcc 12,
# Debug, in its own folder), then every test under CTest. UBSan reports abort the test that hit them.
# Leak detection stays on: with the offscreen platform the whole suite ends without a leak report,
# Qt and fontconfig included. Should a Qt or fontconfig update bring exit-time leaks that are not ours, run
# `make asan ASAN_RUN_OPTIONS=detect_leaks=0` rather than hiding them here. The one suppression
# (tests/lsan.supp) is the Python runtime's own memory: the interpreter is never finalised.
ASAN_DIR ?= build-asan
ASAN_RUN_OPTIONS ?= detect_leaks=1:strict_init_order=1:check_initialization_order=1
SAN_FLAGS := -fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined
# More configure options, e.g. ASAN_CMAKE_ARGS="-DCMAKE_CXX_COMPILER_LAUNCHER=ccache -DCMAKE_C_COMPILER_LAUNCHER=ccache".
ASAN_CMAKE_ARGS ?=
asan: setup
	@cmake -S . -B $(ASAN_DIR) -DCMAKE_BUILD_TYPE=Debug \
	  -DCMAKE_C_COMPILER=gcc-12 -DCMAKE_CXX_COMPILER=g++-12 \
	  -DCMAKE_C_FLAGS="$(SAN_FLAGS)" -DCMAKE_CXX_FLAGS="$(SAN_FLAGS)" \
	  -DCMAKE_EXE_LINKER_FLAGS="$(SAN_FLAGS)" -DCMAKE_SHARED_LINKER_FLAGS="$(SAN_FLAGS)" $(ASAN_CMAKE_ARGS) >/dev/null
	cmake --build $(ASAN_DIR) -j $(JOBS)
	cd $(ASAN_DIR) && QT_QPA_PLATFORM=offscreen ASAN_OPTIONS=$(ASAN_RUN_OPTIONS) \
	  UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1 LSAN_OPTIONS=suppressions=$(CURDIR)/tests/lsan.supp \
	  ctest --output-on-failure --timeout 900 -j $(JOBS)

clean:
	rm -rf $(BUILD_DIR)

# `make fuzz`: builds every libFuzzer target (format summaries and header pipeline) with
# clang-14, installing it when missing, and runs each for FUZZ_SECONDS, FUZZ_JOBS at a
# time, from its seeds in fuzz/seeds/<target> into a scratch corpus under build-fuzz/;
# prints the executions per target at the end. Details in fuzz/run_all.sh.
FUZZ_SECONDS ?= 60
FUZZ_JOBS ?= 2
.PHONY: fuzz
fuzz:
	@FUZZ_SECONDS=$(FUZZ_SECONDS) FUZZ_JOBS=$(FUZZ_JOBS) bash fuzz/run_all.sh
