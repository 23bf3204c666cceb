// Fuzzes the saved-game readers: any bytes give an answer (no crash, hang or leak), both readers
// give the same answer (and reason), and a text they take writes back to a text that reads the same.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstdio>
#include <string>
#include <string_view>

#include "services/SaveCodec.h"
#include "services/SaveCodecStreaming.h"

namespace {
[[noreturn]] void Fail(const char* what, const std::string& detail) {
    std::fprintf(stderr, "saved game: %s: %s\n", what, detail.c_str());
    std::abort();
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    SavedGame dom, streamed;
    std::string domError, streamedError;
    const bool domOk = ParseSavedGame(text, dom, domError);
    const bool streamedOk = ParseSavedGameStreaming(text, streamed, streamedError);
    if (domOk != streamedOk) Fail("the readers disagree", domOk ? "streaming: " + streamedError : "dom: " + domError);
    if (!domOk) {
        if (domError.empty()) Fail("a refusal without a reason", "");
        // A broken text is "not valid JSON" from both, each in its own library's words; any other
        // reason is the readers' own and must be the same.
        const std::string_view broken = "not valid JSON: ";
        const bool bothBroken = domError.rfind(broken, 0) == 0 && streamedError.rfind(broken, 0) == 0;
        if (!bothBroken && domError != streamedError) Fail("the readers give different reasons", domError + " | " + streamedError);
        return 0;
    }
    if (!(dom == streamed)) Fail("the readers read different games", "");
    const std::string written = WriteSavedGame(dom);
    SavedGame again;
    std::string error;
    if (!ParseSavedGame(written, again, error)) Fail("its own text is refused", error);
    if (!(again == dom)) Fail("its own text reads differently", written.substr(0, 200));
    return 0;
}
