// The preference store: integers under string keys in a small text file, one "key=value" a line.
// Saving writes a temporary file, flushes it, renames it over the old one and flushes the folder,
// so the file on disk is always a complete old or new record. A damaged file is moved aside and
// reported, never silently overwritten.
#pragma once

#include <functional>
#include <map>
#include <optional>
#include <string>

class PreferenceStore {
public:
    // An empty path keeps everything in memory (saving then only notifies).
    explicit PreferenceStore(std::string path = {});

    // Reads the file. Missing file: empty store, no message. Damaged file: empty store, the file is
    // renamed to "<path>.corrupt" (or .corrupt-N when that exists) and a message goes to stderr.
    void load();

    int getInt(const std::string& key, int defaultValue = 0) const;
    void setInt(const std::string& key, int value);
    bool hasKey(const std::string& key) const { return values_.count(key) != 0; }
    void deleteAll() { values_.clear(); }
    const std::map<std::string, int>& values() const { return values_; }

    // Persists the whole store. Returns false (and says why once on stderr) when it cannot; the
    // old file is then left as it was and the game goes on with the values in memory.
    bool save();

    const std::string& path() const { return path_; }
    // Called after every save attempt that reached the disk (for the trace).
    std::function<void(const PreferenceStore&)> onSaved;

    // Parses the file format; nothing on a malformed text. `error` names the line.
    static std::optional<std::map<std::string, int>> parse(const std::string& text, std::string* error);
    static std::string format(const std::map<std::string, int>& values);
    // The default file: $XDG_DATA_HOME/greenwave/prefs.txt, else ~/.local/share/greenwave/prefs.txt.
    static std::string defaultPath();

private:
    std::string path_;
    std::map<std::string, int> values_;
    bool reportedSaveFailure_ = false;
};
