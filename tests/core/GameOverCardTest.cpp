// The game-over card of a lost game: its texts in both languages, and where Retry, Menu and a
// press anywhere else lead.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "core/CityFixture.h"
#include "core/sc_PauseCtrl.h"

namespace {

using Causa = sc_GameCtrl::CausaFim;

// Keeps trace events in the order they arrive, so a test can ask which were written and how often.
// The world is given only a pointer to it. A test declares its Trace after the CityFixture, so the
// Trace is destroyed first and has to be detached with setTrace(nullptr) before the test ends.
struct Trace : TraceSink {
    std::vector<std::pair<std::string, nlohmann::json>> events;
    void event(const char* ev, const nlohmann::json& fields) override { events.emplace_back(ev, fields); }
    // Returns copies of the fields of each event with this name, oldest first, or an empty list
    // when there was none. The size of the list is therefore the number of times the event was
    // written.
    std::vector<nlohmann::json> all(const std::string& ev) const {
        std::vector<nlohmann::json> out;
        for (const auto& [name, fields] : events)
            if (name == ev) out.push_back(fields);
        return out;
    }
};

constexpr const char* kCard = "PlacaFim(Clone)";

// Runs frames until the game-over prompt is up (the 3 s growth), and one more.
void untilPrompt(CityFixture& f) {
    // The static killAudio serves as the sign that the prompt is up. The limit of 400 frames ends
    // the wait when it never comes, and the assertion then reports it. A failed ASSERT_TRUE leaves
    // only this helper; the calling test goes on.
    for (int i = 0; i < 400 && !sc_GameCtrl::killAudio; ++i) f.frames(1);
    ASSERT_TRUE(sc_GameCtrl::killAudio);
    f.frames(1);
}

// One lost game and the card it must give. The expected values follow from three inputs: the final
// score is score + emergencyScore, the cars are score - 2 * emergencyScore, and the record is the
// larger of the final score and recordBefore. Change an input and the matching values have to
// change with it.
struct CardCase {
    const char* name;
    const char* idioma;
    int gameMode;  // 1 Survival in city 2, 0 Challenge level 3
    Causa causa;
    int score, emergencyScore;
    int recordBefore;
    const char* cause;
    const char* labels[4];  // score, record, cars, emergency vehicles
    const char* values[4];
    const char* newRecord;  // empty: the line is hidden
    const char* retry;
    const char* prompt;
};
// gtest names a case by its name, not by the bytes of the struct.
void PrintTo(const CardCase& c, std::ostream* os) { *os << c.name; }

class GameOverCard : public ::testing::TestWithParam<CardCase> {};

TEST_P(GameOverCard, SaysWhyTheGameEndedAndWhatItScoredInThePlayersLanguage) {
    const CardCase& c = GetParam();
    CityFixture f;
    GlobalVar::idioma = c.idioma;
    // Survival keeps its records by city and city 2 uses slot 1, so only that slot is filled.
    // Challenge has a single record of its own. Both get the same number, and the mode of the case
    // decides which one the card shows.
    GlobalVar::hiScore = {0, c.recordBefore, 0, 0, 0, 0};
    GlobalVar::hiScoreChallenger = c.recordBefore;
    if (c.gameMode == 1) {
        f.survival(2);
    } else {
        f.playChallenge(3);
    }
    f.frames(1);
    sc_GameCtrl::score = c.score;
    sc_GameCtrl::emergencyScore = c.emergencyScore;
    sc_GameCtrl::Termina(f.world, c.causa);
    f.frames(60);
    EXPECT_EQ(f.object(kCard), nullptr) << "no card while the message grows";
    untilPrompt(f);

    ASSERT_NE(f.object(kCard), nullptr);
    EXPECT_EQ(f.textAt(kCard, "Causa"), c.cause);
    // Child names of each row, label first and value second, in the same order as labels and
    // values in CardCase. The loop pairs them by index.
    const char* rows[4][2] = {
        {"TxtPontos", "Pontos"}, {"TxtRecorde", "Recorde"}, {"TxtCarros", "Carros"}, {"TxtEmergencias", "Emergencias"}};
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(f.textAt(kCard, rows[i][0]), c.labels[i]);
        EXPECT_EQ(f.textAt(kCard, rows[i][1]), c.values[i]) << rows[i][1];
    }
    // Without a new record the line stays in the card and is only switched off, so it is looked up
    // as a child and its active flag is read.
    GameObject* novo = f.object(kCard)->transform().find("NovoRecorde");
    EXPECT_EQ(novo->activeSelf(), *c.newRecord != '\0');
    if (*c.newRecord) {
        EXPECT_EQ(f.textAt(kCard, "NovoRecorde"), c.newRecord);
    }
    EXPECT_EQ(f.textAt(kCard, "BtRetry/TextRetry"), c.retry);
    EXPECT_EQ(f.textAt(kCard, "BtMenu/TextMenu"), "Menu");
    EXPECT_EQ(f.text("GameOver"), c.prompt);

