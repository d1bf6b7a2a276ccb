/*
 * Turns the text of a timed input script into a list of events sorted by time, and answers which
 * keys went down in the current frame. Each script line is cut into a time, a verb and an
 * argument. The time, object name and key name are checked by small helpers, and the first line
 * that fails ends the parse with its number and a reason. One table links keys and their names in
 * both directions.
 */
#include "platform/Input.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <sstream>

// The list lives for one frame, since beginFrame empties it. A key pushed twice in a frame gives
// the same answer as one pushed once.
bool Input::getKeyDown(Key k) const { return std::find(keysDown_.begin(), keysDown_.end(), k) != keysDown_.end(); }

bool parseSeconds(const std::string& s, double& out) {
    if (s.empty()) return false;
    char* end = nullptr;
    errno = 0;
    const double v = std::strtod(s.c_str(), &end);
    // strtod stops at the first character it can't use, so "1.5s" leaves `end` short of the end
    // and is refused. errno catches values out of range, and isfinite catches "inf" and "nan",
    // which strtod accepts. `out` is written only on success.
    if (errno != 0 || end != s.c_str() + s.size() || !std::isfinite(v) || v < 0) return false;
    out = v;
    return true;
}

namespace {

// "NAME" or "NAME#k" with k >= 1 (1 = the first object of that name).
bool parseTarget(const std::string& s, std::string& name, int& index, std::string& why) {
    // The last '#' splits the text, so a name may hold earlier ones: "A#b#2" gives the name "A#b"
    // and index 1. Without a '#' the index is 0, the same as "#1".
    const size_t hash = s.rfind('#');
    name = s;
    index = 0;
    if (hash != std::string::npos) {
        const std::string num = s.substr(hash + 1);
        name = s.substr(0, hash);
        // At most six digits keeps the value within int, so stoi below can't throw.
        if (num.empty() || num.size() > 6 || !std::all_of(num.begin(), num.end(), ::isdigit)) {
            why = "object index after '#' must be a number";
            return false;
        }
        const int k = std::stoi(num);
        if (k < 1) {
            why = "object index after '#' starts at 1";
            return false;
        }
        index = k - 1;
    }
    if (name.empty()) {
        why = "missing object name";
        return false;
    }
    return true;
}

// Well-formed UTF-8: no stray continuation bytes, no overlong forms, no surrogates, nothing past
// U+10FFFF.
bool validUtf8(const std::string& s) {
    // Each pass takes one whole character. The lead byte gives the number of continuation bytes,
    // the first bits of the code point and the least value that length may encode. E2 82 AC starts
    // at 2, becomes 0x82, then 0x20AC, which is above the least value 0x800.
    size_t i = 0;
    while (i < s.size()) {
        const auto c = static_cast<unsigned char>(s[i]);
        size_t extra = 0;
        char32_t cp = 0, least = 0;
        if (c < 0x80) {
            ++i;
            continue;
        } else if ((c & 0xE0) == 0xC0) {
            extra = 1, cp = c & 0x1F, least = 0x80;
        } else if ((c & 0xF0) == 0xE0) {
            extra = 2, cp = c & 0x0F, least = 0x800;
        } else if ((c & 0xF8) == 0xF0) {
            extra = 3, cp = c & 0x07, least = 0x10000;
        } else {
            return false;
        }
        // The lead byte and its `extra` followers must all fit in what is left, or the loop below
        // would read past the end.
        if (s.size() - i <= extra) return false;
        for (size_t k = 1; k <= extra; ++k) {
            const auto cc = static_cast<unsigned char>(s[i + k]);
            if ((cc & 0xC0) != 0x80) return false;
            cp = (cp << 6) | (cc & 0x3F);
        }
        if (cp < least || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return false;
        i += extra + 1;
    }
    return true;
}

// A '#' after a space or tab starts a comment; "NAME#k" (no space before '#') is an object index.
void dropTrailingComment(std::string& line) {
    // Starts at 1 because it looks at the character before. The caller has already skipped lines
    // whose first visible character is '#'.
    for (size_t i = 1; i < line.size(); ++i)
        if (line[i] == '#' && (line[i - 1] == ' ' || line[i - 1] == '\t')) {
            line.erase(i);
            return;
        }
}

}  // namespace

std::optional<std::vector<TimedInput>> parseInputScript(const std::string& text, InputScriptError& error) {
    std::vector<TimedInput> out;
    std::istringstream in(text);
    std::string line;
    int lineNo = 0;
    // Reads lineNo by reference, so it reports the line being parsed when it is called.
    auto fail = [&](const std::string& why) {
        error.line = lineNo;
        error.message = why;
        return std::nullopt;
    };
    while (std::getline(in, line)) {
        ++lineNo;
        // With CRLF line ends the '\r' would otherwise become part of an object name, and a blank
        // line would not count as blank.
        if (!line.empty() && line.back() == '\r') line.pop_back();
        const size_t first = line.find_first_not_of(" \t");
        if (first == std::string::npos || line[first] == '#') continue;
        dropTrailingComment(line);
        std::istringstream ls(line);
        std::string timeText, verb, arg, extra;
        ls >> timeText >> verb;
        TimedInput ti;
        ti.line = lineNo;
        if (!parseSeconds(timeText, ti.time)) return fail("time '" + timeText + "' is not a number of seconds >= 0");
        if (verb == "tap" || verb == "button") {
            // Object names may hold spaces: the rest of the line is the name.
            std::getline(ls, arg);
            // The text left after the verb still begins with the separating blank, and may end in
            // blanks left by a dropped comment.
            const size_t a = arg.find_first_not_of(" \t");
            arg = a == std::string::npos ? "" : arg.substr(a);
            while (!arg.empty() && (arg.back() == ' ' || arg.back() == '\t')) arg.pop_back();
            std::string why, name;
            int index = 0;
            if (!validUtf8(arg)) return fail(verb + ": the object name is not UTF-8 text");
            if (!parseTarget(arg, name, index, why)) return fail(verb + ": " + why);
            ti.event = verb == "tap" ? InputEvent::tapOn(name, index) : InputEvent::buttonOn(name, index);
        } else if (verb == "key") {
            ls >> arg;
            if (ls >> extra) return fail("unexpected text after the key name");
            const Key key = keyFromName(arg);
            // "f11" is in the name table, so it has to be refused here by hand. A missing name
            // reads as "" and ends up as Unknown.
            if (key == Key::Unknown || key == Key::F11)
                return fail("unknown key '" + arg + "' (escape, up, down, left, right, tab, backtab or enter)");
            ti.event = InputEvent::keyDown(key);
        } else if (verb == "press") {
            if (ls >> extra) return fail("unexpected text after 'press'");
            ti.event = InputEvent::pressAt();
        } else if (verb.empty()) {
            return fail("missing event after the time");
        } else {
            return fail("unknown event '" + verb + "' (tap, key, press or button)");
        }
        out.push_back(std::move(ti));
    }
    // Lines may stand in any order in the script. The stable sort keeps events with equal times in
    // the order they were written.
    std::stable_sort(out.begin(), out.end(), [](const TimedInput& a, const TimedInput& b) { return a.time < b.time; });
    return out;
}

namespace {
struct KeyName {
    Key key;
    const char* name;
};
// A key without an entry here prints as "other" and can't be named in a script.
constexpr KeyName kKeyNames[] = {
    {Key::Escape, "escape"}, {Key::F11, "f11"}, {Key::Up, "up"},           {Key::Down, "down"},   {Key::Left, "left"},
    {Key::Right, "right"},   {Key::Tab, "tab"}, {Key::BackTab, "backtab"}, {Key::Enter, "enter"},
};
}  // namespace

const char* keyName(Key k) {
    for (const KeyName& n : kKeyNames)
        if (n.key == k) return n.name;
    return "other";
}

// The match is exact, case included: "Escape" gives Unknown.
Key keyFromName(const std::string& name) {
    for (const KeyName& n : kKeyNames)
        if (name == n.name) return n.key;
    return Key::Unknown;
}
