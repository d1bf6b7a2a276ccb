// Saved progress: the hi-scores, the unlocked level and the last city, in the preference store.
#pragma once

#include <string>

class PreferenceStore;

class sc_GravaDados {
public:
    sc_GravaDados() = delete;
    // Writes the whole record from GlobalVar, then makes the store persist it.
    static void Grava(PreferenceStore& prefs);
    // Reads the record into GlobalVar; needs numCidades set and hiScore allocated.
    static void Le(const PreferenceStore& prefs);
    static std::string chaveCidade(int i) { return "HiScoresCity" + std::to_string(i); }
    // The first level's lesson, once finished or skipped. Written only then, so that a save
    // made before it (or by an older build) keeps exactly its own keys.
    static constexpr const char* kChaveLicao = "LessonSeen";
    static void GravaLicaoVista(PreferenceStore& prefs);
    // Stars of level 1..24; a level without stars has no key, so older files read as no stars.
    static std::string chaveEstrelas(int level) { return "StarsLevel" + std::to_string(level); }
};
