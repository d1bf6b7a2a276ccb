// The save on hostile ground: files that cannot be read, are not files, are links, are empty,
// damaged in part or shared by two games. Nothing the player had is lost, and each case says so.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "platform/Prefs.h"

namespace fs = std::filesystem;

namespace {

std::string tempDir() {
    char tmpl[] = "/tmp/gwsafeXXXXXX";
    return mkdtemp(tmpl);
}

std::string slurp(const std::string& p) {
    std::ifstream f(p, std::ios::binary);
    std::stringstream ss;
    ss << f.rdbuf();
    return ss.str();
}

void spit(const std::string& p, const std::string& text) { std::ofstream(p, std::ios::binary) << text; }

struct Loaded {
    std::string err;
    PreferenceStore::Notice notice;
};

Loaded loadQuietly(PreferenceStore& p) {
    testing::internal::CaptureStderr();
    p.load();
    return {testing::internal::GetCapturedStderr(), p.notice()};
}

const std::string kGood = "# Green Wave saved progress\nLastCity=3\nLevelOpen=7\n";

}  // namespace

TEST(PrefsSafety, AcceptedFormsOfAGoodFileLoadWithoutComplaint) {
    struct Case {
        const char* what;
        std::string text;
    };
    const Case cases[] = {
        {"CRLF line ends", "LastCity=3\r\nLevelOpen=7\r\n"},
        {"a byte-order mark", "\xEF\xBB\xBFLastCity=3\nLevelOpen=7\n"},
        {"no final newline", "LastCity=3\nLevelOpen=7"},
        {"spaces around '='", "LastCity = 3\n  LevelOpen\t=\t7  \n"},
        {"indented comment", "  # mine\nLastCity=3\nLevelOpen=7\n"},
    };
    for (const Case& c : cases) {
        const std::string dir = tempDir();
        spit(dir + "/prefs.txt", c.text);
        PreferenceStore p(dir + "/prefs.txt");
        const Loaded l = loadQuietly(p);
        EXPECT_EQ(l.err, "") << c.what;
        EXPECT_EQ(p.getInt("LastCity"), 3) << c.what;
        EXPECT_EQ(p.getInt("LevelOpen"), 7) << c.what;
        EXPECT_FALSE(fs::exists(dir + "/prefs.txt.corrupt")) << c.what;
        fs::remove_all(dir);
    }
}

TEST(PrefsSafety, DamagedFilesKeepTheirGoodLinesNameTheBadOnesAndAreKeptAside) {
    struct Case {
        const char* what;
        std::string text;
        std::map<std::string, int> kept;
        const char* named;  // in the message
    };
    const Case cases[] = {
        {"one bad line among good ones",
         "LastCity=3\nLevelOpen=seven\nHiScoreChall=12\n",
         {{"LastCity", 3}, {"HiScoreChall", 12}},
         "line 2"},
        {"two bad lines", "x\nLastCity=3\n=4\n", {{"LastCity", 3}}, "lines 1, 3"},
        {"nothing good", "\x01\x02\x03", {}, "line 1"},
        {"an empty file", "", {}, "empty"},
        {"more than a megabyte", std::string(PreferenceStore::kMaxFileBytes + 10, '#'), {}, "larger than"},
    };
    for (const Case& c : cases) {
        const std::string dir = tempDir();
        const std::string path = dir + "/prefs.txt";
        spit(path, c.text);
        PreferenceStore p(path);
        const Loaded l = loadQuietly(p);
        EXPECT_EQ(l.notice, PreferenceStore::Notice::DamagedMovedAside) << c.what;
        EXPECT_NE(l.err.find("damaged"), std::string::npos) << c.what << ": " << l.err;
        EXPECT_NE(l.err.find(c.named), std::string::npos) << c.what << ": " << l.err;
        EXPECT_EQ(l.err.find('\n'), l.err.size() - 1) << c.what << ": one line";
        EXPECT_EQ(p.values(), c.kept) << c.what;
        EXPECT_EQ(slurp(path + ".corrupt"), c.text) << c.what << ": the original is kept unchanged";
        // What was kept is on disk already: a game killed before its next save still has it.
        if (!c.kept.empty()) {
            EXPECT_EQ(PreferenceStore::parse(slurp(path), nullptr), c.kept) << c.what;
        } else {
            EXPECT_FALSE(fs::exists(path)) << c.what;
        }
        fs::remove_all(dir);
    }
}

