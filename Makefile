# make test   install what the build needs, build everything, run every test
#             (one test per process, then each test program whole and shuffled)
# make run    ENGINE=<name> [ARGS="..."] [RUNDIR=<dir>]: run one program in the foreground
# make bench  run the benchmarks that exist
# make clean  remove the build tree

BUILD   ?= build
ENGINE  ?=
ARGS    ?=
RUNDIR  ?=
DEFAULT_ENGINE := miret
JOBS    ?= $(shell nproc 2>/dev/null || echo 2)

.PHONY: test build configure run bench clean deps

deps:
	@scripts/install-deps

configure:
	@if [ ! -f $(BUILD)/build.ninja ]; then cmake -S . -B $(BUILD) -G Ninja; fi

build: deps configure
	@cmake --build $(BUILD) -j $(JOBS)

# The test deadlines are scaled for this machine (scripts/test-time-scale) unless
# ENGINE_TEST_TIME_SCALE is set.
test: build
	@[ ! -x $(BUILD)/bin/protocol_stress ] || $(BUILD)/bin/protocol_stress --settings
	@set -- $$(scripts/test-time-scale); scale=$$1; shift; \
	  echo "Test deadlines scaled by $$scale ($$*): ENGINE_TEST_TIME_SCALE=$$scale"; \
	  export ENGINE_TEST_TIME_SCALE=$$scale; \
	  (cd $(BUILD) && ctest --output-on-failure -j $(JOBS) --timeout 900) && \
	  scripts/run-tests-whole $(BUILD) $(JOBS)

run: deps configure
	@scripts/run-program "$(BUILD)" "$(ENGINE)" "$(DEFAULT_ENGINE)" "$(RUNDIR)" $(ARGS)

bench: build
	@scripts/bench "$(BUILD)"

clean:
	rm -rf $(BUILD)
