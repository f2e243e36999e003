// The endpoint modules, registered in module order before the entry runs
// and removed after it returns.
#pragma once

#include <span>

#include "registry.h"

struct module_table {
    const char *name;
    std::span<const webreq> table;
};

// All modules, in registration order.
std::span<const module_table> nvrcgi_modules();
void modules_register();
void modules_unregister();
