// Fuzzes the script reader: any bytes give a script or a "script line N: " error (no crash, hang or
// leak), and every command read writes back as JSON that reads the same.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "app/Script.h"
#include "platform/Json.h"

namespace {
[[noreturn]] void Fail(const char* what, const std::string& detail) {
    std::fprintf(stderr, "script: %s: %s\n", what, detail.c_str());
    std::abort();
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const ScriptReadResult read = ParseScript(text);
    if (!read.ok) {
        if (read.error.rfind("script line ", 0) != 0) Fail("an error without its line", read.error);
        // The reason quotes the bad line at most in part.
        if (read.error.size() > 400) Fail("an error longer than a line of text", read.error.substr(0, 200));
        return 0;
    }
    int previous = 0;
    for (const ScriptLine& line : read.script.lines) {
        if (line.lineNumber <= previous) Fail("lines out of order", std::to_string(line.lineNumber));
        previous = line.lineNumber;
        const std::string name = CommandName(line.command);
        (void)CommandRunsFrames(name);
        const std::string written = WriteJson(line.command);
        const JsonParseResult again = ParseJson(written);
        if (!again.ok) Fail("a command does not write back as JSON", again.error);
        if (WriteJson(again.value) != written) Fail("a command reads back differently", written.substr(0, 200));
        if (CommandName(again.value) != name) Fail("a command changes its name", name);
    }
    return 0;
}
