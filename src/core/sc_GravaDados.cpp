/*
 * Copies progress between GlobalVar and the preference store, one key for each city, level and
 * single value, and lets Diario add its own part in both directions. Grava fills the store and
 * calls save() last, so what Diario writes is persisted too. The lesson flag is read by Le with
 * the rest, but only GravaLicaoVista writes it.
 */
#include "core/sc_GravaDados.h"

#include "core/Diario.h"
#include "core/GlobalVar.h"
#include "platform/Prefs.h"

void sc_GravaDados::Grava(PreferenceStore& prefs) {
    // The index stays below both numCidades and the vector's size, so a mismatch between the two
    // skips cities instead of reading past the end.
    for (int i = 0; i < GlobalVar::numCidades && i < static_cast<int>(GlobalVar::hiScore.size()); ++i)
        prefs.setInt(chaveCidade(i), GlobalVar::hiScore[i]);
    prefs.setInt("HiScoreChall", GlobalVar::hiScoreChallenger);
    prefs.setInt("LevelOpen", GlobalVar::nextLevel);
    prefs.setInt("LastCity", GlobalVar::numCidadeAtual);
    for (int i = 0; i < static_cast<int>(GlobalVar::estrelasNivel.size()); ++i)
        if (GlobalVar::estrelasNivel[i] > 0) prefs.setInt(chaveEstrelas(i + 1), GlobalVar::estrelasNivel[i]);
        else prefs.removeKey(chaveEstrelas(i + 1));  // erased progress takes its stars along
    Diario::Grava(prefs);
    prefs.save();
}

void sc_GravaDados::Le(const PreferenceStore& prefs) {
    for (int i = 0; i < GlobalVar::numCidades && i < static_cast<int>(GlobalVar::hiScore.size()); ++i)
        GlobalVar::hiScore[i] = prefs.getInt(chaveCidade(i), 0);
    GlobalVar::hiScoreChallenger = prefs.getInt("HiScoreChall", 0);
    // With no saved key, level 1 is open and city 1 is current.
    GlobalVar::nextLevel = prefs.getInt("LevelOpen", 1);
    GlobalVar::numCidadeAtual = prefs.getInt("LastCity", 1);
    GlobalVar::licaoVista = prefs.getInt(kChaveLicao, 0) != 0;
    // Out-of-range stars in a hand-edited file count as none rather than as more than three.
    for (int i = 0; i < static_cast<int>(GlobalVar::estrelasNivel.size()); ++i) {
        const int n = prefs.getInt(chaveEstrelas(i + 1), 0);
        GlobalVar::estrelasNivel[i] = n >= 0 && n <= 3 ? n : 0;
    }
    Diario::Le(prefs);
}

void sc_GravaDados::GravaLicaoVista(PreferenceStore& prefs) {
    GlobalVar::licaoVista = true;
    prefs.setInt(kChaveLicao, 1);
    Grava(prefs);
}
