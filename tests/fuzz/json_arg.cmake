# A handler's argument through json_parse_or_null.
nvr_add_fuzzer(fuzz_json_arg SOURCES fuzz_json_arg.cpp LIBS nvrcgi_frame nvr_fuzz_support)
