# The two commands of the README, and the pieces they are made of.
#   make test   everything CI runs: the normal build's tests, the sanitizer
#               suite (clang, ASan+UBSan), then each fuzz target for
#               FUZZ_SECONDS; ends with the ctest summary of each stage
#   make check  the normal build's tests only, for quick local work
SHELL := /bin/bash
BUILD ?= build
SAN_BUILD ?= build-san
JOBS ?= 2
FUZZ_SECONDS ?= 60
# ccache (when installed) shares its cache between checkouts of the tree.
export CCACHE_BASEDIR := $(CURDIR)
export CCACHE_NOHASHDIR := 1
SUMMARY = $(abspath $(BUILD))/test-summary.txt

.PHONY: demo test check setup build build-san clean

demo: build
	scripts/demo

check: build
	cd $(BUILD) && ctest -j$(JOBS) --output-on-failure

# $(call ctest_stage,label,build folder,ctest arguments): runs one stage and
# adds its ctest summary line to $(SUMMARY).  A failing stage does not stop
# the later ones; the summary decides the result.
define ctest_stage
@cd $(2) && ctest -j$(JOBS) --output-on-failure $(3) 2>&1 | tee ctest-$(1).log; \
	  line=$$(grep -E '^[0-9]+% tests passed' ctest-$(1).log || echo "no test summary: ctest failed to run"); \
	  printf '%-10s %s\n' "$(1):" "$$line" >> $(SUMMARY)
endef

test: build build-san
	@rm -f $(SUMMARY)
	$(call ctest_stage,normal,$(BUILD),)
	$(call ctest_stage,sanitizer,$(SAN_BUILD),-LE fuzz)
	$(call ctest_stage,fuzz,$(SAN_BUILD),-L fuzz)
	@echo "== make test: ctest summary of each stage =="
	@cat $(SUMMARY)
	@# The closing line counts every test of every stage; a stage without a
	@# summary counts as a failure.
	@awk '/tests failed out of/ { total += $$NF; failed += $$(NF-5); next } { failed++ } \
	  END { printf "tests: %d passed, %d failed\n", total - failed, failed; exit failed != 0 }' $(SUMMARY)

setup:
	scripts/setup

build: setup
	cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo -DNVR_WERROR=ON
	cmake --build $(BUILD) -j$(JOBS)

# One sanitized clang build serves the sanitizer suite and the fuzz targets.
build-san: setup
	cmake -S . -B $(SAN_BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_C_COMPILER=clang \
	  -DCMAKE_CXX_COMPILER=clang++ -DNVR_WERROR=ON -DNVR_SANITIZE=ON -DNVR_FUZZ=ON -DNVR_BENCH=OFF \
	  -DNVR_FUZZ_SECONDS=$(FUZZ_SECONDS)
	cmake --build $(SAN_BUILD) -j$(JOBS)

clean:
	rm -rf $(BUILD) $(SAN_BUILD) demo-root