// Files that exist but cannot be read, or are not files at all: the game says so, starts from
// defaults and never saves over them.
TEST(PrefsSafety, AFileThatCannotBeReadIsNeverSavedOver) {
    const std::string dir = tempDir();
    struct Case {
        const char* what;
        std::string path;
    };
    const bool zeroLockBefore = fs::exists("/dev/zero.lock");  // left by an older build
    const std::string fifo = dir + "/fifo.txt";
    ASSERT_EQ(mkfifo(fifo.c_str(), 0644), 0);
    fs::create_directory(dir + "/folder.txt");
    ASSERT_EQ(symlink("loop.txt", (dir + "/loop.txt").c_str()), 0);
    ASSERT_EQ(symlink("missing.txt", (dir + "/dangling.txt").c_str()), 0);
    const Case cases[] = {
        {"a FIFO (would hang start-up)", fifo},
        {"a device (would read forever)", "/dev/zero"},
        {"a folder", dir + "/folder.txt"},
        {"a link to itself", dir + "/loop.txt"},
        {"a link that leads nowhere", dir + "/dangling.txt"},
    };
    for (const Case& c : cases) {
        PreferenceStore p(c.path);
        const Loaded l = loadQuietly(p);
        EXPECT_EQ(l.notice, PreferenceStore::Notice::Unreadable) << c.what;
        EXPECT_NE(l.err.find(c.path), std::string::npos) << c.what << ": " << l.err;
        EXPECT_NE(l.err.find("will not be saved"), std::string::npos) << c.what << ": " << l.err;
        EXPECT_TRUE(p.values().empty());
        p.setInt("LevelOpen", 9);
        EXPECT_FALSE(p.save()) << c.what;
    }
    if (!zeroLockBefore) {
        EXPECT_FALSE(fs::exists("/dev/zero.lock")) << "no lock file beside a device";
    }
    EXPECT_TRUE(fs::is_fifo(fifo));
    EXPECT_TRUE(fs::is_directory(dir + "/folder.txt"));
    EXPECT_TRUE(fs::is_symlink(dir + "/loop.txt"));
    EXPECT_FALSE(fs::exists(dir + "/missing.txt"));
    for (const auto& e : fs::directory_iterator(dir)) EXPECT_EQ(e.path().string().find("corrupt"), std::string::npos);
    fs::remove_all(dir);
}

// Mode 000 (or a root-owned file after one run with sudo). Root reads anything, so the check runs
// as an unprivileged user in a child process when the tests run as root.
TEST(PrefsSafety, AnUnreadableSaveIsKeptAsItIs) {
    const std::string dir = tempDir();
    const std::string path = dir + "/prefs.txt";
    spit(path, kGood);
    chmod(path.c_str(), 0);
    chmod(dir.c_str(), 0777);
    const pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        if (geteuid() == 0 && (setgid(65534) != 0 || setuid(65534) != 0)) _exit(10);
        testing::internal::CaptureStderr();
        PreferenceStore p(path);
        p.load();
        const std::string err = testing::internal::GetCapturedStderr();
        if (p.notice() != PreferenceStore::Notice::Unreadable) _exit(11);
        if (err.find("Permission denied") == std::string::npos) _exit(12);
        p.setInt("LevelOpen", 1);
        if (p.save()) _exit(13);
        _exit(0);
    }
    int status = 0;
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0) << "10 setuid, 11 notice, 12 message, 13 saved over it";
    chmod(path.c_str(), 0644);
    EXPECT_EQ(slurp(path), kGood);
    fs::remove_all(dir);
}

