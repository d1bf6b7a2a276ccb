/*
 * Checks and converts the values of a city file, throwing CityError at the first one that breaks a
 * rule. Required keys go through need(), then a type test, and only then a conversion, so a wrong
 * type is reported under its field name and not as a library exception. The list methods return
 * references into the caller's JSON, which must outlive them.
 */
#include "content/JsonReader.h"

#include <algorithm>
#include <cmath>

namespace city {

using nlohmann::json;

// Iterating by key relies on the constructor, which admits only JSON objects.
void JsonReader::onlyKeys(std::initializer_list<const char*> known, const std::set<std::string>& more) const {
    for (auto it = j_.begin(); it != j_.end(); ++it) {
        const bool ok = std::any_of(known.begin(), known.end(), [&](const char* k) { return it.key() == k; }) ||
                        more.count(it.key());
        if (!ok) failAt(it.key(), "unknown key");
    }
}

float JsonReader::numberOf(const json& v, const std::string& where) {
    if (!v.is_number()) throw CityError(where + ": expected a number, found " + std::string(v.type_name()));
    const double d = v.get<double>();
    // Tested as a double, before narrowing. isfinite is needed because a NaN compares false with
    // the limit and would pass the second test.
    if (!std::isfinite(d) || std::fabs(d) > kLimite)
        throw CityError(where + ": number out of range (-100000 to 100000)");
    return static_cast<float>(d);
}

Vec3 JsonReader::vec3Of(const json& v, const std::string& where) {
    if (!v.is_array() || v.size() != 3) throw CityError(where + ": expected [x, y, z] numbers");
    return Vec3(numberOf(v[0], where + "[0]"), numberOf(v[1], where + "[1]"), numberOf(v[2], where + "[2]"));
}

// The test sees the value after narrowing to float, so 1e-60 has already become 0 and is refused.
float JsonReader::positive(const char* key) const {
    const float x = number(key);
    if (x <= 0) failAt(key, "must be above 0");
    return x;
}

// The fallback covers an absent key only: a key present with null fails.
bool JsonReader::boolean(const char* key, bool fallback) const {
    if (!has(key)) return fallback;
    const json& v = j_.at(key);
    if (!v.is_boolean()) failAt(key, "expected true or false");
    return v.get<bool>();
}

std::string JsonReader::text(const char* key) const {
    const json& v = need(key);
    if (!v.is_string() || v.get<std::string>().empty()) failAt(key, "expected a non-empty text");
    return v.get<std::string>();
}

Vec3 JsonReader::positiveSize(const char* key) const {
    const Vec3 s = vec3(key);
    if (s.x <= 0 || s.y <= 0 || s.z <= 0) failAt(key, "every size must be above 0");
    return s;
}

Color JsonReader::color(const char* key) const {
    const json& v = need(key);
    // is_number() must come first, since get<float>() throws the library's own exception on a
    // text.
    if (!v.is_array() || (v.size() != 3 && v.size() != 4) || !std::all_of(v.begin(), v.end(), [](const json& x) {
            return x.is_number() && x.get<float>() >= 0 && x.get<float>() <= 1;
        }))
        failAt(key, "expected [r, g, b] numbers from 0 to 1");
    return Color(v[0].get<float>(), v[1].get<float>(), v[2].get<float>(), v.size() == 4 ? v[3].get<float>() : 1.0f);
}

const json& JsonReader::list(const char* key) const {
    const json& v = need(key);
    if (!v.is_array()) failAt(key, "expected a list");
    return v;
}

const json& JsonReader::nonEmptyList(const char* key) const {
    const json& v = list(key);
    if (v.empty()) failAt(key, "expected a non-empty list");
    return v;
}

}  // namespace city
