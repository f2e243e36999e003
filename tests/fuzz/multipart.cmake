# The multipart parser: boundary line, then the body.
nvr_add_fuzzer(fuzz_multipart SOURCES fuzz_multipart.cpp LIBS nvrcgi_frame nvr_fuzz_support)
