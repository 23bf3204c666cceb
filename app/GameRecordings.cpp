/*
 * Keeps the folder of recordings small and remembers which one holds the best game. Opening reads
 * the stored best first, because the clean-up that follows must know which file to spare, and then
 * starts the recorder. From then on game events move the remembered start frame and, at a game
 * over with a higher score, replace the best in memory and on disk.
 */
#include "app/GameRecordings.h"

#include <algorithm>
#include <charconv>
#include <cstdint>
#include <variant>
#include <filesystem>
#include <system_error>

#include "app/GameSession.h"
#include "platform/Analytics.h"
#include "platform/DataFolder.h"
#include "platform/Json.h"

namespace fs = std::filesystem;

namespace {
constexpr const char* kBestFile = "best.json";
constexpr long long kLargestBest = 1 << 16;

// The prefix and the ending take 11 characters, so a longer name has at least one between them.
// best.json does not match, which keeps it out of the clean-up.
bool IsRecordingName(const std::string& name) {
    return name.size() > 11 && name.rfind("game-", 0) == 0 && name.ends_with(".jsonl");
}

// -1 stands for missing or not whole. It lies below every valid value, so ReadBest's range check
// catches it as well.
long long WholeNumber(const JsonValue* v) { return v && v->IsInt() ? v->AsInt() : -1; }
}  // namespace

std::optional<GameRecordings::Best> GameRecordings::ReadBest(const DataFolder& files, std::string* why) {
    const std::string path = Folder(files.Path()) + "/" + kBestFile;
    if (!files.Exists(path)) return std::nullopt;
    // A few lines; anything much larger is not one of ours.
    std::string text;
    // A file over the limit leaves the text empty, so no file name is found and it is reported as
    // unreadable like a damaged one.
    if (files.Size(path) <= kLargestBest) text = files.ReadAll(path).value_or("");
    const JsonParseResult json = ParseJson(text);
    Best best;
    if (json.ok && json.value.IsObject()) {
        const JsonValue* file = json.value.Get("file");
        if (file && file->IsString()) best.file = file->AsString();
        best.score = WholeNumber(json.value.Get("score"));
        best.start = WholeNumber(json.value.Get("start"));
        best.end = WholeNumber(json.value.Get("end"));
        // The date may be missing: it stays empty and the best still counts.
        if (const JsonValue* when = json.value.Get("when"); when && when->IsString()) best.when = when->AsString();
    }
    // The name is one of ours, never a path that leads out of the folder.
    if (!IsRecordingName(best.file) || best.file.find('/') != std::string::npos || best.score < 0 || best.start < 0 ||
        best.end < best.start) {
        if (why) *why = path + " is not readable";
        return std::nullopt;
    }
    return best;
}

bool GameRecordings::Open(GameSession& session, const ReplayHeader& header) {
    Logger& log = session.GetEngine().Logs();
    dataDir_ = session.DataDir();
    const std::string folder = Folder(dataDir_);
    std::error_code ec;
    // A failure here is not reported by itself; it shows when the recorder cannot open its file.
    fs::create_directories(folder, ec);
    std::string why;
    best_ = ReadBest(session.Files(), &why);
    if (!why.empty()) log.Warning("Replays: " + why + "; the next best game takes its place");
    // game-YYYYMMDD-HHMMSS, from the start's local time; a second start in the same second counts on.
    std::string stamp;
    for (char c : header.wallclock)
        if (c >= '0' && c <= '9') stamp += c;
    // "2026-01-01 12:00:00" leaves 14 digits and becomes "20260101-120000".
    if (stamp.size() == 14) stamp.insert(8, "-");
    std::string name = "game-" + stamp + ".jsonl";
    // The second start in that second gets "game-20260101-120000-2.jsonl". An error from exists
    // reads as false, so the loop ends.
    for (int n = 2; fs::exists(folder + "/" + name, ec); ++n) name = "game-" + stamp + "-" + std::to_string(n) + ".jsonl";
    name_ = name;
    Rotate(name_);
    std::string error;
    if (!recorder_.Open(folder + "/" + name_, header, &error, kLimit)) {
        log.Warning("Replays: " + error + "; this start's games are not recorded");
        return false;
    }
    recorder_.StartingState(session);
    log.Info("Recording this start's games to " + folder + "/" + name_);
    return true;
}

// Names are gathered first and files removed afterwards, so the folder does not change while it is
// being listed. The best game's file is left out of the list and does not use up a place.
void GameRecordings::Rotate(const std::string& keepName) {
    std::error_code ec;
    std::vector<std::string> names;
    for (fs::directory_iterator it(Folder(dataDir_), ec), end; !ec && it != end; it.increment(ec)) {
        const std::string name = it->path().filename().string();
        if (IsRecordingName(name) && name != keepName && !(best_ && best_->file == name)) names.push_back(name);
    }
    // Their names sort as their starts do.
    std::sort(names.begin(), names.end());
    const std::size_t keepOthers = kKept - 1;
    // With kKept at 5, four others may stay beside this start's file: of seven names the first
    // three go. A file that cannot be removed is passed over and comes up again at the next start.
    for (std::size_t i = 0; i + keepOthers < names.size(); ++i) fs::remove(Folder(dataDir_) + "/" + names[i], ec);
}

// Meant to be called every frame; boundSaid_ holds it to one warning.
void GameRecordings::CheckBound(Logger& log) {
    if (boundSaid_ || !recorder_.Cut()) return;
    boundSaid_ = true;
    log.Warning("Replays: this start's recording reached " + std::to_string(kLimit >> 20) + " MB and stops there; its later games are not recorded");
}

void GameRecordings::Note(const std::string& name, const std::vector<AnalyticsParameter>& parameters, long long frame,
                          const std::string& now) {
    if (!recorder_.IsOpen()) return;
    if (name == "New_Start" || name == "Saved_Start") {
        gameStart_ = frame;
        return;
    }
    // A cut recording lacks this game's end, so its frames could not be played back and it cannot
    // become the best.
    if (name != "Gameover" || recorder_.Cut()) return;
    long long score = -1;
    for (const AnalyticsParameter& p : parameters)
        if (p.name == "score")
            if (const std::string* text = std::get_if<std::string>(&p.value))
                std::from_chars(text->data(), text->data() + text->size(), score);
    // The score stays -1 when the parameter is missing, is not text or does not start with a
    // number. An equal score keeps the earlier game.
    if (score < 0 || (best_ && score <= best_->score)) return;
    // Changed in memory at once, so the next game of this start is measured against it without
    // reading the file again.
    best_ = Best{name_, score, gameStart_, frame, now};
    JsonValue out = JsonValue::MakeObject();
    out.Set("file", JsonValue(best_->file));
    out.Set("score", JsonValue(static_cast<std::int64_t>(best_->score)));
    out.Set("start", JsonValue(static_cast<std::int64_t>(best_->start)));
    out.Set("end", JsonValue(static_cast<std::int64_t>(best_->end)));
    out.Set("when", JsonValue(best_->when));
    recorder_.WriteAside(Folder(dataDir_) + "/" + kBestFile, WriteJson(out) + "\n");
}
