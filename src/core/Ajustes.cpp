/*
 * Holds the player's settings as static values, moves them to and from the preference store, and
 * puts them into effect. Reading or resetting only changes the values; Aplica must run afterwards
 * for sound, screen and language to follow.
 */
#include "core/Ajustes.h"

#include <algorithm>

#include "core/Diario.h"
#include "core/GlobalVar.h"
#include "core/sc_GravaDados.h"
#include "platform/Platform.h"
#include "platform/Prefs.h"
#include "platform/World.h"

int Ajustes::volumeEfeitos = Ajustes::kVolumeMax;
int Ajustes::volumeCidade = Ajustes::kVolumeMax;
bool Ajustes::mudo = false;
bool Ajustes::ecraInteiro = false;
int Ajustes::idioma = Ajustes::Sistema;
std::string Ajustes::idiomaDaExecucao;

void Ajustes::Repoe() {
    volumeEfeitos = kVolumeMax;
    volumeCidade = kVolumeMax;
    mudo = false;
    ecraInteiro = false;
    idioma = Sistema;
}

void Ajustes::Le(const PreferenceStore& prefs) {
    // Clamping keeps a hand-edited file from giving a gain above 1 or below 0: a stored 25 becomes
    // 10.
    volumeEfeitos = std::clamp(prefs.getInt(kChaveEfeitos, kVolumeMax), 0, kVolumeMax);
    volumeCidade = std::clamp(prefs.getInt(kChaveCidade, kVolumeMax), 0, kVolumeMax);
    mudo = prefs.getInt(kChaveMudo, 0) != 0;
    ecraInteiro = prefs.getInt(kChaveEcra, 0) != 0;
    idioma = std::clamp(prefs.getInt(kChaveIdioma, Sistema), static_cast<int>(Sistema), static_cast<int>(Ingles));
}

void Ajustes::Grava(PreferenceStore& prefs) {
    prefs.setInt(kChaveEfeitos, volumeEfeitos);
    prefs.setInt(kChaveCidade, volumeCidade);
    prefs.setInt(kChaveMudo, mudo ? 1 : 0);
    prefs.setInt(kChaveEcra, ecraInteiro ? 1 : 0);
    prefs.setInt(kChaveIdioma, idioma);
    prefs.save();
}

// The first language that is set wins, in the order run, settings, system. Only Portuguese is
// turned into a short code; other system names pass through unchanged.
std::string Ajustes::CodigoIdioma(World& w) {
    if (!idiomaDaExecucao.empty()) return idiomaDaExecucao;
    if (idioma == Portugues) return "pt";
    if (idioma == Ingles) return "English";
    const std::string lang = w.platform().systemLanguage();
    return lang == "Portuguese" ? "pt" : lang;
}

void Ajustes::Aplica(World& w) {
    // Mute zeroes the gains but leaves the volumes alone, so unmuting brings them back. A volume
    // of 7 gives 0.7.
    const float efeitos = mudo ? 0.0f : static_cast<float>(volumeEfeitos) / static_cast<float>(kVolumeMax);
    const float cidade = mudo ? 0.0f : static_cast<float>(volumeCidade) / static_cast<float>(kVolumeMax);
    w.platform().audio().setGains(efeitos, cidade);
    // The screen mode is touched only when it differs, so a mere volume change does not reset it.
    if (w.platform().fullscreen() != ecraInteiro) w.platform().setResolution(0, 0, ecraInteiro);
    GlobalVar::idioma = CodigoIdioma(w);
}

void Ajustes::ApagaProgresso(World& w) {
    // The max stops a negative city count from becoming a huge size in the cast.
    GlobalVar::hiScore.assign(static_cast<size_t>(std::max(GlobalVar::numCidades, 0)), 0);
    GlobalVar::hiScoreChallenger = 0;
    GlobalVar::nextLevel = 1;
    GlobalVar::numCidadeAtual = 1;
    std::fill(GlobalVar::estrelasNivel.begin(), GlobalVar::estrelasNivel.end(), 0);
    Diario::pontos.clear();
    Diario::recorde = 0;
    sc_GravaDados::Grava(w.prefs());
}
