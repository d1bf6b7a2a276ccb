/*
 * Turns a recorded game into text and back, and deals its inputs out frame by frame for playback.
 * The text is one header line of key=value fields, holding the random state and clock the game
 * started from, then one line per event in frame order. formatReplay and parseReplay share this
 * layout and must change together. parseReplay checks each value before accepting it and stops at
 * the first error, naming its line. replayInputsOfFrame then walks the parsed events with a cursor
 * that the caller keeps.
 */
#include "core/Replay.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cinttypes>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <sstream>

#ifndef GW_VERSION
// Builds that define no version all call themselves "dev", so they accept one another's replays.
#define GW_VERSION "dev"
#endif

// The fallback above exists only in this file, so other code should ask this function and not the
// macro.
std::string replayVersionAtual() { return GW_VERSION; }

namespace {

constexpr const char* kMagic = "greenwave-replay";
// 5,184,000 frames, the ceiling for a game's length and for an event's frame number.
constexpr uint64_t kMaxFrames = 60ull * 60 * 60 * 24;  // a day of play at 60 frames a second
constexpr size_t kMaxName = 200;

// 17 significant digits bring any double back to the same bits: 0.1 is written as
// 0.10000000000000001. With fewer, the replay's clock could start slightly off the recorded one.
std::string exact(double v) {
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.17g", v);
    return buf;
}

// Reads a plain decimal number from 0 to `hi`; on failure `out` keeps its value. The digit test
// comes first because strtoull itself would accept leading spaces and signs, and would turn "-1"
// into a huge number. Twenty digits is the length of the largest 64-bit value.
bool readU64(const std::string& s, uint64_t hi, uint64_t& out) {
    if (s.empty() || s.size() > 20 || !std::all_of(s.begin(), s.end(), [](char c) { return c >= '0' && c <= '9'; }))
        return false;
    // strtoull sets errno on overflow but never clears it, so an error left from earlier would
    // refuse a good number.
    errno = 0;
    char* end = nullptr;
    const unsigned long long v = std::strtoull(s.c_str(), &end, 10);
    if (errno != 0 || end != s.c_str() + s.size() || v > hi) return false;
    out = v;
    return true;
}

// Takes off one minus sign and reads the rest as digits, so "-1" gives -1 while "-", "--1" and
// "+1" fail. The size is capped at 2^30 before the sign returns, which keeps the final cast within
// int.
bool readInt(const std::string& s, int lo, int hi, int& out) {
    const bool neg = !s.empty() && s[0] == '-';
    uint64_t v = 0;
    if (!readU64(neg ? s.substr(1) : s, 1u << 30, v)) return false;
    const long long x = neg ? -static_cast<long long>(v) : static_cast<long long>(v);
    if (x < lo || x > hi) return false;
    out = static_cast<int>(x);
    return true;
}

// strtod also reads "nan" and "inf". NaN compares false with both limits, so the range test alone
// would let it through; isfinite stops it. The end pointer refuses trailing text such as "1.5x".
bool readDouble(const std::string& s, double lo, double hi, double& out) {
    if (s.empty() || s.size() > 40) return false;
    errno = 0;
    char* end = nullptr;
    const double v = std::strtod(s.c_str(), &end);
    if (errno != 0 || end != s.c_str() + s.size() || !std::isfinite(v) || v < lo || v > hi) return false;
    out = v;
    return true;
}

// Reads four words of eight hex digits, highest digit first, as formatReplay writes them. Capitals
// are refused, and so is a state of four zero words. `out` may be partly filled when this returns
// false, so use it only on success.
bool readRng(const std::string& s, Random::State& out) {
    if (s.size() != 32) return false;
    for (int i = 0; i < 4; ++i) {
        uint32_t w = 0;
        for (int j = 0; j < 8; ++j) {
            const char c = s[i * 8 + j];
            int d;
            if (c >= '0' && c <= '9') d = c - '0';
            else if (c >= 'a' && c <= 'f') d = c - 'a' + 10;
            else return false;
            // Each digit moves the earlier ones up four bits: "000000ff" reaches 15, then 15 * 16
            // + 15 = 255.
            w = (w << 4) | static_cast<uint32_t>(d);
        }
        out.s[i] = w;
    }
    return (out.s[0] | out.s[1] | out.s[2] | out.s[3]) != 0;
}

// These words are part of the file format: parseReplay compares against the same ones, so a new
// kind needs a word here and a branch there.
const char* kindWord(ReplayEvent::Kind k) {
    switch (k) {
        case ReplayEvent::Kind::Tap: return "tap";
        case ReplayEvent::Kind::Button: return "button";
        case ReplayEvent::Kind::Key: return "key";
        case ReplayEvent::Kind::Press: return "press";
        case ReplayEvent::Kind::Pause: return "pause";
    }
    return "press";
}

}  // namespace

