// The grainline command line from outside: exit codes, the data folder and the stored keys.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include <sys/wait.h>

#include "app/CommandLine.h"
#include "services/SqlitePreferenceStore.h"
#include "tests/TestSupport.h"

namespace {

// Reads in one go up to the default-constructed end iterator. A file that can't be opened gives an
// empty string and no error, so callers learn of a missing file only from the content they then
// look for.
std::string ReadText(const std::string& path) {
    std::ifstream in(path);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// The steps share one data folder and their order matters: the first run creates the store and the
// log, prefs then reads that store, and only a second run has an earlier log to move to
// log-prev.txt.
TEST(CommandLine, HeadlessRunExitsCleanlyAndASecondRunFindsTheStoredKeys) {
    TempDir dir;
    std::string out;
    ASSERT_EQ(RunGrainline("--headless --data-dir " + dir.Path() + " --frames 90", &out), 0) << out;
    EXPECT_TRUE(std::filesystem::exists(dir.File("log.txt")));
    ASSERT_EQ(RunGrainline("prefs --data-dir " + dir.Path(), &out), 0) << out;
    // The menu's start creates its keys; the board, still under the menu, has not started.
    for (const char* key : {"\"HighScore\":0", "\"RestartFlag\":0", "\"CurrentMilestone\":0", "\"LastAdTime\":"})
        EXPECT_NE(out.find(key), std::string::npos) << key << " in " << out;
    // TutorialPassed is stored by the board's own first start (board_test.cpp checks that), so its
    // absence here shows that the board has not started.
    EXPECT_EQ(out.find("TutorialPassed"), std::string::npos) << out;

    // The second start finds the keys already there and keeps the first run's log aside.
    ASSERT_EQ(RunGrainline("--headless --data-dir " + dir.Path() + " --seed 7 --frames 30", &out), 0) << out;
    EXPECT_TRUE(std::filesystem::exists(dir.File("log-prev.txt")));
}

TEST(CommandLine, BadOptionsGiveTheUsageAndExitCode2) {
    TempDir dir;
    // The leading space lets this be pasted between other options. The folder it names is a real
    // one, so a case that includes it can only be refused for its other option.
    const std::string d = " --data-dir " + dir.Path();
    // Several values sit just past a limit: 100000001 is one more than the largest frame count,
    // and 18446744073709551616 is 2^64, one more than the largest seed the next test accepts.
    // 9223372036854775807 still fits a signed 64-bit integer, so it has to be refused by the limit
    // and not by a failed conversion.
    const std::string cases[] = {
        "--bogus",
        "--headless --frames 10",              // no data folder
        "--headless" + d + " --frames",        // a value missing
        "--headless" + d + " --frames -4",
        "--headless" + d + " --frames ten",
        "--headless" + d + " --frames 100000001",  // more than a script may run
        "--headless" + d + " --frames 9223372036854775807",
        "--headless" + d + " --seed 1x",
        "--headless" + d + " --seed -1",
        "--headless" + d + " --seed 18446744073709551616",
        "--headless" + d + " --record",
        "--headless" + d + " --screen 1080by1920",
        "--headless" + d + " --wallclock 2026-13-01",
        "--headless" + d + " --launch-extra novalue",
        "--frames 10" + d,                     // a headless option in window mode
        "prefs",
    };
    for (const auto& args : cases) {
        std::string out;
        // EXPECT and not ASSERT, so one wrongly accepted option does not hide the results of the
        // cases after it.
        EXPECT_EQ(RunGrainline(args, &out), 2) << args;
        EXPECT_NE(out.find("usage:"), std::string::npos) << args << "\n" << out;
    }
}

// Calls the parser directly instead of launching the program, so window mode can be checked on a
// machine without a display.
TEST(CommandLine, AWindowTakesASeedForRepeatablePlayAndOtherwiseDealsAfresh) {
    struct Case {
        std::vector<std::string> args;
        Options::Mode mode;
        // Tells a seed that was typed from the default: with no --seed the field still holds 1, so
        // the value alone could not say which it was. The case with seed 0 shows that zero counts
        // as given.
        bool given;
        unsigned long long seed;
    };
    const Case cases[] = {
        {{}, Options::Mode::Window, false, 1},
        {{"--seed", "42"}, Options::Mode::Window, true, 42},
        {{"--data-dir", "/tmp/x", "--seed", "0"}, Options::Mode::Window, true, 0},
        {{"--headless", "--data-dir", "/tmp/x"}, Options::Mode::Headless, false, 1},
        {{"--headless", "--data-dir", "/tmp/x", "--seed", "7"}, Options::Mode::Headless, true, 7},
        // The window picks its seeds from all 64 bits, and logs them to be given back here.
        {{"--seed", "18446744073709551615"}, Options::Mode::Window, true, 18446744073709551615ull},
        {{"--record", "/tmp/x.replay"}, Options::Mode::Window, false, 1},
    };
    for (const Case& c : cases) {
        const ParseOutcome parsed = ParseCommandLine(c.args);
        // Must be an ASSERT, because the lines below dereference the options, which are empty when
        // parsing failed.
        ASSERT_TRUE(parsed.options) << parsed.error;
        EXPECT_EQ(parsed.options->mode, c.mode);
        EXPECT_EQ(parsed.options->seedGiven, c.given);
        EXPECT_EQ(parsed.options->seed, c.seed);
    }
}

// The options themselves are well formed, so the exit code is 1, for a run that failed, and not
// the 2 that goes with the usage text.
TEST(CommandLine, UnwritableDataFolderIsOneClearErrorNamingThePath) {
    TempDir dir;
    std::ofstream(dir.File("plain-file")) << "x";
    const std::string bad = dir.File("plain-file") + "/data";  // under a file: not creatable, even as root
    std::string out;
    EXPECT_EQ(RunGrainline("--headless --data-dir " + bad + " --frames 5", &out), 1);
    EXPECT_NE(out.find(bad), std::string::npos) << out;
    // A sanitizer's report carries this word, so in a build with sanitizers the failure must be
    // the program's own message and not a crash report.
    EXPECT_EQ(out.find("Sanitizer"), std::string::npos) << out;
}

TEST(CommandLine, UnreadablePreferenceStoreIsSetAsideNotDeleted) {
    TempDir dir;
    // The stream is a temporary that closes at the end of this statement, so the bytes are on disk
    // before the program starts.
    std::ofstream(dir.File("prefs.sqlite"), std::ios::binary) << "this is not a database, just some bytes that look wrong";
    std::string out;
    ASSERT_EQ(RunGrainline("--headless --data-dir " + dir.Path() + " --frames 5", &out), 0) << out;
    bool setAside = false;
    for (const auto& e : std::filesystem::directory_iterator(dir.Path())) {
        const std::string name = e.path().filename().string();
        // Looks for a name that begins with prefs.sqlite, is longer than it and contains "bad".
        // The last condition keeps SQLite's own side files, such as prefs.sqlite-wal, from passing
        // as the copy set aside.
        if (name != "prefs.sqlite" && name.rfind("prefs.sqlite", 0) == 0 && name.find("bad") != std::string::npos) {
            setAside = true;
            // rfind with position 0 gives 0 only when the text starts with the words, so this
            // proves the old bytes were kept under the new name.
            EXPECT_EQ(ReadText(e.path().string()).rfind("this is not a database", 0), 0u);
        }
    }
    // Without this flag the test would pass when no such file exists, since the content check
    // inside the loop would simply not run.
    EXPECT_TRUE(setAside);
    const std::string log = ReadText(dir.File("log.txt"));
    EXPECT_NE(log.find("prefs.sqlite"), std::string::npos) << log;
    // The run must also have put a working store in place of the damaged one, or prefs would fail
    // here with exit code 1.
    ASSERT_EQ(RunGrainline("prefs --data-dir " + dir.Path(), &out), 0);
    EXPECT_NE(out.find("\"RestartFlag\":0"), std::string::npos) << out;
}

// Every name in a folder, below it too, with its kind and bytes: what "changes nothing" compares.
std::string Listing(const std::string& dir) {
    std::string out;
    std::error_code ec;
    // symlink_status does not follow links, so even a dangling link counts as something that is
    // there. The special text keeps a missing folder apart from an empty one, which lists as an
    // empty string.
    if (!std::filesystem::exists(std::filesystem::symlink_status(dir, ec))) return "(no folder)";
    for (const auto& e : std::filesystem::recursive_directory_iterator(dir, ec)) {
        const auto kind = e.symlink_status().type();
        // Paths are written relative to the folder, and the kind is added so that a file replaced
        // by a folder or a link of the same name shows up as a change.
        out += e.path().lexically_relative(dir).string() + " " + std::to_string(static_cast<int>(kind));
        // The lock index beside a store in use is the readers' to mark; its bytes are no content.
        if (kind == std::filesystem::file_type::regular && e.path().extension() != ".sqlite-shm")
            out += " " + ReadText(e.path().string());
        out += "\n";
    }
    return out;
}

TEST(CommandLine, PrefsOnlyReadsAndAMissingOrDamagedStoreIsAnErrorWithExitCode1) {
    struct Case {
        const char* name;
        // Sets the scene inside a fresh TempDir, always under "data". The first case makes
        // nothing, so the folder given to prefs does not exist.
        std::function<void(const TempDir&)> make;
        const char* error;  // on standard error
    };
    const std::vector<Case> cases{
        {"no folder", [](const TempDir&) {}, "no data folder at"},
        {"a folder without a store", [](const TempDir& d) { std::filesystem::create_directories(d / "data"); },
         "no preference store at"},
        {"a damaged store",
         [](const TempDir& d) {
             std::filesystem::create_directories(d / "data");
             WriteBytes(d / "data/prefs.sqlite", "this is not a database, just some bytes that look wrong");
         },
         "is not a readable preference store"},
        {"a folder in the store's place", [](const TempDir& d) { std::filesystem::create_directories(d / "data/prefs.sqlite"); },
         "is a folder, not a preference store"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        c.make(dir);
        const std::string data = dir / "data";
        // Taken after the case is set up and before the program runs. For the first case it is
        // "(no folder)", so the comparison at the end also proves that prefs does not create the
        // folder it was asked to read.
        const std::string before = Listing(data);
        std::string out;
        EXPECT_EQ(RunGrainline("prefs --data-dir " + data, &out), 1);
        EXPECT_NE(out.find(c.error), std::string::npos) << out;
        EXPECT_NE(out.find(data), std::string::npos) << out;
        EXPECT_EQ(Listing(data), before);
    }
}

TEST(CommandLine, PrefsReadsTheNewestWritesOfARunningGameAndLeavesEveryFileAsItWas) {
    TempDir dir;
    std::string out;
    ASSERT_EQ(RunGrainline("--headless --data-dir " + dir.Path() + " --frames 5", &out), 0) << out;
    // A closed store: the file alone, and nothing is left beside it.
    std::string before = Listing(dir.Path());
    ASSERT_EQ(RunGrainline("prefs --data-dir " + dir.Path(), &out), 0) << out;
    EXPECT_NE(out.find("\"RestartFlag\":0"), std::string::npos) << out;
    EXPECT_EQ(Listing(dir.Path()), before);

    // A store held open by a game: its newest write is still in the log beside the file.
    TestLog log;
    // The test process plays the running game by holding the store open itself. The pointer must
    // live to the end of the test: SQLite folds the write-ahead log into the main file and removes
    // it when the last connection closes.
    auto game = SqlitePreferenceStore::Open(dir.Path(), log);
    ASSERT_TRUE(game);
    game->SetInt("Gems", 1234);
    // Guards the point of the test: without the log file, reading 1234 back would not show that
    // prefs looks beyond the main file.
    ASSERT_TRUE(std::filesystem::exists(dir.File("prefs.sqlite-wal")));
    // The listing has to be taken again, because opening the store and writing Gems changed the
    // folder.
    before = Listing(dir.Path());
    ASSERT_EQ(RunGrainline("prefs --data-dir " + dir.Path(), &out), 0) << out;
    EXPECT_NE(out.find("\"Gems\":1234"), std::string::npos) << out;
    EXPECT_EQ(Listing(dir.Path()), before);
}

TEST(CommandLine, AScriptAskingForTooManyFramesIsRefusedWithItsLineAndExitCode1) {
    TempDir dir;
    std::ofstream(dir.File("long.jsonl")) << "{\"frames\": 1}\n{\"seconds\": 1e30}\n{\"frames\": 9223372036854775807}\n";
    std::string out;
    EXPECT_EQ(RunGrainline("--headless --data-dir " + dir.Path() + " --script " + dir.File("long.jsonl"), &out), 1) << out;
    // Both bad lines are reported from one run, so reading goes on after the first error. The
    // seconds limit follows from the frame limit at 30 frames a second: 3333333 seconds are
    // 99999990 frames, while one more second would make 100000020, above 100000000.
    EXPECT_NE(out.find("script line 2: seconds needs a number from 0 to 3333333"), std::string::npos) << out;
    EXPECT_NE(out.find("script line 3: frames needs a whole number from 0 to 100000000"), std::string::npos) << out;
    EXPECT_EQ(out.find("Sanitizer"), std::string::npos) << out;
}

TEST(CommandLine, WindowWithNoDisplayNamesTheHeadlessOption) {
    TempDir dir;
    // Unsetting the three variables hides any display of the machine running the test. popen
    // captures standard output only, so 2>&1 is needed for the error text to reach the pipe.
    const std::string cmd = "env -u DISPLAY -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER " + std::string(GRAINLINE_BINARY) +
                            " --data-dir " + dir.Path() + " 2>&1";
    FILE* pipe = popen(cmd.c_str(), "r");
    ASSERT_NE(pipe, nullptr);
    std::string out;
    char buf[4096];
    // Holds the byte count of each read. The buffer is not null-terminated, so exactly that many
    // bytes are appended, and the pipe is drained to its end before it is closed.
    std::size_t n = 0;
    while ((n = fread(buf, 1, sizeof buf, pipe)) > 0) out.append(buf, n);
    // pclose returns a wait status and not the exit code; WEXITSTATUS has a meaning only once
    // WIFEXITED is true, hence the ASSERT between them.
    const int status = pclose(pipe);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 2) << out;
    EXPECT_NE(out.find("--headless"), std::string::npos) << out;
}

}  // namespace
