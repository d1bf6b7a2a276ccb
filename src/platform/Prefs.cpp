/*
 * Keeps the progress record in memory and moves it to and from disk with POSIX calls. load()
 * settles target_ first, following a link at path_, then takes the lock, reads the text and fills
 * values_; save() formats values_ and hands the text to replaceFile(), which writeFileReplacing()
 * shares. Once savingOff_ is set nothing here clears it, so later saves to a file return false at
 * once. Call load() before the first save(): a save without it would put a plain file in place of
 * a link and drop the values already on disk.
 */
#include "platform/Prefs.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iostream>

#include "platform/SaveFolder.h"

namespace {

constexpr const char* kHeader = "# Green Wave saved progress";

// A key has to come through format() and parseLines() unchanged. An '=' or a line end would split
// it, a leading '#' would turn its line into a comment, and outer blanks would be trimmed away, so
// " level" would come back as "level".
bool validKey(const std::string& k) {
    if (k.empty() || k[0] == '#' || k.size() > 200) return false;
    if (k.front() == ' ' || k.front() == '\t' || k.back() == ' ' || k.back() == '\t') return false;
    for (char c : k)
        if (c == '=' || c == '\n' || c == '\r' || c == '\0') return false;
    return true;
}

bool parseInt32(const std::string& s, int& out) {
    // Eleven characters hold the longest int, "-2147483648", and keep strtoll far from its own
    // overflow. Longer text is refused even when only zeros make it long, as in "000000000007".
    if (s.empty() || s.size() > 11) return false;
    size_t i = 0;
    if (s[0] == '-') i = 1;
    if (i == s.size()) return false;
    for (size_t k = i; k < s.size(); ++k)
        if (s[k] < '0' || s[k] > '9') return false;
    const long long v = std::strtoll(s.c_str(), nullptr, 10);
    // Ten digits can still be too many: "2147483648" passes the digit check and is turned down
    // here.
    if (v < INT_MIN || v > INT_MAX) return false;
    out = static_cast<int>(v);
    return true;
}

std::string trim(const std::string& s) {
    const size_t a = s.find_first_not_of(" \t");
    if (a == std::string::npos) return {};
    const size_t b = s.find_last_not_of(" \t");
    return s.substr(a, b - a + 1);
}

// "a/b.txt" gives "a", "/b.txt" gives "/" and a bare "b.txt" gives ".", so the result can be
// opened as a folder in each case.
std::string dirOf(const std::string& path) {
    const size_t slash = path.rfind('/');
    if (slash == std::string::npos) return ".";
    if (slash == 0) return "/";
    return path.substr(0, slash);
}

std::string baseOf(const std::string& path) {
    const size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// Creates the folder and its parents. On failure errno says why (ENOTDIR when a part of the path
// is a file).
bool makeDirs(const std::string& dir) {
    // Repeated dirOf() ends at "." or "/", which is where the recursion stops.
    if (dir.empty() || dir == "." || dir == "/") return true;
    struct stat st {};
    if (stat(dir.c_str(), &st) == 0) {
        if (S_ISDIR(st.st_mode)) return true;
        errno = ENOTDIR;
        return false;
    }
    if (errno != ENOENT) return false;
    if (!makeDirs(dirOf(dir))) return false;
    if (mkdir(dir.c_str(), 0755) == 0) return true;
    // EEXIST means the name appeared after the stat above, for example made by another process. A
    // folder there serves as well as our own; anything else is reported as ENOTDIR.
    if (errno != EEXIST) return false;
    if (stat(dir.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) return true;
    errno = ENOTDIR;
    return false;
}

// write() may take fewer bytes than asked, so the loop goes on from `done` until all are out. A
// call interrupted by a signal has written nothing and is repeated with the same range.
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

std::string lineList(const std::vector<int>& lines) {
    std::string s = lines.size() == 1 ? "line " : "lines ";
    for (size_t i = 0; i < lines.size() && i < 5; ++i) s += (i ? ", " : "") + std::to_string(lines[i]);
    if (lines.size() > 5) s += " and " + std::to_string(lines.size() - 5) + " more";
    return s;
}

// The temporary files of a save are "." + the save's name + "." + six characters of mkstemp.
bool isOurTemporary(const std::string& name, const std::string& base) {
    // This must agree with the name built in replaceFile(), because removeStaleTemporaries()
    // deletes whatever matches. For prefs.txt, ".prefs.txt.a1B2c3" matches and ".prefs.txt.a1B2"
    // does not.
    const std::string prefix = "." + base + ".";
    return name.size() == prefix.size() + 6 && name.compare(0, prefix.size(), prefix) == 0;
}

// Puts data in place of target: a fresh temporary file beside it (O_EXCL, never through a link,
// in the same folder so that the rename stays on one file system, with the old file's mode),
// flushed, renamed over target, then the folder flushed. On failure the temporary file is gone,
// errno says why and step names what failed.
bool replaceFile(const std::string& dir, const std::string& target, const std::string& data, std::string& step) {
    // mkostemp writes its six characters into this string, so tmp then holds the real name for the
    // rename or the unlink. The caller passes dirOf(target) as dir.
    std::string tmp = dir + "/." + baseOf(target) + ".XXXXXX";
    const int fd = ::mkostemp(tmp.data(), O_CLOEXEC);
    if (fd < 0) {
        step = "creating a temporary file in '" + dir + "'";
        return false;
    }
    struct stat old {};
    // mkostemp creates the file with mode 0600. Without this step a save readable by others would
    // lose that permission when first replaced. With no old file the mode stays 0600.
    if (::stat(target.c_str(), &old) == 0 && S_ISREG(old.st_mode)) ::fchmod(fd, old.st_mode & 07777);
    // close() and unlink() can change errno, so the cause is set aside first and restored for the
    // caller's message. stillOpen is false once close() has been tried, as a second close could
    // hit a descriptor number handed out again.
    auto undo = [&](const char* what, bool stillOpen) {
        const int e = errno;
        if (stillOpen) ::close(fd);
        ::unlink(tmp.c_str());
        errno = e;
        step = what;
        return false;
    };
    // The data must be on disk before the rename. Otherwise a power cut could leave the save's
    // name on an empty or half-written file.
    if (!writeAll(fd, data) || ::fsync(fd) != 0) return undo("writing", true);
    if (::close(fd) != 0) return undo("closing", false);
    if (std::rename(tmp.c_str(), target.c_str()) != 0) return undo("replacing the old file", false);
    // The new file is already in place, so trouble with flushing the folder does not turn the
    // result into a failure: callers would then report that the old save is kept.
    const int dfd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dfd >= 0) {
        ::fsync(dfd);
        ::close(dfd);
    }
    return true;
}

}  // namespace

PreferenceStore::PreferenceStore(std::string path) : path_(std::move(path)), target_(path_) {}

PreferenceStore::~PreferenceStore() {
    // Closing the descriptor gives up the flock; the lock file itself stays in the folder.
    if (lockFd_ >= 0) ::close(lockFd_);
}

std::string PreferenceStore::defaultPath() {
    const SaveFolder folder = resolveSaveFolder(currentSaveEnvironment());
    return folder.dir.empty() ? std::string() : folder.dir + "/prefs.txt";
}

PreferenceStore::Lines PreferenceStore::parseLines(const std::string& text) {
    Lines out;
    size_t pos = 0;
    // Left in, these three bytes would stick to the first line: the header would no longer begin
    // with '#' and would count as a bad line.
    if (text.compare(0, 3, "\xEF\xBB\xBF") == 0) pos = 3;
    int lineNo = 0;
    while (pos < text.size()) {
        size_t end = text.find('\n', pos);
        if (end == std::string::npos) end = text.size();
        std::string line = text.substr(pos, end - pos);
        pos = end + 1;
        // Blank and comment lines are counted too, so the reported numbers match those in a text
        // editor.
        ++lineNo;
        if (!line.empty() && line.back() == '\r') line.pop_back();
        const std::string t = trim(line);
        if (t.empty() || t[0] == '#') continue;
        const size_t eq = t.find('=');
        int v = 0;
        if (eq == std::string::npos) {
            out.badLines.push_back(lineNo);
            continue;
        }
        // The first '=' splits the line: "a=b=1" gives the key "a" and the value text "b=1", which
        // parseInt32() refuses, so the whole line is bad.
        const std::string key = trim(t.substr(0, eq));
        if (!validKey(key) || !parseInt32(trim(t.substr(eq + 1)), v)) {
            out.badLines.push_back(lineNo);
            continue;
        }
        out.values[key] = v;
    }
    return out;
}

std::optional<std::map<std::string, int>> PreferenceStore::parse(const std::string& text, std::string* error) {
    Lines l = parseLines(text);
    if (!l.badLines.empty()) {
        if (error) *error = lineList(l.badLines) + " not 'key=integer'";
        return std::nullopt;
    }
    return std::move(l.values);
}

// The map is sorted by key, so equal stores give the same bytes whatever the order of the setInt()
// calls.
std::string PreferenceStore::format(const std::map<std::string, int>& values) {
    std::string s = std::string(kHeader) + "\n";
    for (const auto& [k, v] : values) s += k + "=" + std::to_string(v) + "\n";
    return s;
}

void PreferenceStore::tell(Notice n, const std::string& line) {
    std::cerr << "greenwave: " << line << "\n";
    notice_ = n;
    noticeText_ = line;
}

// False has one meaning: the lock is held elsewhere, and savingOff_ is now set. When the lock file
// cannot be opened or locked for another reason the result is true with lockFd_ still -1, so the
// next save tries again.
bool PreferenceStore::takeLock() {
    if (lockFd_ >= 0) return true;
    // The lock needs a file of its own, since each save renames a new file over target_ and a lock
    // on the old one would go with it. Building the name from target_ makes a game that comes
    // through a link meet the same lock as one that opens the file directly.
    const std::string lockPath = target_ + ".lock";
    const int fd = ::open(lockPath.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0) return true;  // a folder we cannot write to: the save itself will say so
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        const int e = errno;
        ::close(fd);
        if (e != EWOULDBLOCK) return true;  // no locks on this file system: go on unguarded
        savingOff_ = true;
        tell(Notice::InUse,
             "the saved progress '" + path_ + "' is in use by another Green Wave; this one plays without saving");
        return false;
    }
    lockFd_ = fd;
    removeStaleTemporaries();
    return true;
}

