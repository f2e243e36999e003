/*
 * Finds and maps the bank digits in the boot variables, and stores table entries together with the
 * boot variables in one environment write. bank_digit returns a pointer into the caller's text, so
 * the digit can be rewritten in place.
 */
#include "banks.h"

#include "env_batch.h"

#include <cstring>
#include <vector>

char *bank_digit(char *text, const char *marker)
{
    char *found = std::strstr(text, marker);
    // Only the first marker counts, and a marker at the very end of the text has no digit.
    if (!found || found[std::strlen(marker)] == '\0')
        return nullptr;
    return found + std::strlen(marker);
}

char other_bank(char digit)
{
    return digit == '1' ? '2' : digit == '2' ? '1' : digit;
}

int kernel_partition(char digit)
{
    return digit == '1' ? int{PT_KER1} : digit == '2' ? int{PT_KER2} : -1;
}

int filesys_partition(char digit)
{
    return digit == '1' ? int{PT_FS1} : digit == '2' ? int{PT_FS2} : -1;
}

bool bank_unfinished(const ptable_entry &entry)
{
    return entry.name[0] != '\0' && entry.size == 0;
}

int store_boot_settings(std::span<const table_change> entries, const char *bootargs, const char *bootcmd)
{
    std::vector<env_setting> settings;
    std::vector<ptable_text> texts;
    // Without the reserve, a later push_back could move the texts and leave earlier pointers
    // dangling.
    texts.reserve(entries.size()); // the settings point into it
    for (const table_change &change : entries) {
        texts.push_back(ptable_entry_text(change.entry));
        settings.push_back({PTABLE_NAMES[change.index], texts.back().data()});
    }
    if (bootargs && *bootargs)
        settings.push_back({"bootargs", bootargs});
    if (bootcmd && *bootcmd)
        settings.push_back({"bootcmd", bootcmd});
    return hs_setenv_all(settings);
}
