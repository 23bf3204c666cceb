/*
 * Plays the part of a push service from the local disk: it keeps a registration token and turns
 * dropped JSON files into message events. Update drives it: it finishes waiting checks, hands the
 * token to new listeners and, when watching, lets DeliverFromFolder read the folder. There each
 * file goes through ReadMessage and then MoveTo, whose rename must succeed before the event is
 * raised. Deliver and DeliverToken raise the same events without touching the disk.
 */
#include "services/LocalPushService.h"

#include <algorithm>
#include <filesystem>
#include <optional>
#include <random>
#include <utility>
#include <system_error>
#include <vector>

#include "platform/Scene.h"
#include "platform/Json.h"
#include "services/LocalDataFolder.h"

namespace {

// A message file is a few hundred bytes; anything far larger is not one.
constexpr long long kMaxMessageBytes = 64 * 1024;

constexpr double kFolderReadSeconds = 1.0;

// An empty result comes with `why` filled in, which the caller puts in its log line. Fields other
// than the three read here are ignored.
std::optional<PushMessage> ReadMessage(const std::string& text, std::string* why) {
    const JsonParseResult parsed = ParseJson(text, 4);
    if (!parsed.ok) {
        *why = parsed.error;
        return std::nullopt;
    }
    if (!parsed.value.IsObject()) {
        *why = "not a JSON object";
        return std::nullopt;
    }
    // False only for a field of the wrong type. An absent one leaves `out` empty, so it can later
    // be told from a field that holds "".
    const auto field = [&](const char* name, std::optional<std::string>* out) {
        const JsonValue* v = parsed.value.Get(name);
        if (!v) return true;
        if (!v->IsString()) {
            *why = std::string("\"") + name + "\" is not a string";
            return false;
        }
        *out = v->AsString();
        return true;
    };
    std::optional<std::string> from, title, body;
    if (!field("from", &from) || !field("title", &title) || !field("body", &body)) return std::nullopt;

    PushMessage message;
    message.from = from.value_or("");
    // Either field is enough: {"title":"Hi"} gives a notification with an empty body, while
    // {"from":"x"} alone gives none.
    if (title || body) message.notification = PushNotificationPart{title.value_or(""), body.value_or("")};
    return message;
}

// NAME.json.done, or NAME.json.done-2 and on when an earlier delivery of the same name is there.
bool MoveTo(const std::string& path, const std::string& suffix, std::string* error) {
    // With a.json.done and a.json.done-2 both taken, the third pass picks a.json.done-3; the last
    // number tried is 999.
    for (int n = 1; n < 1000; ++n) {
        std::string target = path + suffix;
        if (n > 1) target.append("-").append(std::to_string(n));
        std::error_code ec;
        // The link itself is looked at, not its target, so a dangling link also counts as a taken
        // name.
        if (std::filesystem::exists(std::filesystem::symlink_status(target, ec))) continue;
        return LocalDataFolder::RenameNoReplace(path, target, error);
    }
    *error = "no free name for \"" + path + suffix + "\"";
    return false;
}

}  // namespace

// The status is fixed when the check starts, so a later SetDependencyStatus does not change a
// check already handed out.
class LocalPushService::Check final : public DependencyCheck {
public:
    explicit Check(DependencyStatus status) : status_(status) {}
    bool IsDone() const override { return done_; }
    DependencyStatus Result() const override { return status_; }
    void Finish() { done_ = true; }

private:
    DependencyStatus status_;
    bool done_ = false;
};

LocalPushService::LocalPushService(Logger& log, std::string dataDir, DependencyStatus status)
    : log_(log), dataDir_(std::move(dataDir)), status_(status) {}

std::shared_ptr<const DependencyCheck> LocalPushService::CheckAndFixDependencies() {
    auto check = std::make_shared<Check>(status_);
    // Shared with the caller, so Finish still has a live object if the caller drops its handle
    // early.
    checks_.push_back(check);
    return check;
}

