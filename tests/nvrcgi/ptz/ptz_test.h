// Shared by the PTZ tests: requests through the built nvrcgi in one device
// root per test process, the records nvrcgi is expected to send, and JSON
// members of answers.
#pragma once

#include <string>

#include "module_test.h"
#include "text.h"
#include "wire/cameras.h"
#include "wire/ptz.h"

using PtzTest = testing_nvr::ModuleTest;

