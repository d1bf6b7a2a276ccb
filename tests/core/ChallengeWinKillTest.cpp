// SIGKILL at random moments around a Challenge win: the save on disk holds the record from before
// the win or the one after it, complete; never the new hi-score without the unlocked level.
// GW_KILLS sets the number of kills (the "kill" ctest entry runs 1,000).
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>

#include "core/CityFixture.h"
#include "core/sc_GravaDados.h"
#include "platform/Prefs.h"

namespace {

std::string slurp(const std::string& p) {
    std::ifstream f(p, std::ios::binary);
    std::stringstream ss;
    ss << f.rdbuf();
    return ss.str();
}

}  // namespace

TEST(ChallengeWinKill, TheSaveHoldsTheOldOrTheNewRecordNeverTheRecordWithoutTheUnlock) {
    const char* env = std::getenv("GW_KILLS");
    const int kills = env ? std::atoi(env) : 60;
    char tmpl[] = "/tmp/gwwinkillXXXXXX";
    const std::string dir = mkdtemp(tmpl);
    const std::string path = dir + "/prefs.txt";
    CityFixture f(path);
    GlobalVar::hiScoreChallenger = 0;
    GlobalVar::nextLevel = 3;
    f.playChallenge(3);
    const int target = GlobalVar::numCarsLevel + GlobalVar::numEmergCarsLevel;
    ASSERT_GT(target, 0);

    std::mt19937 rng(16);
    std::uniform_int_distribution<int> delayUs(0, 6000);
    int killedMidWin = 0, oldRecord = 0, newRecord = 0;
    for (int round = 0; round < kills; ++round) {
        sc_GravaDados::Grava(f.prefs);  // the record before the win, on disk
        int ready[2];
        ASSERT_EQ(pipe(ready), 0);
        const pid_t pid = fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) {
            close(ready[0]);
            const char c = 1;
            (void)!write(ready[1], &c, 1);
            sc_GameCtrl::score = GlobalVar::numCarsLevel;
            sc_GameCtrl::emergencyScore = GlobalVar::numEmergCarsLevel;
            f.frames(1);  // the winning frame: the record and the unlock
            _exit(0);
        }
        close(ready[1]);
        char c = 0;
        ASSERT_EQ(read(ready[0], &c, 1), 1);
        close(ready[0]);
        usleep(static_cast<useconds_t>(delayUs(rng)));
        kill(pid, SIGKILL);
        int status = 0;
        ASSERT_EQ(waitpid(pid, &status, 0), pid);
        if (WIFSIGNALED(status)) ++killedMidWin;

        const auto record = PreferenceStore::parse(slurp(path), nullptr);
        ASSERT_TRUE(record) << "round " << round << ": a torn save";
        const int hi = record->at("HiScoreChall"), open = record->at("LevelOpen");
        if (hi == 0 && open == 3) {
            ++oldRecord;
        } else {
            ASSERT_EQ(hi, target) << "round " << round;
            ASSERT_EQ(open, 4) << "round " << round << ": the record was saved without the unlocked level";
            ++newRecord;
        }
    }
    // Without kills landing inside the winning frame the test would show nothing.
    EXPECT_GT(killedMidWin, kills / 10) << killedMidWin << " of " << kills;
    std::cout << "kills " << kills << ": in the winning frame " << killedMidWin << ", old record " << oldRecord
              << ", new record " << newRecord << "\n";
    std::filesystem::remove_all(dir);
}
