// Fuzzes the saved-progress parser: any text either fails with a message naming the problem or
// gives values that write back and read again unchanged.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "platform/Prefs.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    std::string error;
    auto values = PreferenceStore::parse(text, &error);
    if (!values) {
        if (error.empty()) std::abort();  // a rejected file must say why
        return 0;
    }
    const std::string written = PreferenceStore::format(*values);
    std::string again;
    auto reread = PreferenceStore::parse(written, &again);
    if (!reread || *reread != *values) std::abort();  // the game must read back what it wrote
    return 0;
}
