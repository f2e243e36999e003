# Request capture and the method branch: CGI variables, empty line, body.
# exit() is wrapped so that the upload branch's exit status 255 returns to
# the target instead of ending the fuzzer; rename() to see what was moved.
nvr_add_fuzzer(fuzz_request SOURCES fuzz_request.cpp LIBS nvrcgi_frame nvr_fuzz_support)
target_link_options(fuzz_request PRIVATE -Wl,--wrap=exit -Wl,--wrap=rename)
