// The configuration store: key/value parameters.
//
// Parameters are texts under a key, in the same database files as the records
// (path first, as in store.h).  A reader passes the default it wants for a
// missing key; a fresh configuration database already holds the factory
// values of the common keys (defaults.cpp).
#pragma once

#include <cstddef>
#include <string_view>

// The integer stored under key, or def when the key is missing or its value is
// not a whole decimal integer.
int get_param_int(std::string_view path, std::string_view key, int def);

// Copies the text stored under key into buf, cut at size - 1; def (nullptr
// meaning empty) when the key is missing.  0 when the key was found, else -1.
int get_param_value(std::string_view path, std::string_view key, char *buf, size_t size, const char *def);

// Store a value under key, creating the key when it is missing.
int set_param_int(std::string_view path, std::string_view key, int value);
int set_param_value(std::string_view path, std::string_view key, std::string_view value);

// Non-zero when key does not exist (1), or the store cannot be read (-1); 0 when it exists.
int check_param_key(std::string_view path, std::string_view key);

// Creates key with value.  A key that already exists takes the value, so two
// processes that both saw the key missing do not lose either write.
int add_param_value(std::string_view path, std::string_view key, std::string_view value);
