# make run:  install, build, create koru.db with the demo data if missing, serve it on 127.0.0.1:8080.
# make test: install, build, run the whole suite on SQLite and on PostgreSQL,
#            once more on SQLite under ThreadSanitizer and under Address- and
#            UndefinedBehaviorSanitizer, then the browser tests in headless Chromium.
# make bench: build and run the benchmarks in bench/ (not a test).
BUILD ?= build
JOBS ?= $(shell nproc)
# ccache, where installed, shortens rebuilds of the two presets and of clean clones.
export CMAKE_CXX_COMPILER_LAUNCHER ?= $(shell command -v ccache 2>/dev/null)
export CCACHE_BASEDIR ?= $(abspath ..)
export CCACHE_NOHASHDIR ?= 1
CMAKE_FLAGS ?= -DCMAKE_BUILD_TYPE=RelWithDebInfo $(if $(CI),-DKORU_WERROR=ON,)

.PHONY: all deps test-deps e2e-deps build build-tsan build-asan run test bench clean format

all: build

deps:
	@scripts/install-deps.sh

build: deps
	@cmake -S . -B $(BUILD) -G Ninja $(CMAKE_FLAGS) >/dev/null
	@cmake --build $(BUILD) -j $(JOBS)

# The same suite built with ThreadSanitizer, run once on SQLite.
build-tsan: deps
	@cmake --preset tsan $(if $(CI),-DKORU_WERROR=ON,) >/dev/null
	@cmake --build build-tsan -j $(JOBS)

# The same suite built with AddressSanitizer and UndefinedBehaviorSanitizer
# (float-cast-overflow included, every finding fatal), run once on SQLite.
build-asan: deps
	@cmake --preset asan $(if $(CI),-DKORU_WERROR=ON,) >/dev/null
	@cmake --build build-asan -j $(JOBS)

run: build
	@[ -f koru.db ] || $(BUILD)/koru db init --db koru.db --demo
	@$(BUILD)/koru summary --db koru.db
	@echo "Sign in at http://127.0.0.1:8080 as DEMO with the demo password printed when koru.db was made"
	@echo "(or set KORU_DEMO_PASSWORD before the first make run)."
	@mkdir -p work && $(BUILD)/koru serve --db koru.db --listen 127.0.0.1:8080 --work work --web web

e2e-deps:
	@scripts/install-e2e-deps.sh

test-deps:
	@scripts/install-test-deps.sh

test: build build-tsan build-asan test-deps e2e-deps
	@scripts/with-postgres.sh scripts/run-tests.sh $(BUILD) build-tsan build-asan

bench: deps
	@cmake -S . -B $(BUILD)-bench -G Ninja -DCMAKE_BUILD_TYPE=Release -DKORU_BENCH=ON >/dev/null
	@cmake --build $(BUILD)-bench -j $(JOBS) --target host_load
	@$(BUILD)-bench/bench/host_load
	@cmake --build $(BUILD)-bench -j $(JOBS) --target capture_bench && $(BUILD)-bench/bench/capture_bench
	@cmake --build $(BUILD)-bench -j $(JOBS) --target confirmation_list_bench && $(BUILD)-bench/bench/confirmation_list_bench
	@cmake --build $(BUILD)-bench -j $(JOBS) --target run_bench && $(BUILD)-bench/bench/run_bench
	@cmake --build $(BUILD)-bench -j $(JOBS) --target concept_variables_bench && $(BUILD)-bench/bench/concept_variables_bench
	@cmake --build $(BUILD)-bench -j $(JOBS) --target fee_run_bench && $(BUILD)-bench/bench/fee_run_bench
	@cmake --build $(BUILD)-bench -j $(JOBS) --target unattended_bench && $(BUILD)-bench/bench/unattended_bench
	@cmake --build $(BUILD)-bench -j $(JOBS) --target advances_bench && $(BUILD)-bench/bench/advances_bench
	@cmake --build $(BUILD)-bench -j $(JOBS) --target conversion_bench && $(BUILD)-bench/bench/conversion_bench
	@cmake --build $(BUILD)-bench -j $(JOBS) --target criteria_bench && $(BUILD)-bench/bench/criteria_bench
	@cmake --build $(BUILD)-bench -j $(JOBS) --target tips_bench && $(BUILD)-bench/bench/tips_bench
	@cmake --build $(BUILD)-bench -j $(JOBS) --target transfer_list_bench && $(BUILD)-bench/bench/transfer_list_bench
	@cmake --build $(BUILD)-bench -j $(JOBS) --target report_bench && $(BUILD)-bench/bench/report_bench --pdf

format:
	@git ls-files '*.cpp' '*.h' | xargs clang-format -i

clean:
	rm -rf $(BUILD)
