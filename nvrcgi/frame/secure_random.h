// The kernel's secure random source, for session identifiers and salts.
#pragma once

#include <cstddef>

// Fills buf with size random bytes from getrandom, which blocks only until
// the kernel's pool has been seeded once after boot.  0, or -1.
int secure_random(unsigned char *buf, size_t size);
