# make test   install what the build needs, build everything, run every test
#             (one test per process, then each test program whole and shuffled)
# make cost   [COLD=1]: what the build and each step of the tests cost here
# make run    ENGINE=<name> [ARGS="..."] [RUNDIR=<dir>]: run one program in the foreground
# make bench  run the benchmarks that exist
# make clean  remove the build tree

BUILD   ?= build
ENGINE  ?=
ARGS    ?=
RUNDIR  ?=
DEFAULT_ENGINE := miret
JOBS    ?= $(shell nproc 2>/dev/null || echo 2)

.PHONY: test build configure run bench clean deps cost

deps:
	@scripts/install-deps

configure:
	@if [ ! -f $(BUILD)/build.ninja ]; then cmake -S . -B $(BUILD) -G Ninja; fi

build: deps configure
	@cmake --build $(BUILD) -j $(JOBS)

# The test deadlines are scaled for this machine (scripts/test-time-scale) unless
# ENGINE_TEST_TIME_SCALE is set.
test: build
	@scripts/run-tests $(BUILD) $(JOBS)

# What the build and each step of the tests cost on this machine (COLD=1: from
# empty caches in a fresh build folder).
cost: deps
	@scripts/measure-cost $(if $(COLD),--cold) --jobs $(JOBS) $(BUILD)

run: deps configure
	@scripts/run-program "$(BUILD)" "$(ENGINE)" "$(DEFAULT_ENGINE)" "$(RUNDIR)" $(ARGS)

bench: build
	@scripts/bench "$(BUILD)"

clean:
	rm -rf $(BUILD)