TEST(PrefsSafety, ASaveThatIsALinkIsWrittenThroughAndStaysALink) {
    const std::string dir = tempDir();
    fs::create_directory(dir + "/real");
    spit(dir + "/real/progress.txt", kGood);
    ASSERT_EQ(symlink("real/progress.txt", (dir + "/prefs.txt").c_str()), 0);
    PreferenceStore p(dir + "/prefs.txt");
    EXPECT_EQ(loadQuietly(p).err, "");
    EXPECT_EQ(p.getInt("LevelOpen"), 7);
    p.setInt("LevelOpen", 8);
    ASSERT_TRUE(p.save());
    EXPECT_TRUE(fs::is_symlink(dir + "/prefs.txt"));
    EXPECT_EQ(slurp(dir + "/real/progress.txt"), "# Green Wave saved progress\nLastCity=3\nLevelOpen=8\n");
    fs::remove_all(dir);
}

// The temporary file gets a fresh name each time: a link planted at a predictable name is never
// followed, and stale temporaries of a killed game are swept up by the next one.
TEST(PrefsSafety, ALinkPlantedBesideTheSaveIsNeverFollowed) {
    const std::string dir = tempDir();
    const std::string path = dir + "/prefs.txt";
    spit(dir + "/victim", "mine\n");
    ASSERT_EQ(symlink("victim", (path + ".tmp").c_str()), 0);
    spit(dir + "/.prefs.txt.AbC123", "LevelOp");  // left by a game killed mid-save
    PreferenceStore p(path);
    loadQuietly(p);
    p.setInt("LevelOpen", 2);
    ASSERT_TRUE(p.save());
    EXPECT_EQ(slurp(dir + "/victim"), "mine\n");
    EXPECT_TRUE(fs::is_symlink(path + ".tmp"));
    EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(path)));
    EXPECT_FALSE(fs::exists(dir + "/.prefs.txt.AbC123"));
    fs::remove_all(dir);
}

// Replay files go through writeFileReplacing: a link at the name a temporary file once had
// (the file's name, ".tmp" and this process's id) must not lead the write elsewhere.
TEST(PrefsSafety, AWholeFileWriteNeverFollowsALinkPlantedAtATemporaryName) {
    const std::string dir = tempDir();
    const std::string path = dir + "/record.txt";
    spit(dir + "/victim", "mine\n");
    ASSERT_EQ(symlink("victim", (path + ".tmp" + std::to_string(getpid())).c_str()), 0);
    std::string why;
    ASSERT_TRUE(writeFileReplacing(path, "replay\n", why)) << why;
    EXPECT_EQ(slurp(path), "replay\n");
    EXPECT_EQ(slurp(dir + "/victim"), "mine\n");
    EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(path)));
    fs::remove_all(dir);
}

TEST(PrefsSafety, ASecondGameOnTheSameSavePlaysWithoutSaving) {
    const std::string dir = tempDir();
    const std::string path = dir + "/prefs.txt";
    spit(path, kGood);
    PreferenceStore first(path);
    loadQuietly(first);
    PreferenceStore second(path);
    const Loaded l = loadQuietly(second);
    EXPECT_EQ(l.notice, PreferenceStore::Notice::InUse);
    EXPECT_NE(l.err.find("in use"), std::string::npos) << l.err;
    EXPECT_EQ(second.getInt("LevelOpen"), 7) << "it still shows the progress";
    second.setInt("LevelOpen", 1);
    EXPECT_FALSE(second.save());
    first.setInt("LevelOpen", 9);
    EXPECT_TRUE(first.save());
    EXPECT_EQ(PreferenceStore::parse(slurp(path), nullptr)->at("LevelOpen"), 9);
    fs::remove_all(dir);
}
