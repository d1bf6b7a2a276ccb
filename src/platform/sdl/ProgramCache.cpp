#include "platform/sdl/ProgramCache.h"

#include <unistd.h>

#include <cerrno>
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

void put(std::vector<unsigned char>& out, const void* p, size_t n) {
    const auto* b = static_cast<const unsigned char*>(p);
    out.insert(out.end(), b, b + n);
}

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
    std::error_code ec;
    std::filesystem::create_directories(dir_, ec);
    if (ec) {
        why = "cannot make the folder '" + dir_ + "' (" + ec.message() + ")";
        return false;
    }
    std::vector<unsigned char> bytes;
    bytes.reserve(kHeader + binary.size());
    put(bytes, kMagic, sizeof kMagic);
    put(bytes, &key, 8);
    put(bytes, &format, 4);
    const auto size = static_cast<uint32_t>(binary.size());
    put(bytes, &size, 4);
    put(bytes, binary.data(), binary.size());
    // Another copy of the game may be writing the same entry: each writes its own temporary
    // file, and a rename puts a whole entry in place.
    const std::string path = pathOf(key);
    const std::string tmp = path + ".tmp" + std::to_string(static_cast<long>(getpid()));
    {
        errno = 0;
        std::ofstream out(tmp, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
        out.close();
        if (!out) {
            const int e = errno;
            why = "cannot write '" + tmp + "' (" + (e ? std::strerror(e) : "the write failed") + ")";
            std::filesystem::remove(tmp, ec);
            return false;
        }
    }
    std::filesystem::rename(tmp, path, ec);
    if (ec) {
        why = "cannot write '" + path + "' (" + ec.message() + ")";
        std::filesystem::remove(tmp, ec);
        return false;
    }
    return true;
}