// Checks nothing itself. The events must already be in frame order and the scene free of spaces,
// or parseReplay will refuse the result.
std::string formatReplay(const Replay& r) {
    std::ostringstream o;
    char rng[40];
    // The zero padding keeps each word at eight digits, as readRng accepts exactly 32 in total.
    std::snprintf(rng, sizeof rng, "%08" PRIx32 "%08" PRIx32 "%08" PRIx32 "%08" PRIx32, r.rng.s[0], r.rng.s[1],
                  r.rng.s[2], r.rng.s[3]);
    o << kMagic << " version=" << r.version << " scene=" << r.scene
      << " mode=" << (r.gameMode == 0 ? "challenge" : "survival") << " city=" << r.city << " level=" << r.level
      << " timer=" << (r.timerOn ? 1 : 0) << " lesson=" << (r.lessonSeen ? 1 : 0) << " fps=" << r.fps << " rng=" << rng
      << " frame0=" << r.clock.frame << " time0=" << exact(r.clock.time) << " realtime0=" << exact(r.clock.unscaledTime)
      << " physics0=" << exact(r.clock.physicsAccumulator) << " scale0=" << exact(r.clock.timeScale)
      << " frames=" << r.frames << " score=" << r.score << "\n";
    for (const ReplayEvent& e : r.events) {
        o << e.frame << ' ' << kindWord(e.kind);
        // The index counts from 0 in memory and from 1 in the file, so index 0 is written as "#1".
        if (e.kind == ReplayEvent::Kind::Tap || e.kind == ReplayEvent::Kind::Button)
            o << ' ' << e.target << '#' << (e.index + 1);
        else if (e.kind == ReplayEvent::Kind::Key) o << " escape";
        o << '\n';
    }
    return o.str();
}

