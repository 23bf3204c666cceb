// Recorded whole runs: the same seeds, scripts and data folders must keep giving the same boards,
// fields, labels, saved games, logs, preferences and analytics lines. A change that means to alter
// what a run shows regenerates the records with GRAINLINE_UPDATE_GOLDEN=1 and says why in its commit.
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "platform/Json.h"
#include "tests/TestSupport.h"

namespace {

// The scripts are read from this folder and the records live in its expected/ subfolder, so an
// update run rewrites the same files that a later comparing run reads.
const std::string kGolden = std::string(GRAINLINE_SOURCE_DIR) + "/tests/golden";

// Replaces from left to right. `from` must not be empty, since an empty string is found at every
// position and the loop would not end.
std::string Replace(std::string text, const std::string& from, const std::string& to) {
    // The step past `to` keeps inserted text from being searched again. With "$DIR" to "/d",
    // "$DIR/x $DIR" becomes "/d/x $DIR", the search goes on at 2, finds the next at 5 and leaves
    // "/d/x /d".
    for (std::size_t at = 0; (at = text.find(from, at)) != std::string::npos; at += to.size()) text.replace(at, from.size(), to);
    return text;
}

// A committed script with its "$DIR" set to this run's data folder.
std::string ExpandedScript(const TempDir& scratch, const std::string& name, const std::string& dataDir) {
    std::string path = scratch.File(name);
    // The expanded copy goes to `scratch`, so the script itself adds no file to the data folder
    // under test.
    WriteBytes(path, Replace(ReadBytes(kGolden + "/" + name), "$DIR", dataDir));
    return path;
}

// The bot's summary without the wall-clock figures, which no two runs share.
std::string SteadySummary(const std::string& text) {
    JsonParseResult r = ParseJson(text);
    if (!r.ok) return "unparsable summary: " + text;
    JsonValue out = JsonValue::MakeObject();
    // This is a list of what to keep: a new summary key stays out of the record until it is added
    // here, and `revives` is not in it. A key the summary lacks is left out, which then shows as a
    // difference.
    for (const char* key : {"games", "frames", "simulatedSeconds", "scores", "clears", "maxCombo"})
        if (const JsonValue* v = r.value.Get(key)) out.Set(key, *v);
    return WriteJson(out) + "\n";
}

struct Recorded {
    std::string name;  // file under tests/golden/expected/
    std::string text;
};

// Compares with the record, or rewrites the record when asked to.
void Check(const std::vector<Recorded>& outputs) {
    // Only the variable's presence counts, so setting it to 0 or to nothing also rewrites the
    // records.
    const bool update = std::getenv("GRAINLINE_UPDATE_GOLDEN") != nullptr;
    const std::filesystem::path expected = kGolden + "/expected";
    for (const Recorded& r : outputs) {
        const std::string path = (expected / r.name).string();
        if (update) {
            std::filesystem::create_directories(std::filesystem::path(path).parent_path());
            WriteBytes(path, r.text);
            continue;
        }
        // A missing record ends Check at once, leaving later outputs uncompared, while a differing
        // one below is reported and the loop goes on.
        ASSERT_TRUE(std::filesystem::exists(path)) << "no record " << path;
        const std::string want = ReadBytes(path);
        if (want == r.text) continue;
        std::size_t at = 0;
        while (at < want.size() && at < r.text.size() && want[at] == r.text[at]) ++at;
        // `at` is at most the length of the shorter text, so both substr calls start in range, and
        // the test against 80 keeps the unsigned subtraction from wrapping. A difference at byte
        // 100 shows bytes 20 to 219.
        ADD_FAILURE() << r.name << " differs from its record at byte " << at << ":\n  record: "
                      << want.substr(at > 80 ? at - 80 : 0, 200) << "\n  now:    " << r.text.substr(at > 80 ? at - 80 : 0, 200);
    }
}

std::string Prefs(const std::string& dataDir) {
    std::string out;
    // EXPECT rather than ASSERT, because ASSERT cannot return from a function that gives back a
    // value.
    EXPECT_EQ(RunGrainline("prefs --data-dir " + dataDir, &out), 0) << out;
    return out;
}

TEST(RecordedRuns, AScriptedGameItsSaveAndItsResumeStayTheSame) {
    TempDir scratch;
    TempDir data;
    const std::string d = data.Path();
    std::string out;
    ASSERT_EQ(RunGrainline("--headless --data-dir " + d + " --seed 11 --script " + ExpandedScript(scratch, "play.jsonl", d), &out), 0)
        << out;
    // These are read before the second run, which uses the same folder and file names. A braced
    // list is evaluated in order, so the log and analytics are also read before Prefs runs its own
    // command on the folder.
    std::vector<Recorded> outputs = {
        {"play/mid.json", ReadBytes(data / "mid.json")},
        {"play/paused.json", ReadBytes(data / "paused.json")},
        {"play/gamedata.json", ReadBytes(data / "gamedata.json")},
        {"play/log.txt", Replace(ReadBytes(data / "log.txt"), d, "$DIR")},
        {"play/analytics.jsonl", ReadBytes(data / "analytics.jsonl")},
        {"play/prefs.json", Prefs(d)},
    };
    ASSERT_EQ(RunGrainline("--headless --data-dir " + d + " --seed 12 --script " + ExpandedScript(scratch, "resume.jsonl", d), &out), 0)
        << out;
    outputs.push_back({"resume/loaded.json", ReadBytes(data / "loaded.json")});
    outputs.push_back({"resume/resumed.json", ReadBytes(data / "resumed.json")});
    outputs.push_back({"resume/gamedata.json", ReadBytes(data / "gamedata.json")});
    outputs.push_back({"resume/log.txt", Replace(ReadBytes(data / "log.txt"), d, "$DIR")});
    outputs.push_back({"resume/analytics.jsonl", ReadBytes(data / "analytics.jsonl")});
    outputs.push_back({"resume/prefs.json", Prefs(d)});
    // One check for both runs: if the second one fails to start or finish, no record is compared
    // or rewritten.
    Check(outputs);
}

TEST(RecordedRuns, AFirstLaunchLeftAloneStaysTheSame) {
    TempDir data;
    const std::string d = data.Path();
    std::string out;
    ASSERT_EQ(RunGrainline("--headless --data-dir " + d + " --seed 5 --frames 600 --dump " + data.File("end.json"), &out), 0) << out;
    Check({
        {"first/end.json", ReadBytes(data / "end.json")},
        {"first/log.txt", Replace(ReadBytes(data / "log.txt"), d, "$DIR")},
        {"first/analytics.jsonl", ReadBytes(data / "analytics.jsonl")},
        {"first/prefs.json", Prefs(d)},
    });
}

TEST(RecordedRuns, TheBotsGamesStayTheSame) {
    TempDir data;
    const std::string d = data.Path();
    const std::string summary = data.File("summary.json");
    const std::string games = data.File("games.txt");
    // The shell sends stdout and stderr to separate files, so that the summary can be filtered
    // while the game lines are recorded as they are.
    ASSERT_EQ(std::system(("'" + std::string(GRAINLINE_BINARY) + "' --headless --data-dir " + d + " --seed 3 --bot --games 4 >" +
                           summary + " 2>" + games)
                              .c_str()),
              0);
    Check({
        {"bot/summary.json", SteadySummary(ReadBytes(summary))},
        {"bot/games.txt", ReadBytes(games)},
        {"bot/log.txt", Replace(ReadBytes(data / "log.txt"), d, "$DIR")},
        {"bot/analytics.jsonl", ReadBytes(data / "analytics.jsonl")},
        {"bot/prefs.json", Prefs(d)},
    });
}

}  // namespace
