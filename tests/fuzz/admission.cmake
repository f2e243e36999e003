# The admission check: Origin, Referer and Host compared, the session cookie read.
nvr_add_fuzzer(fuzz_admission SOURCES fuzz_admission.cpp LIBS nvrcgi_frame nvr_fuzz_support)
