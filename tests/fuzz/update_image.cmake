# The update tool's image reader: arbitrary header and part table bytes.
nvr_add_fuzzer(fuzz_update_image SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/fuzz_update_image.cpp
               LIBS update_core nvr_fuzz_support)