const std::string& LocalPushService::Token() {
    if (!token_.empty()) return token_;
    LocalDataFolder folder(dataDir_);
    const std::string path = dataDir_ + "/push_token";
    if (!dataDir_.empty()) {
        // Only 32 to 512 lower-case hex digits are accepted. A token file edited to end in a
        // newline fails this test and is overwritten with a new token below.
        if (auto stored = folder.ReadAll(path); stored && stored->size() >= 32 && stored->size() <= 512 &&
                                                stored->find_first_not_of("0123456789abcdef") == std::string::npos) {
            token_ = *stored;
            return token_;
        }
    }
    std::random_device device;
    static const char* const kHex = "0123456789abcdef";
    // The low four bits of each draw pick one digit; 64 digits pass the length test above at the
    // next start.
    for (int i = 0; i < 64; ++i) token_.push_back(kHex[device() & 15u]);
    std::string error;
    if (!dataDir_.empty() && !folder.WriteAll(path, token_, &error))
        log_.Warning("Push: the registration token cannot be kept (" + error + ")");
    return token_;
}

void LocalPushService::Update(double realTime) {
    for (auto& check : std::exchange(checks_, {})) check->Finish();
    // The seen id is raised before the token goes out, so a listener that subscribes meanwhile is
    // served by the next Update. With 2 seen and a last id of 4, listeners 3 and 4 get it.
    if (TokenReceived.LastId() > tokenListenersSeen_) {
        const int seen = std::exchange(tokenListenersSeen_, TokenReceived.LastId());
        if (!TokenReceived.Empty()) TokenReceived.EmitNewerThan(seen, Token());
    }
    // The initial -1 makes the first watched call read at once; after a read at 5.0 the next comes
    // at 6.0 or later.
    if (watchFolder_ && !dataDir_.empty() && (lastFolderRead_ < 0.0 || realTime - lastFolderRead_ >= kFolderReadSeconds)) {
        lastFolderRead_ = realTime;
        DeliverFromFolder(dataDir_ + "/push");
    }
}

void LocalPushService::Deliver(const PushMessage& message) { MessageReceived.Emit(message); }

void LocalPushService::DeliverToken(const std::string& token) { TokenReceived.Emit(token); }

int LocalPushService::DeliverFromFolder(const std::string& dir) {
    std::error_code ec;
    std::vector<std::string> files;
    for (std::filesystem::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec)) {
        // "a.json.done" has the extension ".done", so files already handled are not picked up
        // again.
        if (it->path().extension() == ".json" && it->is_regular_file(ec)) files.push_back(it->path().string());
    }
    // Directory order is unspecified. This is plain string order, so "10.json" comes before
    // "2.json".
    std::sort(files.begin(), files.end());

    LocalDataFolder reader(dir);
    int delivered = 0;
    for (const auto& file : files) {
        std::string why;
        std::optional<PushMessage> message;
        const long long size = reader.Size(file);
        if (size > kMaxMessageBytes) {
            why = "larger than " + std::to_string(kMaxMessageBytes) + " bytes";
        } else if (auto text = reader.ReadAll(file)) {
            message = ReadMessage(*text, &why);
        } else {
            continue;  // gone or unreadable for now; it stays where it is
        }

        std::string error;
        if (!message) {
            log_.Warning("Push: \"" + file + "\" is not a message (" + why + ")");
            if (!MoveTo(file, ".bad", &error)) log_.Warning("Push: " + error);
            continue;
        }
        // Renamed before it is raised: a message is delivered once at most, as push messages are.
        if (!MoveTo(file, ".done", &error)) {
            // The file keeps its name, so the next read of the folder tries it again.
            log_.Warning("Push: not delivering \"" + file + "\": " + error);
            continue;
        }
        log_.Info("Push: message from \"" + message->from + "\"");
        MessageReceived.Emit(*message);
        ++delivered;
    }
    return delivered;
}
