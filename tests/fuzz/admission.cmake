# The admission check: Origin, Referer and Host compared, the session cookie
# read, and the class check of every registered endpoint for each account type.
nvr_add_fuzzer(fuzz_admission SOURCES fuzz_admission.cpp LIBS nvrcgi_modules nvr_fuzz_support)
