// The daily city: one city and seed a day, chosen from the date (UTC) alone, so that everyone
// plays the same game that day. Its scores are its own: the best of each of the last 30 days and
// the best daily game ever, kept in the save beside the Survival records.
#pragma once

#include <cstdint>
#include <map>
#include <string>

#include "platform/Prefs.h"

class PreferenceStore;

class Diario {
public:
    Diario() = delete;

    static constexpr int kDias = 30;  // days of scores kept, today included

    // A date as the number YYYYMMDD.
    // "YYYY-MM-DD" of a real calendar day (years 2000-9999) as YYYYMMDD; nothing else reads.
    static bool LeData(const std::string& texto, int& data);
    static std::string TextoData(int data);  // YYYYMMDD as "YYYY-MM-DD"
    // Today in UTC, or the date given for the run (--daily).
    static int Hoje();
    // Days from `b` to `a` (a - b).
    static int DiasEntre(int a, int b);

    // The day's game: the same for every player, whatever the platform (a fixed hash of the
    // date's text, never the standard library's).
    static uint64_t Hash(int data);
    static int Cidade(int data);  // 1..6
    static uint64_t Semente(int data);

    // ---- state ----
    static inline std::string dataDaExecucao;  // "YYYY-MM-DD" given for this run; empty: today
    static inline bool ativo = false;          // the game on the board is the daily city
    static inline int dataDoJogo = 0;          // the day of the daily game being played
    static inline std::map<int, int> pontos;   // the best score of each day kept, by YYYYMMDD
    static inline int recorde = 0;             // the best daily game ever

    // Starts the day's game: its city becomes the current one; the caller opens its scene.
    static void Comeca();
    // The score the daily game on the board is measured against: the best of its day.
    static int RecordeDoDia();
    // The daily game ended with `score`: the day's best and the record move up, days past the
    // last 30 are dropped (by the game's day).
    static void Registra(int score);

    // The save: "DailyRecord" and one "DailyScoreYYYYMMDD" a day kept; a save that never played
    // the daily city has none of them.
    static void Le(const PreferenceStore& prefs);
    static void Grava(PreferenceStore& prefs);
    static std::string chaveDia(int data) { return "DailyScore" + std::to_string(data); }

    static void ResetClassState();
};
