#include "trans.h"

#include <algorithm>
#include <cstring>
#include <string_view>

#include "text.h"
#include "texts.h"

namespace {

struct language {
    const char *name;
    const std::span<const key_text> *texts;
};

// The installed languages.  A language of the web pages that is not here
// gets the English texts.
const language LANGUAGES[] = {
    {"en-US", &english_texts},
};

// Pointers, so that nothing here needs initialising when a request starts.
const std::span<const key_text> *in_force = &english_texts;

} // namespace

int trans_init(const char *language_name)
{
    in_force = &english_texts;
    for (const language &l : LANGUAGES) {
        if (language_name && std::string_view(language_name) == l.name) {
            in_force = l.texts;
            return 0;
        }
    }
    return -1;
}

int trans_get_value(int64_t key, char *buf, size_t size)
{
    if (!buf || size == 0)
        return -1;
    const std::span<const key_text> texts = *in_force;
    auto it = std::lower_bound(texts.begin(), texts.end(), key, [](const key_text &t, int64_t k) { return t.key < k; });
    const bool found = it != texts.end() && it->key == key;
    copy_text(buf, size, found ? it->text : "");
    return found ? 0 : -1;
}

void trans_deinit()
{
    in_force = &english_texts;
}
