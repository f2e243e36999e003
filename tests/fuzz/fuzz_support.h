// What the fuzz targets share: a private device root, request input from
// the fuzzer's bytes, and checks that stop the run with a message.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <set>
#include <string>

// Makes a fresh device root (NVR_ROOT, with its "/tmp" and "/dev/shm"),
// removed at exit.
// Call from LLVMFuzzerInitialize, before anything resolves a device path.
void fuzz_make_root();

// A read-only stream over the bytes (valid while they are).
FILE *fuzz_input(const uint8_t *data, size_t size);

// Names of the files in a folder of the root ("/tmp").
std::set<std::string> fuzz_tmp_files(const char *folder = "/tmp");
// Deletes every file in a folder of the root ("/tmp").
void fuzz_clear_tmp(const char *folder = "/tmp");

// Stops the run (a crash for the fuzzer) when a property does not hold.
void fuzz_check(bool holds, const char *what);