void PreferenceStore::removeStaleTemporaries() {
    // Only the holder of the lock writes temporaries, so any left now are from a killed game.
    const std::string dir = dirOf(target_);
    const std::string base = baseOf(target_);
    DIR* d = ::opendir(dir.c_str());
    if (!d) return;
    while (const dirent* e = ::readdir(d))
        if (isOurTemporary(e->d_name, base)) ::unlinkat(::dirfd(d), e->d_name, 0);
    ::closedir(d);
}

void PreferenceStore::load() {
    values_.clear();
    if (path_.empty()) return;
    target_ = path_;
    struct stat lst {};
    if (::lstat(path_.c_str(), &lst) != 0) {
        if (errno == ENOENT) {
            // First run: the folder may not exist yet; the first save takes the lock then.
            struct stat dst {};
            // With the folder there, the lock is taken before any save exists, so a second game
            // started now already finds it held.
            if (::stat(dirOf(path_).c_str(), &dst) == 0) takeLock();
            return;
        }
        savingOff_ = true;
        tell(Notice::Unreadable, "cannot look at the saved progress '" + path_ + "' (" + std::strerror(errno) +
                                     "); it is left as it is and this game's progress will not be saved");
        return;
    }
    if (S_ISLNK(lst.st_mode)) {
        // A save that is a link: read and write the file it leads to, and keep the link.
        char* real = ::realpath(path_.c_str(), nullptr);
        if (!real) {
            savingOff_ = true;
            tell(Notice::Unreadable, "the saved progress '" + path_ + "' is a link that leads nowhere (" +
                                         std::strerror(errno) + "); this game's progress will not be saved");
            return;
        }
        // This has to come before takeLock(), so that the lock, the temporaries and the damaged
        // copy all lie beside the real file and not beside the link.
        target_ = real;
        std::free(real);
    }

    // Non-blocking, so that a FIFO at the save's name cannot hang start-up.
    const int fd = ::open(target_.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) {
        savingOff_ = true;
        tell(Notice::Unreadable, "cannot read the saved progress '" + path_ + "' (" + std::strerror(errno) +
                                     "); it is left as it is and this game's progress will not be saved");
        return;
    }
    struct stat st {};
    // Asking the open descriptor and not the name means that the file checked is the file read,
    // even if the name is given to another file in between.
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        savingOff_ = true;
        tell(Notice::Unreadable, "the saved progress '" + path_ +
                                     "' is not a regular file; it is left as it is and this game's progress "
                                     "will not be saved");
        return;
    }
    // Only now, with a regular file at the save's name: a lock beside a device or a FIFO (say
    // --prefs /dev/zero) would be a stray file in someone else's folder.
    takeLock();
    std::string text;
    bool tooBig = false;
    bool readFailed = false;
    char buf[65536];
    for (;;) {
        const ssize_t n = ::read(fd, buf, sizeof buf);
        if (n < 0) {
            if (errno == EINTR) continue;
            readFailed = true;
            break;
        }
        if (n == 0) break;
        // Tested before appending, so text never grows past the limit. A file of exactly 1048576
        // bytes still passes.
        if (text.size() + static_cast<size_t>(n) > kMaxFileBytes) {
            tooBig = true;
            break;
        }
        text.append(buf, static_cast<size_t>(n));
    }
    // close() may overwrite errno, which the message below needs.
    const int readErrno = errno;
    ::close(fd);
    if (readFailed) {
        savingOff_ = true;
        tell(Notice::Unreadable, "cannot read the saved progress '" + path_ + "' (" + std::strerror(readErrno) +
                                     "); it is left as it is and this game's progress will not be saved");
        return;
    }

    std::string why;
    Lines lines;
    // When the file is too large or empty, `lines` stays empty, so `keep` is false below and the
    // file is renamed aside without an attempt to rescue values.
    if (tooBig) {
        why = "larger than " + std::to_string(kMaxFileBytes / 1024) + " KB";
    } else if (text.empty()) {
        why = "empty";
    } else {
        lines = parseLines(text);
        if (lines.badLines.empty()) {
            values_ = std::move(lines.values);
            return;
        }
        why = lineList(lines.badLines) + " not 'key=integer'";
    }

    // Keep the damaged file beside the new one so that nothing is lost. With good lines to keep,
    // a second name for the file is made first and the good lines are then saved over the save's
    // name, so there is no moment without a save.
    std::string aside = target_ + ".corrupt";
    struct stat ast {};
    // lstat also counts a link that leads nowhere as a name in use. The first damaged file becomes
    // ".corrupt", the next ".corrupt-1".
    for (int n = 1; ::lstat(aside.c_str(), &ast) == 0 && n < 1000; ++n)
        aside = target_ + ".corrupt-" + std::to_string(n);
    const bool keep = !lines.values.empty();
    bool kept = false;
    // Where link() fails, as on file systems without hard links, the rename below moves the file
    // instead and the good lines wait in values_ for the next save().
    if (keep && ::link(target_.c_str(), aside.c_str()) == 0) {
        // save() writes values_, so the good lines must be there first. It runs in full, which
        // means onSaved can be called from inside load().
        values_ = std::move(lines.values);
        kept = save();
        // The second name must go before the rename below: given two names of one file, rename()
        // does nothing and reports success, which would leave the damaged file in place.
        if (!kept) ::unlink(aside.c_str());
    }
    if (!kept) {
        if (std::rename(target_.c_str(), aside.c_str()) != 0) {
            savingOff_ = true;
            tell(Notice::Unreadable, "the saved progress '" + path_ + "' is damaged (" + why +
                                         ") and could not be moved aside (" + std::strerror(errno) +
                                         "); it is left as it is and this game's progress will not be saved");
            values_ = std::move(lines.values);
            return;
        }
        if (keep) values_ = std::move(lines.values);
    }
    const std::string kept_values =
        values_.empty() ? "starting from defaults" : "kept its " + std::to_string(values_.size()) + " good values";
    tell(Notice::DamagedMovedAside, "the saved progress '" + path_ + "' is damaged (" + why + "); " + kept_values +
                                        ", the damaged file is kept as '" + aside + "'");
}

