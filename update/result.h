// How the update tool ends: a result code, its text on standard error and
// in the result log that the web pages read back after an upgrade.
#pragma once

#include <string_view>

enum update_result : int {
    UPDATE_OK = 0,
    UPDATE_FAILED = -1,
    UPDATE_VERIFY_FAILED = -2,
    UPDATE_ANALYSIS_FAILED = -3,
    UPDATE_PTB_FAILED = -4,
    UPDATE_BLD_FAILED = -5,
    UPDATE_HAL_FAILED = -6,
    UPDATE_DSP_FAILED = -7,
    UPDATE_KERNEL_FAILED = -8,
    UPDATE_FILESYS_FAILED = -9,
    UPDATE_CMDLINE_FAILED = -10,
    UPDATE_KERNEL1_MISMATCH = -11,
    UPDATE_KERNEL2_MISMATCH = -12,
    UPDATE_FIRMWARE_MISMATCH = -14,
};

inline constexpr const char PATH_UPDATE_LOG[] = "/mnt/nand/upfw.log";
// Each of the log's two records (the code, then the text) is NUL-padded to this.
inline constexpr size_t UPDATE_LOG_RECORD = 256;

// The standard text of a code ("unknow error!" for codes without one).
const char *update_result_text(int code);

// Prints text on standard error and replaces the result log with the code
// and the text.  Returns code, for the caller to exit with.
int report_result(int code, std::string_view text);
// The same with the code's standard text.
int report_result(int code);
