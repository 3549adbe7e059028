# Two entry points for a newcomer: `make demo` and `make test`. Each first
# installs the Debian packages it needs and the machine lacks (tools/setup.sh).
# Everything is built in Release in one folder, build/: the commands, the
# fixed-file program and the Python module (PYTHONPATH=build).
BUILD ?= build
JOBS ?= $(shell nproc 2>/dev/null || echo 2)
EXAMPLE ?= four_words
MAKEFLAGS += --no-print-directory
# A new build folder leaves the tests out (they need GoogleTest) until
# `make test` asks for them; an existing one keeps its choice.
TESTS = $(if $(wildcard $(BUILD)/CMakeCache.txt),,-DSYLLEX_TESTS=OFF)

.PHONY: all demo test package clean

all:
	cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=Release $(TESTS) $(CMAKE_FLAGS)
	cmake --build $(BUILD) -j $(JOBS)

# The research commands on the bundled example, from its gold file to scores
# and test items with a plot, then the fixed-file program; outputs in demo/.
demo:
	@bash tools/setup.sh demo
	@$(MAKE) all
	@bash tools/demo.sh $(BUILD) examples/$(EXAMPLE) demo

test:
	@bash tools/setup.sh test
	@$(MAKE) all TESTS=-DSYLLEX_TESTS=ON
	cd $(BUILD) && ctest --output-on-failure -j $(JOBS)

# A Debian package of everything installed, in $(BUILD)/.
package: all
	cd $(BUILD) && cpack

clean:
	rm -rf $(BUILD) demo