int PreferenceStore::getInt(const std::string& key, int defaultValue) const {
    auto it = values_.find(key);
    return it == values_.end() ? defaultValue : it->second;
}

void PreferenceStore::setInt(const std::string& key, int value) {
    // A bad key is dropped silently. Once stored, it could produce a line that the next load()
    // takes for damage or reads under another key.
    if (!validKey(key)) return;
    values_[key] = value;
}

bool PreferenceStore::save() {
    if (path_.empty()) {
        if (onSaved) onSaved(*this);
        return true;
    }
    if (savingOff_) return false;  // said once when it was found
    auto fail = [&](const std::string& what) {
        const int e = errno;
        // Failures in a row give one message, from the first of them; the next save that succeeds
        // clears the flag and a later failure is told again.
        if (!reportedSaveFailure_) {
            tell(Notice::SaveFailed, "could not save progress to '" + path_ + "' (" + what + ": " + std::strerror(e) +
                                         "); the game goes on and the old save is kept");
            reportedSaveFailure_ = true;
        }
        return false;
    };
    const std::string dir = dirOf(target_);
    if (!makeDirs(dir)) return fail("creating the folder '" + dir + "'");
    // The folder comes first because the lock file lies in it; on a first run this is where the
    // lock is taken. takeLock() has already told the player when it returns false.
    if (!takeLock()) return false;
    std::string step;
    if (!replaceFile(dir, target_, format(values_), step)) return fail(step);
    // Only a SaveFailed notice is withdrawn by a good save. One about a damaged file stays for the
    // player to see.
    if (reportedSaveFailure_ && notice_ == Notice::SaveFailed) {
        notice_ = Notice::None;
        noticeText_.clear();
    }
    reportedSaveFailure_ = false;
    if (onSaved) onSaved(*this);
    return true;
}

// Unlike the store, this takes no lock and does not follow a link at path: the rename puts a plain
// file in the link's place.
bool writeFileReplacing(const std::string& path, const std::string& data, std::string& why) {
    const std::string dir = dirOf(path);
    // This text is used only when makeDirs() fails; replaceFile() overwrites it with its own step
    // on failure.
    std::string step = "creating the folder";
    if (!makeDirs(dir) || !replaceFile(dir, path, data, step)) {
        why = step + ": " + std::strerror(errno);
        return false;
    }
    return true;
}
