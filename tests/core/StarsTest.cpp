#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <nlohmann/json.hpp>
#include <sstream>

#include "app/GameHooks.h"
#include "app/Runner.h"
#include "core/GameState.h"
#include "core/GlobalVar.h"
#include "core/LevelCatalogue.h"
#include "core/sc_GravaDados.h"
#include "platform/Prefs.h"

namespace fs = std::filesystem;

TEST(Stars, OneForTheGoalOneForTheTargetTimeOneForCountdownsAboveAThird) {
    // Level 2 (an emergency goal), measured against its own target time.
    const double alvo = LevelCatalogue::row(2)->tempoAlvo;
    ASSERT_GT(alvo, 0);
    struct Case {
        bool venceu;
        double segundos;
        int menorContagem;
        bool timerOn;
        int estrelas;
    };
    const Case cases[] = {
        {false, alvo / 2, 100, true, 0},  // no goal, no stars
        {true, alvo + 50, 10, true, 1},   // goal only
        {true, alvo, 10, true, 2},        // on the target time exactly
        {true, alvo + 50, 34, true, 2},   // every countdown above a third
        {true, alvo + 50, 33, true, 1},   // 33 of 100 is just under a third
        {true, alvo - 0.1, 100, true, 3},
        {true, alvo - 0.1, 100, false, 2},  // with the countdown switched off there is nothing to keep up
    };
    for (const Case& c : cases)
        EXPECT_EQ(LevelCatalogue::Estrelas(2, c.venceu, c.segundos, c.menorContagem, c.timerOn), c.estrelas)
            << c.segundos << " s, lowest " << c.menorContagem;
    EXPECT_EQ(LevelCatalogue::Estrelas(25, true, 1, 100, true), 0);
    EXPECT_EQ(LevelCatalogue::textoEstrelas(2), "\u2605\u2605\u2606");
}

TEST(Stars, SavedUnderTheirOwnKeysAndAnOlderFileReadsAsNoStars) {
    const std::string dir = fs::temp_directory_path() / ("gw-stars-" + std::to_string(::getpid()));
    fs::create_directories(dir);
    const std::string path = dir + "/prefs.txt";
    // A file from before stars: its keys load as they always did, every level without stars.
    std::ofstream(path) << "# Green Wave saved progress\nHiScoresCity0=12\nLevelOpen=5\nLastCity=2\nStarsLevel3=7\n";
    auto prefs = std::make_unique<PreferenceStore>(path);
    prefs->load();
    resetClassState();
    GlobalVar::numCidades = 6;
    GlobalVar::hiScore.assign(6, 0);
    GlobalVar::estrelasNivel.assign(24, 0);
    sc_GravaDados::Le(*prefs);
    EXPECT_EQ(GlobalVar::hiScore[0], 12);
    EXPECT_EQ(GlobalVar::nextLevel, 5);
    EXPECT_EQ(GlobalVar::estrelasNivel, std::vector<int>(24, 0));  // 7 stars is no count of stars

    GlobalVar::estrelasNivel[0] = 3;
    GlobalVar::estrelasNivel[4] = 1;
    sc_GravaDados::Grava(*prefs);
    EXPECT_EQ(prefs->getInt("StarsLevel1"), 3);
    EXPECT_EQ(prefs->getInt("StarsLevel5"), 1);
    EXPECT_FALSE(prefs->hasKey("StarsLevel2"));  // levels without stars add nothing to the file
    prefs.reset();
    GlobalVar::estrelasNivel.assign(24, 0);
    PreferenceStore again(path);
    again.load();
    sc_GravaDados::Le(again);
    EXPECT_EQ(GlobalVar::estrelasNivel[0], 3);
    EXPECT_EQ(GlobalVar::estrelasNivel[4], 1);
    resetClassState();
    fs::remove_all(dir);
}

TEST(Stars, AWonLevelShowsItsStarsAndKeepsTheBest) {
    // The bot wins level 1 on seed 1 in well over its 60 s target: fewer than three stars.
    const std::string dir = fs::temp_directory_path() / ("gw-stars-won-" + std::to_string(::getpid()));
    fs::create_directories(dir);
    const std::string prefs = dir + "/prefs.txt";
    const std::string trace = dir + "/t.jsonl";
    auto joga = [&](const std::string& frames) {
        std::ostringstream out, err;
        std::vector<std::string> args = {"--headless", "--mode", "challenge", "--level",   "1",
                                         "--autoplay", "--seed", "1",         "--seconds", "400",
                                         "--trace",    trace,    "--prefs",   prefs};
        if (!frames.empty()) args.insert(args.end(), {"--frames", frames});
        const int code = runGreenwave(args, gameHooks(), out, err);
        resetClassState();
        EXPECT_EQ(code, 0) << err.str();
        std::vector<nlohmann::json> t;
        std::ifstream f(trace);
        for (std::string line; std::getline(f, line);) t.push_back(nlohmann::json::parse(line));
        return t;
    };
    std::ofstream(prefs) << "# Green Wave saved progress\nStarsLevel1=3\n";  // won before with three
    nlohmann::json estrelas;
    for (const auto& e : joga(""))
        if (e["ev"] == "stars" && estrelas.is_null()) estrelas = e;
    ASSERT_FALSE(estrelas.is_null());
    EXPECT_EQ(estrelas["level"], 1);
    const int ganhas = estrelas["stars"];
    EXPECT_EQ(ganhas, LevelCatalogue::Estrelas(1, true, estrelas["seconds"], estrelas["lowestCountdown"], true));
    EXPECT_LT(ganhas, 3);
    {
        PreferenceStore p(prefs);
        p.load();
        EXPECT_EQ(p.getInt("StarsLevel1"), 3);  // two stars now do not undo three earlier
    }

    // The same game stopped on the frame it was won: the win sign shows the stars it earned.
    fs::remove(prefs);
    const auto t = joga(std::to_string(estrelas["f"].get<int>()));
    std::string texto;
    for (const auto& text : t.back()["texts"])
        if (text["text"].get<std::string>().find("\u2605") != std::string::npos) texto = text["text"];
    EXPECT_EQ(texto.rfind(LevelCatalogue::textoEstrelas(ganhas) + "\n", 0), 0u) << texto;
    fs::remove_all(dir);
}
