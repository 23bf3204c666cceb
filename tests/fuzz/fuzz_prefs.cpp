// Fuzzes the preference store's text values: any bytes stored under any key come back as they went
// in, from memory at once and from the file after a reopen, and `grainline prefs`' JSON of the store
// always reads back (with the key and value when they are UTF-8).
#include <stdlib.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "platform/Json.h"
#include "engine/SceneObject.h"
#include "services/SqlitePreferenceStore.h"

namespace {

class QuietLog final : public Logger {
public:
    void Write(LogLevel level, std::string text) override {
        if (level == LogLevel::Error) std::fprintf(stderr, "prefs log: %s\n", text.c_str());
        entries_.push_back({level, std::move(text), 0});
        if (entries_.size() > 100) entries_.clear();
    }
    const std::vector<LogEntry>& Entries() const override { return entries_; }

private:
    std::vector<LogEntry> entries_;
};

struct Fixture {
    std::string dir;
    QuietLog log;
    std::unique_ptr<SqlitePreferenceStore> store;
    long long inputs = 0;

    Fixture() {
        char pattern[] = "/tmp/grainline-fuzz-prefs-XXXXXX";
        if (!::mkdtemp(pattern)) std::abort();
        dir = pattern;
        Reopen();
    }
    ~Fixture() {
        store.reset();
        std::error_code ec;
        std::filesystem::remove_all(dir, ec);
    }
    void Reopen() {
        store.reset();
        std::string error;
        store = SqlitePreferenceStore::Open(dir, log, &error);
        if (!store) {
            std::fprintf(stderr, "prefs: cannot open the store: %s\n", error.c_str());
            std::abort();
        }
    }
};

Fixture& Shared() {
    static Fixture* fixture = new Fixture();  // kept to the end: libFuzzer may exit from any input
    return *fixture;
}

[[noreturn]] void Fail(const char* what, const std::string& detail) {
    std::fprintf(stderr, "prefs: %s: %s\n", what, detail.c_str());
    std::abort();
}

bool IsUtf8(const std::string& s) { return JsonQuote(s).find("\\ufffd") == std::string::npos; }

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    // The first byte splits the input into a key and its value.
    if (size == 0) return 0;
    const std::size_t keyLength = std::min<std::size_t>(data[0], size - 1);
    const std::string key(reinterpret_cast<const char*>(data + 1), keyLength);
    const std::string value(reinterpret_cast<const char*>(data + 1 + keyLength), size - 1 - keyLength);
    Fixture& f = Shared();

    f.store->SetString(key, value);
    if (f.store->GetString(key, "\x01missing") != value) Fail("the value read back differs", key);
    if (!f.store->HasKey(key)) Fail("the key is missing", key);

    JsonValue out = JsonValue::MakeObject();
    out.Set(key, JsonValue(value));
    const JsonParseResult back = ParseJson(WriteJson(out));
    if (!back.ok) Fail("the JSON of a value does not read back", back.error);
    if (IsUtf8(key) && IsUtf8(value)) {
        const JsonValue* v = back.value.Get(key);
        if (!v || v->AsString() != value) Fail("the JSON of a UTF-8 value reads back differently", key);
    }

    // Now and then from the file itself, and with an empty store again so that it stays small.
    if (++f.inputs % 500 == 0) {
        f.Reopen();
        if (f.store->GetString(key, "\x01missing") != value) Fail("the value did not persist", key);
        for (const auto& [k, v] : f.store->All()) f.store->DeleteKey(k);
        f.store->Save();
    }
    return 0;
}
