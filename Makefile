# The two commands of the README: `make run` and `make test`.
BUILD_DIR ?= build
JOBS ?= $(shell nproc)
CMAKE_FLAGS := -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo
ifneq ($(CI),)
CMAKE_FLAGS += -DVENDRIMO_WERROR=ON
endif

.PHONY: deps configure build run install test sanitize bench format clean

deps:
	@bash scripts/install-deps

configure: deps
	@cmake -S . -B $(BUILD_DIR) $(CMAKE_FLAGS) >/dev/null

build: configure
	@cmake --build $(BUILD_DIR) -j $(JOBS)

run: configure
	@cmake --build $(BUILD_DIR) -j $(JOBS) --target vendrimo
	@$(BUILD_DIR)/Vendrimo/vendrimo

# Into ~/.local unless PREFIX says otherwise, so the desktop menu lists Vendrimo.
PREFIX ?= $(HOME)/.local
install: configure
	@cmake --build $(BUILD_DIR) -j $(JOBS) --target vendrimo
	@cmake --install $(BUILD_DIR) --prefix $(PREFIX)

test: build
	@cd $(BUILD_DIR) && ctest --output-on-failure -j $(JOBS)

# The whole suite under AddressSanitizer (leaks included) and
# UndefinedBehaviorSanitizer, in a build of its own; what the system's own
# libraries keep until exit is suppressed in tests/sanitizer-suppressions.txt.
# The leak checker's tracking of thread-local blocks of libraries opened at run
# time (the JPEG decoder's, opened with Qt's image plugin) is off: it guesses
# where glibc keeps each block's size, and a block that lands 16 bytes past a
# page boundary makes it read a size from unrelated memory and crash at exit.
# Those blocks stay reachable through glibc's own table, which the check scans.
SANITIZE_DIR ?= build-asan
SANITIZE_ENV := ASAN_OPTIONS=detect_leaks=1:detect_stack_use_after_return=0:intercept_tls_get_addr=0 \
	LSAN_OPTIONS=suppressions=$(CURDIR)/tests/sanitizer-suppressions.txt:print_suppressions=0 \
	UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
sanitize: deps
	@cmake -S . -B $(SANITIZE_DIR) -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVENDRIMO_SANITIZE=ON >/dev/null
	@cmake --build $(SANITIZE_DIR) -j $(JOBS) --target engine_tests core_tests allocation_tests app_tests vendrimo
	@cd $(SANITIZE_DIR) && $(SANITIZE_ENV) ctest --output-on-failure -j $(JOBS)

bench: configure
	@cmake --build $(BUILD_DIR) -j $(JOBS) --target benches
	@for b in $(BUILD_DIR)/bench/bench_*; do echo "== $$(basename $$b)"; $$b || exit 1; done

# Lays out every C++ file of the tree as .clang-format says.
format: deps
	@git ls-files '*.cpp' '*.h' | xargs -P $(JOBS) -n 20 clang-format -i

clean:
	@rm -rf $(BUILD_DIR)
