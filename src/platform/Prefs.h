// The preference store: integers under string keys in a small text file, one "key=value" a line.
// Saving writes a fresh temporary file beside the save, flushes it, renames it over the old one
// and flushes the folder, so the file on disk is always a complete old or new record. A damaged
// file is kept aside and reported; a file that exists but cannot be read is never saved over.
// One game at a time holds the save (an advisory lock); a second one plays without saving.
#pragma once

#include <cstddef>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

class PreferenceStore {
public:
    // What the player should be told about the save, beside the line on stderr.
    enum class Notice {
        None,
        DamagedMovedAside,  // a damaged file was kept aside (its good lines, if any, were kept)
        Unreadable,         // the file exists but cannot be read: it is left alone, nothing is saved
        InUse,              // another game holds the save: this one plays without saving
        SaveFailed,         // the last save did not reach the disk
    };

    // Files larger than this are not progress written by the game: they are taken as damaged.
    static constexpr std::size_t kMaxFileBytes = 1024 * 1024;

    // An empty path keeps everything in memory (saving then only notifies).
    explicit PreferenceStore(std::string path = {});
    ~PreferenceStore();
    PreferenceStore(const PreferenceStore&) = delete;
    PreferenceStore& operator=(const PreferenceStore&) = delete;

    // Reads the file. Missing file: empty store, no message. Damaged file (bad lines, empty, too
    // large): the good lines are kept, the file is kept as "<path>.corrupt" (or .corrupt-N) and a
    // message goes to stderr. A file that cannot be read, or is not a regular file, is left as it
    // is and saving is turned off for this run.
    void load();

    int getInt(const std::string& key, int defaultValue = 0) const;
    void setInt(const std::string& key, int value);
    void removeKey(const std::string& key) { values_.erase(key); }
    bool hasKey(const std::string& key) const { return values_.count(key) != 0; }
    void deleteAll() { values_.clear(); }
    const std::map<std::string, int>& values() const { return values_; }

    // Persists the whole store. Returns false (and says why once on stderr) when it cannot; the
    // old file is then left as it was and the game goes on with the values in memory.
    bool save();

    const std::string& path() const { return path_; }
    // The latest thing worth showing the player, and a one-line English text for it.
    Notice notice() const { return notice_; }
    const std::string& noticeText() const { return noticeText_; }
    // Called after every save attempt that reached the disk (for the trace).
    std::function<void(const PreferenceStore&)> onSaved;

    struct Lines {
        std::map<std::string, int> values;  // every good line (a later line wins)
        std::vector<int> badLines;          // 1-based numbers of the lines that are not key=integer
    };
    // Reads the file format: "key=integer" lines; blank lines and '#' comments are skipped; a BOM,
    // CRLF line ends, spaces around '=' and a missing final newline are accepted.
    static Lines parseLines(const std::string& text);
    // The strict form: nothing when any line is bad; `error` names the bad lines.
    static std::optional<std::map<std::string, int>> parse(const std::string& text, std::string* error);
    static std::string format(const std::map<std::string, int>& values);
    // The default file: $XDG_DATA_HOME/greenwave/prefs.txt, else ~/.local/share/greenwave/prefs.txt
    // (platform/SaveFolder.h says how odd environments are met); empty: no folder, keep in memory.
    static std::string defaultPath();

private:
    bool takeLock();
    void removeStaleTemporaries();
    void tell(Notice n, const std::string& line);

    std::string path_;
    std::string target_;  // the file really written: path_, or where a link at path_ leads
    std::map<std::string, int> values_;
    int lockFd_ = -1;
    bool savingOff_ = false;  // set when the file must not be saved over in this run
    bool reportedSaveFailure_ = false;
    Notice notice_ = Notice::None;
    std::string noticeText_;
};

// Writes a whole file the way the store saves: a temporary file in the same folder, flushed, then
// renamed over the old one, and the folder flushed; the folder is made if missing. On failure the
// old file is untouched and `why` says what failed.
bool writeFileReplacing(const std::string& path, const std::string& data, std::string& why);
