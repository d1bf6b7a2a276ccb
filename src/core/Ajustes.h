// The player's settings: sound effects and city sound volumes, mute, full screen and the language
// of the texts. They live in the saved-progress file under their own keys, which a file written
// before the settings existed simply lacks: the defaults then hold.
#pragma once

#include <string>

class PreferenceStore;
class World;

class Ajustes {
public:
    Ajustes() = delete;
    enum Idioma { Sistema = 0, Portugues = 1, Ingles = 2 };

    static constexpr int kVolumeMax = 10;
    static int volumeEfeitos;  // 0..kVolumeMax, the interface's sounds
    static int volumeCidade;   // 0..kVolumeMax, the city's: traffic, sirens, the train
    static bool mudo;
    static bool ecraInteiro;
    static int idioma;  // Idioma
    // The language named on the command line for this run ("pt" or an English language name;
    // empty: none). It wins over `idioma` without replacing it in the save, until the player
    // picks a language on the settings page.
    static std::string idiomaDaExecucao;

    // The keys in the preference store.
    static constexpr const char* kChaveEfeitos = "SfxVolume";
    static constexpr const char* kChaveCidade = "CitySoundVolume";
    static constexpr const char* kChaveMudo = "Mute";
    static constexpr const char* kChaveEcra = "Fullscreen";
    static constexpr const char* kChaveIdioma = "Language";

    static void Repoe();  // the defaults
    // Reads the settings (out-of-range values are brought back into range).
    static void Le(const PreferenceStore& prefs);
    // Writes the settings (the progress keys are left as they are), then saves.
    static void Grava(PreferenceStore& prefs);
    // Puts them into effect: the sound gains, full screen, and GlobalVar::idioma.
    static void Aplica(World& w);
    // The language code of the texts ("pt" or an English language name), as start-up sets it:
    // the run's language, else the one chosen on the settings page, else the system's.
    static std::string CodigoIdioma(World& w);

    // Forgets the progress (hi-scores, open levels, last city) and saves; the settings stay.
    static void ApagaProgresso(World& w);
};
