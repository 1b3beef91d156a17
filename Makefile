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
# `make asan ASAN_RUN_OPTIONS=detect_leaks=0` rather than hiding them here.
ASAN_DIR ?= build-asan
ASAN_RUN_OPTIONS ?= detect_leaks=1:strict_init_order=1:check_initialization_order=1
SAN_FLAGS := -fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined
asan: setup
	@cmake -S . -B $(ASAN_DIR) -DCMAKE_BUILD_TYPE=Debug \
	  -DCMAKE_C_COMPILER=gcc-12 -DCMAKE_CXX_COMPILER=g++-12 \
	  -DCMAKE_C_FLAGS="$(SAN_FLAGS)" -DCMAKE_CXX_FLAGS="$(SAN_FLAGS)" \
	  -DCMAKE_EXE_LINKER_FLAGS="$(SAN_FLAGS)" -DCMAKE_SHARED_LINKER_FLAGS="$(SAN_FLAGS)" >/dev/null
	cmake --build $(ASAN_DIR) -j $(JOBS)
	cd $(ASAN_DIR) && QT_QPA_PLATFORM=offscreen ASAN_OPTIONS=$(ASAN_RUN_OPTIONS) \
	  UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1 \
	  ctest --output-on-failure --timeout 900 -j $(JOBS)

clean:
	rm -rf $(BUILD_DIR)
