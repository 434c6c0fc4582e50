# Thin wrapper over CMake. `make run` starts the game, `make test` runs every test.
BUILD   ?= build
JOBS    ?= $(shell nproc)
CMAKE_FLAGS ?=
ARGS    ?=

.PHONY: all deps configure test run data pictures bench fuzz asan clean

all: configure
	cmake --build $(BUILD) -j $(JOBS)

deps:
	@tools/install-deps.sh

configure: deps
	@test -f $(BUILD)/CMakeCache.txt || cmake -S . -B $(BUILD) $(CMAKE_FLAGS)

test: all
	cd $(BUILD) && ctest --output-on-failure -j $(JOBS)

# The data tree is written by the generator once it is built.
data: all
	@if [ -x $(BUILD)/contentgen ]; then $(BUILD)/contentgen $(BUILD)/data; \
	else mkdir -p $(BUILD)/data/bin; fi

run: data
	cd $(BUILD)/data/bin && ../../volo $(ARGS)

# Pictures of every generated model through the viewer, in build/pictures.
pictures: data
	tools/pictures.sh $(BUILD)

bench: data
	@for b in $(BUILD)/bench_*; do echo "== $$b"; $$b; done

# libFuzzer binaries (build-fuzz/fuzz_NAME), built with clang in their own
# tree; only the fuzz targets and what they link are built.
fuzz: deps
	@test -f build-fuzz/CMakeCache.txt || CC=clang CXX=clang++ cmake -S . -B build-fuzz -DVOLO_FUZZ=ON
	cmake --build build-fuzz -j $(JOBS) --target fuzz_targets

# The test suite under AddressSanitizer and UndefinedBehaviorSanitizer. The
# data generator's whole-tree runs and the prairie's whole mission (two
# flights of 3000 frames with a screenshot every 5) take many minutes each
# when instrumented; they are left to the normal suite, the prairie's code
# being run under the sanitizers by its own tests and the other flights
# (ASAN_ALL=1 runs them too).
ASAN_EXCLUDE = $(if $(ASAN_ALL),,-E '^tools_contentgen|^game_worlds_prairie_mission')
# The tests' shared data tree is written by the uninstrumented generator
# when the normal build has one (the same bytes, minutes sooner).
asan: deps
	@test -f build-asan/CMakeCache.txt || cmake -S . -B build-asan -DVOLO_SANITIZE=ON -DCMAKE_BUILD_TYPE=Debug
	@if [ -x $(BUILD)/contentgen ]; then cmake -S . -B build-asan -DVOLO_TREE_GENERATOR=$(abspath $(BUILD))/contentgen >/dev/null; fi
	cmake --build build-asan -j $(JOBS)
	cd build-asan && ctest --output-on-failure -j $(JOBS) $(ASAN_EXCLUDE)

clean:
	rm -rf $(BUILD) build-fuzz build-asan