// Returns the replay, or nullopt with the reason in `error`; on success `error` is not touched.
// Nothing half-read reaches the caller.
std::optional<Replay> parseReplay(const std::string& text, std::string& error) {
    std::istringstream in(text);
    std::string line;
    int lineNo = 0;
    auto fail = [&](const std::string& why) {
        error = "line " + std::to_string(lineNo) + ": " + why;
        return std::nullopt;
    };
    Replay r;
    bool haveHeader = false;
    uint64_t lastFrame = 0;
    while (std::getline(in, line)) {
        ++lineNo;
        // With Windows line ends the '\r' would stay on the event's last part, and "escape\r"
        // would not match "escape".
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (!haveHeader) {
            // The header has to be the very first line; even a blank line before it fails the
            // magic test.
            std::istringstream hs(line);
            std::string magic, field;
            hs >> magic;
            if (magic != kMagic)
                return fail("not a Green Wave replay (it must begin with '" + std::string(kMagic) + "')");
            std::map<std::string, std::string> kv;
            while (hs >> field) {
                // Splits at the first '=', so a value may contain more of them. An empty value
                // passes here and is left to the checks below.
                const size_t eq = field.find('=');
                if (eq == std::string::npos || eq == 0) return fail("header field '" + field + "' is not key=value");
                if (!kv.emplace(field.substr(0, eq), field.substr(eq + 1)).second)
                    return fail("header field '" + field.substr(0, eq) + "' given twice");
            }
            // The version first: a file from another version may be laid out differently.
            if (!kv.count("version") || kv["version"].empty()) return fail("the header has no version");
            r.version = kv["version"];
            if (r.version != replayVersionAtual())
                return fail("recorded by Green Wave " + r.version.substr(0, 40) + ", this is " + replayVersionAtual() +
                            "; a replay plays only in the version that recorded it");
            // The required fields; afterwards kv[...] cannot silently create one of them as empty.
            // "lesson" is absent because it is optional, and keys unknown to this code are
            // ignored.
            for (const char* key : {"scene", "mode", "city", "level", "timer", "fps", "rng", "frame0", "time0",
                                    "realtime0", "physics0", "scale0", "frames", "score"})
                if (!kv.count(key)) return fail(std::string("the header has no ") + key);
            r.scene = kv["scene"];
            if (r.scene.empty() || r.scene.size() > 64 || !std::all_of(r.scene.begin(), r.scene.end(), [](char c) {
                    return std::isalnum(static_cast<unsigned char>(c)) || c == '_';
                }))
                return fail("scene is not a scene name (letters, digits and _)");
            const std::string& mode = kv["mode"];
            if (mode != "survival" && mode != "challenge")
                return fail("mode '" + mode.substr(0, 40) + "' is not survival or challenge");
            r.gameMode = mode == "challenge" ? 0 : 1;
            int timer = 0;
            double scale = 0;
            if (!readInt(kv["city"], 1, 6, r.city)) return fail("city is not a number from 1 to 6");
            if (!readInt(kv["level"], 0, 24, r.level)) return fail("level is not a number from 0 to 24");
            // Mode and level must agree: Challenge plays a level from 1 to 24, Survival carries 0.
            if (r.gameMode == 0 && r.level < 1) return fail("a challenge replay needs a level from 1 to 24");
            if (r.gameMode == 1 && r.level != 0) return fail("a survival replay has level 0");
            if (!readInt(kv["timer"], 0, 1, timer)) return fail("timer is not 0 or 1");
            r.timerOn = timer == 1;
            // Written since the lesson could stand in a replayed game; files without it were
            // recorded past the lesson.
            int lesson = 1;
            if (kv.count("lesson") && !readInt(kv["lesson"], 0, 1, lesson)) return fail("lesson is not 0 or 1");
            r.lessonSeen = lesson == 1;
            if (!readInt(kv["fps"], 1, 10000, r.fps)) return fail("fps is not a number from 1 to 10000");
            if (!readRng(kv["rng"], r.rng)) return fail("rng is not 32 lowercase hex digits (not all zero)");
            // The starting frame may be far above a single game's length, so its ceiling is a
            // thousand times higher: 5,184,000,000, more than 32 bits hold.
            if (!readU64(kv["frame0"], kMaxFrames * 1000, r.clock.frame)) return fail("frame0 is not a frame number");
            if (!readDouble(kv["time0"], 0, 1e9, r.clock.time)) return fail("time0 is not a time in seconds");
            if (!readDouble(kv["realtime0"], 0, 1e9, r.clock.unscaledTime))
                return fail("realtime0 is not a time in seconds");
            if (!readDouble(kv["physics0"], 0, 1, r.clock.physicsAccumulator))
                return fail("physics0 is not from 0 to 1");
            if (!readDouble(kv["scale0"], 0, 100, scale)) return fail("scale0 is not a time scale from 0 to 100");
            // The scale was a float widened to double when written, so narrowing it again gives
            // back the same value.
            r.clock.timeScale = static_cast<float>(scale);
            if (!readU64(kv["frames"], kMaxFrames, r.frames) || r.frames == 0)
                return fail("frames is not a number of frames from 1");
            // The one header field that may be negative: -1 is accepted.
            if (!readInt(kv["score"], -1, 1000000, r.score)) return fail("score is not a number from -1");
            haveHeader = true;
            continue;
        }
        const size_t first = line.find_first_not_of(" \t");
        if (first == std::string::npos) continue;
        std::istringstream ls(line);
        std::string frameText, verb;
        ls >> frameText >> verb;
        ReplayEvent e;
        if (!readU64(frameText, kMaxFrames, e.frame) || e.frame == 0)
            return fail("'" + frameText.substr(0, 40) + "' is not a frame number from 1");
        // Equal frames are allowed, and their line order is kept: 5, 5, 9 passes, while 5, 9, 8
        // stops at the 8.
        if (e.frame < lastFrame) return fail("frame " + frameText + " comes before the frame above it");
        if (e.frame > r.frames) return fail("frame " + frameText + " is after the game's last frame");
        lastFrame = e.frame;
        std::string rest;
        // The rest of the line is taken whole because object names may contain spaces. Blanks
        // before it are trimmed; those after it are not, so "#1 " fails as an index.
        std::getline(ls, rest);
        const size_t a = rest.find_first_not_of(" \t");
        rest = a == std::string::npos ? "" : rest.substr(a);
        if (verb == "tap" || verb == "button") {
            e.kind = verb == "tap" ? ReplayEvent::Kind::Tap : ReplayEvent::Kind::Button;
            // The last '#' separates the index, so a name may hold one itself: "A#2#3" is the name
            // "A#2" with index 2 in memory.
            const size_t hash = rest.rfind('#');
            if (hash == std::string::npos || hash == 0) return fail(verb + " needs NAME#k");
            e.target = rest.substr(0, hash);
            if (e.target.size() > kMaxName) return fail("object name longer than " + std::to_string(kMaxName));
            int k = 0;
            if (!readInt(rest.substr(hash + 1), 1, 1000000, k))
                return fail("the index after '#' is not a number from 1");
            e.index = k - 1;
        } else if (verb == "key") {
            if (rest != "escape") return fail("unknown key (only 'escape')");
            e.kind = ReplayEvent::Kind::Key;
        } else if (verb == "press" || verb == "pause") {
            if (!rest.empty()) return fail("unexpected text after '" + verb + "'");
            e.kind = verb == "press" ? ReplayEvent::Kind::Press : ReplayEvent::Kind::Pause;
        } else {
            return fail("unknown event '" + verb.substr(0, 40) + "' (tap, button, key, press or pause)");
        }
        r.events.push_back(std::move(e));
    }
    if (!haveHeader) {
        lineNo = std::max(lineNo, 1);
        return fail("empty file: no replay header");
    }
    return r;
}

