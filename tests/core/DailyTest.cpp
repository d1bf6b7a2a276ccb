/*
 * Checks the daily game: a date is read into an int written as yyyymmdd, and city and seed follow
 * from that number. Scores are kept per day in static maps and values of Diario, which Le and
 * Grava move from and to a PreferenceStore. Tests that touch this state use the DailyState
 * fixture. The last test plays the daily game twice through the real command line and reads the
 * save file.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <set>

#include <unistd.h>

#include <nlohmann/json.hpp>

#include "core/Diario.h"
#include "core/GameState.h"
#include "platform/Prefs.h"
#include "support/RunGame.h"

namespace {

// Reads a date that the test expects to be valid; a refused text is reported as a failure but does
// not stop the caller.
int data(const std::string& texto) {
    int d = 0;
    EXPECT_TRUE(Diario::LeData(texto, d)) << texto;
    return d;
}

// Resets on both sides: scores from an earlier test must not enter, and those registered here must
// not leak into the next.
struct DailyState : ::testing::Test {
    void SetUp() override { resetClassState(); }
    void TearDown() override { resetClassState(); }
};

}  // namespace

TEST(Daily, OnlyRealDaysReadAsDates) {
    struct Case {
        const char* text;
        int date;  // 0: refused
    };
    // 2028 is a leap year and 2026 is not, which decides the two 29 February cases. The refused
    // ones also cover years before 2000, a missing leading zero, trailing text, other separators
    // and a sign that a plain number parser would accept.
    const Case cases[] = {
        {"2026-12-24", 20261224}, {"2028-02-29", 20280229}, {"2000-01-01", 20000101}, {"2026-02-29", 0},
        {"2026-13-01", 0},        {"2026-04-31", 0},        {"1999-12-31", 0},        {"2026-1-01", 0},
        {"2026-12-24x", 0},       {"2026/12/24", 0},        {"+026-12-24", 0},        {"", 0},
    };
    for (const Case& c : cases) {
        int d = 0;
        EXPECT_EQ(Diario::LeData(c.text, d), c.date != 0) << c.text;
        if (c.date) {
            EXPECT_EQ(d, c.date) << c.text;
        }
    }
    // The later day comes first, and real days are counted: subtracting the packed numbers
    // 20270301 and 20270228 would give 73 instead of 1.
    EXPECT_EQ(Diario::DiasEntre(data("2027-03-01"), data("2027-02-28")), 1);
    EXPECT_EQ(Diario::DiasEntre(data("2027-01-01"), data("2026-12-02")), 30);
}

TEST(Daily, TheDaysGameIsFixedByTheDateAloneAndDiffersFromDayToDay) {
    // Pinned: every build on every platform gives these (a player's friend plays the same game).
    EXPECT_EQ(Diario::Cidade(data("2026-12-24")), 6);
    EXPECT_EQ(Diario::Cidade(data("2026-12-25")), 5);
    EXPECT_EQ(Diario::Semente(data("2026-12-24")), Diario::Semente(data("2026-12-24")));
    // A year of days: no two share a seed, and every city comes up.
    std::set<uint64_t> sementes;
    std::set<int> cidades;
    using namespace std::chrono;
    // sys_days steps through real calendar days, so month ends need no handling here.
    for (sys_days dia = sys_days{year{2026} / 1 / 1}; dia < sys_days{year{2027} / 1 / 1}; dia += days{1}) {
        const year_month_day ymd{dia};
        // Packs the day as LeData does: 2026 * 10000 + 12 * 100 + 24 = 20261224.
        const int d = static_cast<int>(ymd.year()) * 10000 +
                      static_cast<int>(static_cast<unsigned>(ymd.month())) * 100 +
                      static_cast<int>(static_cast<unsigned>(ymd.day()));
        sementes.insert(Diario::Semente(d));
        cidades.insert(Diario::Cidade(d));
    }
    EXPECT_EQ(sementes.size(), 365u);
    EXPECT_EQ(cidades, (std::set<int>{1, 2, 3, 4, 5, 6}));
}

TEST_F(DailyState, EachDayKeepsItsBestAndDaysPastTheLastThirtyAreDropped) {
    struct Jogo {
        const char* day;
        int score;
    };
    // The 20th of December is played twice, and the weaker 30 must not replace the 50.
    const Jogo jogos[] = {
        {"2026-11-20", 40}, {"2026-11-25", 90}, {"2026-12-20", 50}, {"2026-12-20", 30}, {"2026-12-24", 20}};
    for (const Jogo& j : jogos) {
        Diario::dataDoJogo = data(j.day);
        Diario::Registra(j.score);
    }
    // On the 24th: the 20th of November is 34 days back, the 25th 29 days: kept.
    const std::map<int, int> esperado = {{20261125, 90}, {20261220, 50}, {20261224, 20}};
    EXPECT_EQ(Diario::pontos, esperado);
    EXPECT_EQ(Diario::recorde, 90);
    Diario::dataDoJogo = data("2026-12-24");
    EXPECT_EQ(Diario::RecordeDoDia(), 20);
}

TEST_F(DailyState, TheScoresGoIntoTheSaveAndASaveWithoutThemLoadsAndStaysAsItWas) {
    PreferenceStore antigo;
    antigo.setInt("HiScoresCity0", 120);
    antigo.setInt("DailyScoreNotADay", 7);  // hand-edited: left alone
    Diario::Le(antigo);
    EXPECT_TRUE(Diario::pontos.empty());
    EXPECT_EQ(Diario::recorde, 0);
    // With nothing registered, saving must add no key, not even a record of 0.
    Diario::Grava(antigo);
    EXPECT_EQ(antigo.values(), (std::map<std::string, int>{{"DailyScoreNotADay", 7}, {"HiScoresCity0", 120}}));

    PreferenceStore prefs;
    prefs.setInt("DailyScore20261101", 60);  // older than 30 days on the 24th
    prefs.setInt("DailyScore20261222", 35);
    prefs.setInt("DailyRecord", 60);
    Diario::Le(prefs);
    Diario::dataDoJogo = data("2026-12-24");
    Diario::Registra(45);
    Diario::Grava(prefs);
    // The 1st of November is 53 days back, so its key leaves the store. The record of 60 outlives
    // its day, since 45 does not beat it.
    EXPECT_EQ(prefs.values(), (std::map<std::string, int>{
                                  {"DailyRecord", 60}, {"DailyScore20261222", 35}, {"DailyScore20261224", 45}}));
}

TEST(Daily, TheDailySignPlaysTheDaysCityAndItsScoreIsKeptApartFromTheCitysRecord) {
    namespace fs = std::filesystem;
    // The process id keeps parallel test runs out of each other's directory.
    const fs::path dir = fs::temp_directory_path() / ("gw-daily-" + std::to_string(::getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir);
    const std::string prefs = (dir / "prefs.txt").string(), input = (dir / "in.txt").string();
    std::ofstream(input) << "1 tap PlacaSurvival\n2 tap PlacaDaily\n";
    // Nobody at the lights: the game ends in a crash within the minute.
    std::vector<std::string> scores;
    // Both rounds share one preferences file, so the score saved by the first must not change the
    // second game.
    for (int vez = 0; vez < 2; ++vez) {
        const RunResult r = run({"--headless", "--scene", "Menu01", "--daily", "2026-12-25", "--prefs", prefs,
                                 "--input", input, "--seconds", "60", "--stats"});
        ASSERT_EQ(r.code, 0) << r.err;
        const auto stats = nlohmann::json::parse(r.out);
        EXPECT_EQ(stats["scene"], "Cidade03");  // city 5 of 2026-12-25 is played in this scene
        // The array counts from 0: index 4 is city 5.
        EXPECT_EQ(stats["hiScore"][4], 0);      // the city's own record stays as it was
        scores.push_back(stats["finalScore"].dump());
    }
    EXPECT_EQ(scores[0], scores[1]);  // the same game both times
    PreferenceStore saved(prefs);
    saved.load();
    // The default of -1 makes a missing key fail even if the score is 0. A game that had not ended
    // would give "null", on which stoi throws.
    EXPECT_EQ(saved.getInt("DailyScore20261225", -1), std::stoi(scores[0]));
    EXPECT_EQ(saved.getInt("LastCity", 0), 5);
    fs::remove_all(dir);
}
