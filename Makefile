# Front door: `make run` and `make test`. Both install what is missing,
# configure and build into build/.
BUILD_DIR := build
JOBS := $(shell nproc)

.PHONY: all setup build run test package clean screenshots

all: build

setup:
	@scripts/setup.sh

$(BUILD_DIR)/CMakeCache.txt:
	cmake -S . -B $(BUILD_DIR) -DCMAKE_BUILD_TYPE=RelWithDebInfo

build: setup $(BUILD_DIR)/CMakeCache.txt
	cmake --build $(BUILD_DIR) -j $(JOBS)

run: build
	@scripts/run.sh $(BUILD_DIR)

# The private print service is stopped however ctest ends.
test: build
	cd $(BUILD_DIR) && trap 'ctest -R print_service_stop >/dev/null' EXIT INT TERM && \
	    ctest --output-on-failure -j $(JOBS)

# The Debian package, in build/.
package: build
	cd $(BUILD_DIR) && cpack -G DEB

screenshots: build
	@scripts/screenshots.sh $(BUILD_DIR)

clean:
	rm -rf $(BUILD_DIR)
