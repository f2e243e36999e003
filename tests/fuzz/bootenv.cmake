# The boot environment loader: arbitrary bytes in both copies.
nvr_add_fuzzer(fuzz_bootenv_load SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/fuzz_bootenv_load.cpp
               LIBS bootenv_static nvr_fuzz_support)
