# The two commands of the README: `make run` and `make test`.
BUILD_DIR ?= build
JOBS ?= $(shell nproc)
CMAKE_FLAGS := -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo
ifneq ($(CI),)
CMAKE_FLAGS += -DVENDRIMO_WERROR=ON
endif

.PHONY: deps configure build run install test bench clean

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

bench: configure
	@cmake --build $(BUILD_DIR) -j $(JOBS) --target benches
	@for b in $(BUILD_DIR)/bench/bench_*; do echo "== $$(basename $$b)"; $$b || exit 1; done

clean:
	@rm -rf $(BUILD_DIR)
