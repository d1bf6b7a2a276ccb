// One reader for every part of a city file (the city itself and the sections content registers:
// emergency traffic, the level crossing...), so that every part follows the same rules:
//  - every key must be known: a misspelt key would otherwise be ignored without a word;
//  - a number is finite and within +-kLimite (1e308 is a valid double but no position);
//  - every complaint names the file and the field: "Cidade03.json: levelCrossing.barriers[0].post".
#pragma once

#include <initializer_list>
#include <set>
#include <stdexcept>
#include <string>

#include <nlohmann/json.hpp>

#include "platform/Math.h"

namespace city {

// A malformed city file: the message names the file and the field.
class CityError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

class JsonReader {
public:
    static constexpr double kLimite = 100000;  // the largest magnitude of any number in a city file

    // The whole file: its fields are named "file: key".
    static JsonReader ficheiro(const nlohmann::json& j, const std::string& file) { return JsonReader(j, file, true); }
    // A part already named ("Cidade03.json: levelCrossing"): its fields are named "where.key".
    JsonReader(const nlohmann::json& j, std::string where) : JsonReader(j, std::move(where), false) {}

    [[noreturn]] void fail(const std::string& what) const { throw CityError(where_ + ": " + what); }
    [[noreturn]] void failAt(const std::string& key, const std::string& what) const {
        throw CityError(at(key) + ": " + what);
    }
    // The name of a field of this object.
    std::string at(const std::string& key) const { return where_ + (raiz_ ? ": " : ".") + key; }
    const std::string& where() const { return where_; }
    const nlohmann::json& raw() const { return j_; }

    void onlyKeys(std::initializer_list<const char*> known, const std::set<std::string>& more = {}) const;
    bool has(const char* key) const { return j_.contains(key); }
    const nlohmann::json& need(const char* key) const {
        if (!j_.contains(key)) failAt(key, "missing");
        return j_.at(key);
    }

    float number(const char* key) const { return numberOf(need(key), at(key)); }
    float number(const char* key, float fallback) const { return has(key) ? number(key) : fallback; }
    float positive(const char* key) const;  // above 0
    float positive(const char* key, float fallback) const { return has(key) ? positive(key) : fallback; }
    bool boolean(const char* key, bool fallback) const;
    std::string text(const char* key) const;  // a non-empty text
    std::string text(const char* key, const std::string& fallback) const { return has(key) ? text(key) : fallback; }
    Vec3 vec3(const char* key) const { return vec3Of(need(key), at(key)); }
    Vec3 positiveSize(const char* key) const;  // every extent above 0
    Color color(const char* key) const;        // [r, g, b] or [r, g, b, a], each 0..1
    Color color(const char* key, const Color& fallback) const { return has(key) ? color(key) : fallback; }
    const nlohmann::json& list(const char* key) const;
    const nlohmann::json& nonEmptyList(const char* key) const;

    JsonReader child(const char* key) const { return JsonReader(need(key), at(key), false); }
    // Item `i` of the list under `key`, given itself.
    JsonReader item(const nlohmann::json& element, const char* key, size_t i) const {
        return JsonReader(element, at(key) + "[" + std::to_string(i) + "]", false);
    }

    // The same rules for a value met on its own (an item of a list), named by `where`.
    static float numberOf(const nlohmann::json& v, const std::string& where);
    static Vec3 vec3Of(const nlohmann::json& v, const std::string& where);

private:
    JsonReader(const nlohmann::json& j, std::string where, bool raiz) : j_(j), where_(std::move(where)), raiz_(raiz) {
        if (!j_.is_object()) fail(raiz_ ? "expected an object at the top" : "expected an object");
    }

    const nlohmann::json& j_;
    std::string where_;
    bool raiz_;
};

}  // namespace city
