# Two entry points for a newcomer: `make demo` and `make test`. Each first
# installs the Debian packages it needs and the machine lacks (tools/setup.sh).
BUILD ?= build
RELEASE ?= build-release
JOBS ?= $(shell nproc 2>/dev/null || echo 2)
EXAMPLE ?= four_words
# The demo needs no Python module: `make demo` leaves it out of the build.
RELEASE_FLAGS ?= -DSYLLEX_PYTHON=ON
MAKEFLAGS += --no-print-directory

.PHONY: all demo test package clean

all:
	cmake -S . -B $(RELEASE) -DCMAKE_BUILD_TYPE=Release -DSYLLEX_TESTS=OFF $(RELEASE_FLAGS)
	cmake --build $(RELEASE) -j $(JOBS)

# The research commands on the bundled example, from its gold file to scores
# and test items with a plot, then the fixed-file program; outputs in demo/.
demo:
	@bash tools/setup.sh demo
	@$(MAKE) all RELEASE_FLAGS=-DSYLLEX_PYTHON=OFF
	@bash tools/demo.sh $(RELEASE) examples/$(EXAMPLE) demo

test:
	@bash tools/setup.sh test
	cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo $(CMAKE_FLAGS)
	cmake --build $(BUILD) -j $(JOBS)
	cd $(BUILD) && ctest --output-on-failure -j $(JOBS)

# A Debian package of everything installed, in $(RELEASE)/.
package: all
	cd $(RELEASE) && cpack

clean:
	rm -rf $(BUILD) $(RELEASE) demo
