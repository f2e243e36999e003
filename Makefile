# The two commands of the README, and the pieces they are made of.
BUILD ?= build
JOBS ?= 2

.PHONY: demo test setup build clean

demo: build
	scripts/demo

test: build
	cd $(BUILD) && ctest -j$(JOBS) --output-on-failure

setup:
	scripts/setup

build: setup
	cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo
	cmake --build $(BUILD) -j$(JOBS)

clean:
	rm -rf $(BUILD) demo-root
