# Brevora: the two everyday commands (and the sanitizer run and the benchmarks).
BUILD_DIR ?= build
BUILD_TYPE ?= Release
JOBS ?= $(shell nproc)

.PHONY: all deps configure build run test test-sanitize bench crashtest fuzz package clean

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

# The Debian package of the installed program (under /usr): $(BUILD_DIR)/brevora_<version>_<arch>.deb.
package: build
	cd $(BUILD_DIR) && cpack -G DEB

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

# Only the executables: automoc leaves bench_*_autogen folders beside them. BENCH=totals runs one of them.
# Each benchmark runs BENCH_REPETITIONS times, in random turns with the others of its program, and a ratio
# takes the median of each side.
# Each prints "RATIO <name> <ratio> <goal>"; the summary at the end lists them all. A ratio over its goal is
# reported, not failed: only a benchmark that fails or crashes makes the target fail.
BENCH ?= *
BENCH_REPETITIONS ?= 5
BENCH_FLAGS ?= --benchmark_repetitions=$(BENCH_REPETITIONS) --benchmark_enable_random_interleaving=true
bench: build
	@out=$$(mktemp -d); ran=0; failed=""; \
	for b in $(BUILD_DIR)/bench/bench_$(BENCH); do \
		[ -f "$$b" ] && [ -x "$$b" ] || continue; \
		echo "== $$b"; \
		{ "$$b" $(BENCH_FLAGS); echo $$? > $$out/rc; } | tee $$out/log; \
		[ "$$(cat $$out/rc)" = 0 ] || failed="$$failed $${b##*/}"; \
		grep '^RATIO ' $$out/log >> $$out/ratios || echo "RATIO $${b##*/bench_} - -" >> $$out/ratios; \
		ran=$$((ran + 1)); \
	done; \
	[ $$ran -gt 0 ] || { rm -rf $$out; echo "no benchmarks in $(BUILD_DIR)/bench"; exit 1; }; \
	echo; echo "== ratios (each against its floor, measured in the same run)"; \
	awk '$$3 == "-" { printf "%-20s  no ratio\n", $$2; next } \
		{ printf "%-20s %6.2fx  (goal <= %sx)  %s\n", $$2, $$3, $$4, $$3 <= $$4 ? "ok" : "OVER" }' $$out/ratios; \
	echo "(a ratio OVER its goal does not fail make bench; a failed benchmark does)"; \
	rm -rf $$out; \
	[ -z "$$failed" ] || { echo "failed:$$failed"; exit 1; }

# Kills a saver that drives the document editor with SIGKILL at random moments and checks the database after
# every kill: no document without lines, no line without its document, no totals that differ from the lines.
KILLS ?= 1000
crashtest: build
	QT_QPA_PLATFORM=offscreen $(BUILD_DIR)/bin/brevora-crashtest uccidi $(KILLS)

# libFuzzer targets, one per parser of outside input, built with clang and the sanitizers in their own folder
# and run for RUNS executions each from the seeds in fuzz/corpus/<target>. New inputs the fuzzer finds go to
# $(FUZZ_DIR)/corpus, a crash or hang to $(FUZZ_DIR)/artifacts. Not part of the test suite.
FUZZ_DIR ?= build-fuzz
RUNS ?= 1000000
FUZZ_TARGETS = template filter script cp1252 server_answers zip
# Temporary files on a memory file system: the ZIP target unpacks into one for every input.
FUZZ_TMP := $(shell [ -w /dev/shm ] && echo /dev/shm || echo /tmp)
FUZZ_ENV = TMPDIR=$(FUZZ_TMP) LSAN_OPTIONS=suppressions=$(CURDIR)/fuzz/lsan.supp UBSAN_OPTIONS=print_stacktrace=1 QT_QPA_PLATFORM=offscreen

fuzz: deps
	@bash scripts/install-deps.sh --fuzz
	@if [ ! -f $(FUZZ_DIR)/build.ninja ]; then \
		cmake -S fuzz -B $(FUZZ_DIR) -G Ninja -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_BUILD_TYPE=RelWithDebInfo; \
	fi
	cmake --build $(FUZZ_DIR) -j $(JOBS) --target $(addprefix fuzz_,$(FUZZ_TARGETS))
	@mkdir -p $(FUZZ_DIR)/artifacts $(FUZZ_DIR)/logs; \
	for t in $(FUZZ_TARGETS); do \
		mkdir -p $(FUZZ_DIR)/corpus/$$t; \
		echo "== $$t"; \
		$(FUZZ_ENV) $(FUZZ_DIR)/fuzz_$$t -runs=$(RUNS) -timeout=10 -rss_limit_mb=4096 -max_len=65536 \
			-print_final_stats=1 -artifact_prefix=$(FUZZ_DIR)/artifacts/$$t- \
			$(FUZZ_DIR)/corpus/$$t fuzz/corpus/$$t > $(FUZZ_DIR)/logs/$$t.log 2>&1; \
		rc=$$?; grep -E '^(Done|stat::number_of_executed_units|stat::peak_rss_mb)' $(FUZZ_DIR)/logs/$$t.log; \
		[ $$rc -eq 0 ] || { tail -n 40 $(FUZZ_DIR)/logs/$$t.log; echo "fuzz_$$t failed: $(FUZZ_DIR)/logs/$$t.log"; exit 1; }; \
	done

clean:
	rm -rf $(BUILD_DIR) $(SANITIZE_DIR) $(FUZZ_DIR)