// Start `cursor` at 0 and ask for frames in rising order. It only moves forward, so events of a
// frame that was passed over are dropped, and asking for an earlier frame again gives nothing.
// With a tap and a pause at frame 5 and a tap at 9, frame 5 returns one input, sets wantsPause and
// leaves the cursor at 2; frame 6 returns none.
std::vector<InputEvent> replayInputsOfFrame(const Replay& r, uint64_t frame, size_t& cursor, bool& wantsPause) {
    std::vector<InputEvent> out;
    wantsPause = false;
    while (cursor < r.events.size() && r.events[cursor].frame < frame) ++cursor;
    while (cursor < r.events.size() && r.events[cursor].frame == frame) {
        const ReplayEvent& e = r.events[cursor++];
        InputEvent ie;
        switch (e.kind) {
            // `continue` goes on with the while loop, past the push_back below: a pause is
            // reported through the flag and not as an input. Several pauses in one frame count as
            // one.
            case ReplayEvent::Kind::Pause: wantsPause = true; continue;
            case ReplayEvent::Kind::Tap: ie.kind = InputEvent::Kind::Tap; break;
            case ReplayEvent::Kind::Button: ie.kind = InputEvent::Kind::Button; break;
            case ReplayEvent::Kind::Key:
                ie.kind = InputEvent::Kind::Key;
                ie.key = Key::Escape;
                break;
            case ReplayEvent::Kind::Press: ie.kind = InputEvent::Kind::Press; break;
        }
        ie.target = e.target;
        ie.targetIndex = e.index;
        out.push_back(std::move(ie));
    }
    return out;
}
