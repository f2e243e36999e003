// Running other programs.
#pragma once

#include <cstddef>

// Runs a fixed command text through the system shell and waits.  0 when it
// exited with status 0; -1 when the shell could not start, the command was
// killed by a signal, or it exited non-zero.  Only for fixed texts: never
// build its text from request values.
int run_command(const char *command);

// Runs argv[0] (looked up in PATH) with the given argument vector, without
// any shell, and waits; the same result rule.  This is the runner for any
// command that carries a value from a request.
int run_argv(const char *const argv[]);

// run_argv, with the child's standard output read through a pipe into out:
// at most size - 1 bytes, terminated (the rest is read and dropped, so the
// child never blocks).  The same result rule.
int run_argv_output(const char *const argv[], char *out, size_t size);
