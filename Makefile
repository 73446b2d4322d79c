# Brevora: the two everyday commands (and the sanitizer run and the benchmarks).
BUILD_DIR ?= build
BUILD_TYPE ?= Release
JOBS ?= $(shell nproc)

.PHONY: all deps configure build run test test-sanitize bench crashtest clean

all: build

deps:
	@bash scripts/install-deps.sh

configure: deps
	@if [ ! -f $(BUILD_DIR)/build.ninja ]; then \
		cmake -S . -B $(BUILD_DIR) -G Ninja -DCMAKE_BUILD_TYPE=$(BUILD_TYPE); \
	fi

build: configure
	cmake --build $(BUILD_DIR) -j $(JOBS)

run: build
	$(BUILD_DIR)/bin/brevora

test: build
	cd $(BUILD_DIR) && QT_QPA_PLATFORM=offscreen ctest --output-on-failure -j $(JOBS)

# The whole suite under AddressSanitizer and UndefinedBehaviorSanitizer, in its own folder. Leaks are not
# checked: the Firebird client keeps its allocations until the process ends. The build runs brevora-db too.
SANITIZE_DIR ?= build-sanitize
SANITIZE_ENV = ASAN_OPTIONS=detect_leaks=0:halt_on_error=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1

test-sanitize: deps
	@if [ ! -f $(SANITIZE_DIR)/build.ninja ]; then \
		cmake -S . -B $(SANITIZE_DIR) -G Ninja -DCMAKE_BUILD_TYPE=Debug -DBREVORA_SANITIZE=ON -DBREVORA_BENCH=OFF; \
	fi
	$(SANITIZE_ENV) cmake --build $(SANITIZE_DIR) -j $(JOBS)
	cd $(SANITIZE_DIR) && $(SANITIZE_ENV) QT_QPA_PLATFORM=offscreen ctest --output-on-failure -j $(JOBS)

# Only the executables: automoc leaves bench_*_autogen folders beside them.
bench: build
	@ran=0; for b in $(BUILD_DIR)/bench/bench_*; do \
		[ -f "$$b" ] && [ -x "$$b" ] || continue; \
		echo "== $$b"; "$$b" || { echo "$$b failed"; exit 1; }; ran=$$((ran + 1)); \
	done; \
	[ $$ran -gt 0 ] || { echo "no benchmarks in $(BUILD_DIR)/bench"; exit 1; }

# Kills a saver that drives the document editor with SIGKILL at random moments and checks the database after
# every kill: no document without lines, no line without its document, no totals that differ from the lines.
KILLS ?= 1000
crashtest: build
	QT_QPA_PLATFORM=offscreen $(BUILD_DIR)/bin/brevora-crashtest uccidi $(KILLS)

clean:
	rm -rf $(BUILD_DIR) $(SANITIZE_DIR)
