#include "platform/Prefs.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iostream>
#include <sstream>

namespace {

constexpr const char* kHeader = "# Green Wave saved progress";

bool validKey(const std::string& k) {
    if (k.empty() || k[0] == '#' || k.size() > 200) return false;
    for (char c : k)
        if (c == '=' || c == '\n' || c == '\r' || c == '\0') return false;
    return true;
}

bool parseInt32(const std::string& s, int& out) {
    if (s.empty() || s.size() > 11) return false;
    size_t i = 0;
    if (s[0] == '-') i = 1;
    if (i == s.size()) return false;
    for (size_t k = i; k < s.size(); ++k)
        if (s[k] < '0' || s[k] > '9') return false;
    const long long v = std::strtoll(s.c_str(), nullptr, 10);
    if (v < INT_MIN || v > INT_MAX) return false;
    out = static_cast<int>(v);
    return true;
}

std::string dirOf(const std::string& path) {
    const size_t slash = path.rfind('/');
    if (slash == std::string::npos) return ".";
    if (slash == 0) return "/";
    return path.substr(0, slash);
}

bool makeDirs(const std::string& dir) {
    if (dir.empty() || dir == "." || dir == "/") return true;
    struct stat st {};
    if (stat(dir.c_str(), &st) == 0) return S_ISDIR(st.st_mode);
    if (!makeDirs(dirOf(dir))) return false;
    return mkdir(dir.c_str(), 0755) == 0 || errno == EEXIST;
}

bool writeAll(int fd, const std::string& data) {
    size_t done = 0;
    while (done < data.size()) {
        const ssize_t n = ::write(fd, data.data() + done, data.size() - done);
        if (n < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        done += static_cast<size_t>(n);
    }
    return true;
}

}  // namespace

PreferenceStore::PreferenceStore(std::string path) : path_(std::move(path)) {}

std::string PreferenceStore::defaultPath() {
    const char* xdg = std::getenv("XDG_DATA_HOME");
    if (xdg && *xdg) return std::string(xdg) + "/greenwave/prefs.txt";
    const char* home = std::getenv("HOME");
    return std::string(home && *home ? home : ".") + "/.local/share/greenwave/prefs.txt";
}

std::optional<std::map<std::string, int>> PreferenceStore::parse(const std::string& text, std::string* error) {
    std::map<std::string, int> out;
    std::istringstream in(text);
    std::string line;
    int lineNo = 0;
    while (std::getline(in, line)) {
        ++lineNo;
        if (line.empty() || line[0] == '#') continue;
        const size_t eq = line.find('=');
        int v = 0;
        if (eq == std::string::npos || !validKey(line.substr(0, eq)) || !parseInt32(line.substr(eq + 1), v)) {
            if (error) *error = "line " + std::to_string(lineNo) + " is not 'key=integer'";
            return std::nullopt;
        }
        out[line.substr(0, eq)] = v;
    }
    if (!text.empty() && text.back() != '\n') {
        if (error) *error = "the last line is cut short";
        return std::nullopt;
    }
    return out;
}

std::string PreferenceStore::format(const std::map<std::string, int>& values) {
    std::string s = std::string(kHeader) + "\n";
    for (const auto& [k, v] : values) s += k + "=" + std::to_string(v) + "\n";
    return s;
}

void PreferenceStore::load() {
    values_.clear();
    if (path_.empty()) return;
    std::ifstream f(path_, std::ios::binary);
    if (!f) {
        if (errno != ENOENT)
            std::cerr << "greenwave: cannot read the saved progress '" << path_ << "' (" << std::strerror(errno)
                      << "); starting from defaults\n";
        return;
    }
    std::ostringstream ss;
    ss << f.rdbuf();
    std::string error;
    auto parsed = parse(ss.str(), &error);
    if (parsed) {
        values_ = std::move(*parsed);
        return;
    }
    // Keep the damaged file beside the new one so that nothing is lost.
    std::string aside = path_ + ".corrupt";
    struct stat st {};
    for (int n = 1; stat(aside.c_str(), &st) == 0 && n < 1000; ++n) aside = path_ + ".corrupt-" + std::to_string(n);
    if (std::rename(path_.c_str(), aside.c_str()) == 0) {
        std::cerr << "greenwave: the saved progress '" << path_ << "' is damaged (" << error
                  << "); starting from defaults, the damaged file is kept as '" << aside << "'\n";
    } else {
        std::cerr << "greenwave: the saved progress '" << path_ << "' is damaged (" << error
                  << ") and could not be moved aside (" << std::strerror(errno) << "); starting from defaults\n";
    }
}

int PreferenceStore::getInt(const std::string& key, int defaultValue) const {
    auto it = values_.find(key);
    return it == values_.end() ? defaultValue : it->second;
}

void PreferenceStore::setInt(const std::string& key, int value) {
    if (!validKey(key)) return;
    values_[key] = value;
}

bool PreferenceStore::save() {
    if (path_.empty()) {
        if (onSaved) onSaved(*this);
        return true;
    }
    auto fail = [&](const std::string& what) {
        if (!reportedSaveFailure_) {
            std::cerr << "greenwave: could not save progress to '" << path_ << "' (" << what << ": "
                      << std::strerror(errno) << "); the game goes on and the old save is kept\n";
            reportedSaveFailure_ = true;
        }
        return false;
    };
    const std::string dir = dirOf(path_);
    if (!makeDirs(dir)) return fail("creating the folder");
    const std::string tmp = path_ + ".tmp";
    const int fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0) return fail("creating the temporary file");
    if (!writeAll(fd, format(values_)) || ::fsync(fd) != 0) {
        const int e = errno;
        ::close(fd);
        ::unlink(tmp.c_str());
        errno = e;
        return fail("writing");
    }
    if (::close(fd) != 0) {
        ::unlink(tmp.c_str());
        return fail("closing");
    }
    if (std::rename(tmp.c_str(), path_.c_str()) != 0) {
        const int e = errno;
        ::unlink(tmp.c_str());
        errno = e;
        return fail("replacing the old file");
    }
    const int dfd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dfd >= 0) {
        ::fsync(dfd);
        ::close(dfd);
    }
    reportedSaveFailure_ = false;
    if (onSaved) onSaved(*this);
    return true;
}