    // Runs on past the prompt and counts by name, since a lookup by name gives one object and
    // would not notice a second card.
    f.frames(120);
    int cards = 0;
    for (GameObject* o : f.world.objects()) cards += o->name() == kCard;
    EXPECT_EQ(cards, 1) << "one card per game";
}

// In countdownPt, 30 + 3 = 33 beats 20, so the record becomes 33 and the new-record line shows;
// the cars are 30 - 2 * 3 = 24. In trainPt, 0 only equals the old record of 0, so the line stays
// hidden. gtest needs the case names to be unique and made of letters and digits.
INSTANTIATE_TEST_SUITE_P(Cases, GameOverCard,
                         ::testing::Values(
                             // 6 cars and 2 emergency vehicles: score 10 (an emergency vehicle counts twice), final 12.
                             CardCase{"crashEn",
                                      "English",
                                      1,
                                      Causa::Batida,
                                      10,
                                      2,
                                      20,
                                      "Crash",
                                      {"Score", "Record", "Cars through", "Emergency vehicles through"},
                                      {"12", "20", "6", "2"},
                                      "",
                                      "Retry",
                                      "TAP TO CONTINUE"},
                             CardCase{"countdownPt",
                                      "pt",
                                      1,
                                      Causa::Contagem,
                                      30,
                                      3,
                                      20,
                                      "O tempo acabou",
                                      {"Pontos", "Recorde", "Carros que passaram", "Emergências atendidas"},
                                      {"33", "33", "24", "3"},
                                      "Novo recorde!",
                                      "Tentar de novo",
                                      "TOQUE PARA CONTINUAR"},
                             CardCase{"trainChallengeEn",
                                      "English",
                                      0,
                                      Causa::Trem,
                                      8,
                                      0,
                                      5,
                                      "Train",
                                      {"Score", "Record", "Cars through", "Emergency vehicles through"},
                                      {"8", "8", "8", "0"},
                                      "New record!",
                                      "Retry",
                                      "TAP TO CONTINUE"},
                             CardCase{"trainPt",
                                      "pt",
                                      1,
                                      Causa::Trem,
                                      0,
                                      0,
                                      0,
                                      "Trem",
                                      {"Pontos", "Recorde", "Carros que passaram", "Emergências atendidas"},
                                      {"0", "0", "0", "0"},
                                      "",
                                      "Tentar de novo",
                                      "TOQUE PARA CONTINUAR"}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(GameOverCard, AWonGameShowsTheWinSignAndNoCard) {
    CityFixture f;
    f.playChallenge(1);
    sc_GameCtrl::score = GlobalVar::numCarsLevel;
    f.frames(300);
    EXPECT_NE(f.object("PlacaWin(Clone)"), nullptr);
    EXPECT_EQ(f.object(kCard), nullptr);
}

// ---- the ways on ---------------------------------------------------------------------------------

struct WayCase {
    const char* name;
    int gameMode;        // 1 Survival in city 2, 0 Challenge level 5
    const char* action;  // a card button, or "press" for a press beside the card
    const char* scene;   // where the player lands
};
// gtest names a case by its name, not by the bytes of the struct.
void PrintTo(const WayCase& c, std::ostream* os) { *os << c.name; }

class GameOverWayOn : public ::testing::TestWithParam<WayCase> {};

TEST_P(GameOverWayOn, LeadsToTheSameGameOrTheMenu) {
    const WayCase& c = GetParam();
    CityFixture f;
    if (c.gameMode == 1) {
        f.survival(2);
    } else {
        f.playChallenge(5);
    }
    // Taken before the loss, since a retry has to bring back the same city and goals, and the
    // globals are compared with these copies afterwards.
    const int city = GlobalVar::numCidadeAtual;
    const int carGoal = GlobalVar::numCarsLevel, emergencyGoal = GlobalVar::numEmergCarsLevel;
    f.frames(10);
    // Any score but 0 would do: it makes the reset to 0 checked below visible.
    sc_GameCtrl::score = 7;
    sc_GameCtrl::Termina(f.world, Causa::Batida);
    untilPrompt(f);

    if (std::string(c.action) == "press") {
        f.world.queueInput(InputEvent::pressAt(Vec2(60, 400)));  // left of the card, on the city
    } else {
        f.button(c.action);
    }
    f.frames(3);
    EXPECT_EQ(f.world.sceneName(), c.scene);
    if (std::string(c.scene) == "Menu01") return;

    // A fresh game of the same city and mode, or of the same level with its goal sign.
    ASSERT_NE(f.ctrl(), nullptr);
    // These are static members, so loading a scene does not reset them by itself. A retry that
    // left gameOver or the cause set would start out as an ended game.
    EXPECT_FALSE(sc_GameCtrl::gameOver);
    EXPECT_EQ(sc_GameCtrl::score, 0);
    EXPECT_EQ(sc_GameCtrl::causaFim, Causa::Nenhuma);
    EXPECT_EQ(f.object(kCard), nullptr);
    EXPECT_EQ(GlobalVar::gameMode, c.gameMode);
    EXPECT_EQ(GlobalVar::numCidadeAtual, city);
    if (c.gameMode == 0) {
        EXPECT_EQ(GlobalVar::levelNum, 5);
        EXPECT_EQ(GlobalVar::numCarsLevel, carGoal);
        EXPECT_EQ(GlobalVar::numEmergCarsLevel, emergencyGoal);
        // rfind from position 0 can only match at the start, so this tests how the sign's text
        // begins and leaves the rest free.
        EXPECT_EQ(f.textAt("PlacaGoal(Clone)", "Mensagem").rfind("Goal # 5", 0), 0u);
        // The goal sign keeps the game paused until it is closed; Survival has no sign and runs at
        // once.
        EXPECT_TRUE(GlobalVar::pausaOn);
    } else {
        EXPECT_EQ(f.object("PlacaGoal(Clone)"), nullptr);
        EXPECT_FALSE(GlobalVar::pausaOn);
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, GameOverWayOn,
                         ::testing::Values(WayCase{"retrySurvival", 1, "BtRetry", "Cidade01"},
                                           WayCase{"retryChallenge", 0, "BtRetry", "Cidade01"},
                                           WayCase{"menuSurvival", 1, "BtMenu", "Menu01"},
                                           WayCase{"menuChallenge", 0, "BtMenu", "Menu01"},
                                           WayCase{"pressBesideTheCard", 1, "press", "Menu01"}),
                         [](const auto& info) { return std::string(info.param.name); });

// ---- the cause and its trace event -------------------------------------------------------------

TEST(GameOverCause, TheFirstCauseHoldsAndIsTracedOnceInTheFrameTheGameEnds) {
    CityFixture f;
    Trace trace;
    f.world.setTrace(&trace);
    f.survival(1);
    f.frames(5);
    EXPECT_TRUE(trace.all("gameover").empty());
    sc_GameCtrl::Termina(f.world, Causa::Contagem);
    ASSERT_EQ(trace.all("gameover").size(), 1u) << "written when the game ends, not a frame later";
    EXPECT_EQ(trace.all("gameover")[0]["cause"], "countdown");
    // The cause differs on purpose: if the second call counted, causaFim would change from
    // Contagem to Batida and a second event would appear.
    sc_GameCtrl::Termina(f.world, Causa::Batida);
    f.frames(5);
    EXPECT_EQ(trace.all("gameover").size(), 1u);
    EXPECT_EQ(sc_GameCtrl::causaFim, Causa::Contagem);
    f.world.setTrace(nullptr);
}

// gameOver also turns true on a win, so the flag alone does not mean a loss; the absence of the
// event tells the two endings apart.
TEST(GameOverCause, AWonGameEndsWithoutAGameOverEvent) {
    CityFixture f;
    Trace trace;
    f.world.setTrace(&trace);
    f.playChallenge(1);
    sc_GameCtrl::score = GlobalVar::numCarsLevel;
    f.frames(5);
    EXPECT_TRUE(sc_GameCtrl::gameOver);
    EXPECT_TRUE(trace.all("gameover").empty());
    f.world.setTrace(nullptr);
}

}  // namespace
