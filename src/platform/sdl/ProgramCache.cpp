#include "platform/sdl/ProgramCache.h"

#include "platform/Prefs.h"

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>

namespace {

// An entry: this mark, the key, the binary's format and size, then the binary.
constexpr char kMagic[8] = {'G', 'W', 'P', 'R', 'O', 'G', '1', '\n'};
constexpr size_t kHeader = sizeof kMagic + 8 + 4 + 4;
// Far above any of the renderer's programs (a few kB each): a larger size is a damaged file.
constexpr uint32_t kMaxBinary = 64u << 20;

}  // namespace

uint64_t ProgramCache::keyOf(std::string_view driver, std::string_view source) {
    uint64_t h = 1469598103934665603ull;
    auto mix = [&h](std::string_view s) {
        for (unsigned char c : s) h = (h ^ c) * 1099511628211ull;
    };
    mix(driver);
    mix(std::string_view("\0", 1));  // "ab" + "c" is not "a" + "bc"
    mix(source);
    return h;
}

std::string ProgramCache::pathOf(uint64_t key) const {
    char name[32];
    std::snprintf(name, sizeof name, "%016llx.bin", static_cast<unsigned long long>(key));
    return dir_ + "/" + name;
}

bool ProgramCache::load(uint64_t key, uint32_t& format, std::vector<unsigned char>& binary) const {
    if (!on()) return false;
    std::ifstream in(pathOf(key), std::ios::binary);
    if (!in) return false;
    const std::vector<unsigned char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (bytes.size() < kHeader || std::memcmp(bytes.data(), kMagic, sizeof kMagic) != 0) return false;
    uint64_t storedKey = 0;
    uint32_t storedFormat = 0, size = 0;
    std::memcpy(&storedKey, bytes.data() + sizeof kMagic, 8);
    std::memcpy(&storedFormat, bytes.data() + sizeof kMagic + 8, 4);
    std::memcpy(&size, bytes.data() + sizeof kMagic + 12, 4);
    if (storedKey != key || size == 0 || size > kMaxBinary || bytes.size() != kHeader + size) return false;
    format = storedFormat;
    binary.assign(bytes.begin() + static_cast<std::ptrdiff_t>(kHeader), bytes.end());
    return true;
}

bool ProgramCache::store(uint64_t key, uint32_t format, const std::vector<unsigned char>& binary,
                         std::string& why) const {
    if (!on()) return false;
    if (binary.empty() || binary.size() > kMaxBinary) {
        why = "the driver gave no usable program binary";
        return false;
    }
    std::string bytes;
    bytes.reserve(kHeader + binary.size());
    bytes.append(kMagic, sizeof kMagic);
    const auto size = static_cast<uint32_t>(binary.size());
    bytes.append(reinterpret_cast<const char*>(&key), 8);
    bytes.append(reinterpret_cast<const char*>(&format), 4);
    bytes.append(reinterpret_cast<const char*>(&size), 4);
    bytes.append(reinterpret_cast<const char*>(binary.data()), binary.size());
    // Written as the saves are (a temporary file beside it, renamed over it): another copy of the
    // game writing the same entry never leaves half of one in place.
    const std::string path = pathOf(key);
    std::string failed;
    if (!writeFileReplacing(path, bytes, failed)) {
        why = "cannot write '" + path + "' (" + failed + ")";
        return false;
    }
    return true;
}
