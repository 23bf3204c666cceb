// grainline_icons: draws the launcher's icons at build time with the game's own picture code.
//   grainline_icons HICOLOR_DIR NAME SIZE...   writes HICOLOR_DIR/SIZExSIZE/apps/NAME.png for each size
#include <charconv>
#include <filesystem>
#include <iostream>
#include <string>

#include "backends/sdl/SdlPictureFile.h"
#include "scene/Pictures.h"

// Sizes are checked and drawn one at a time, so a bad third size returns 2 with the first two
// icons already written; a folder or picture that fails returns 1.
int main(int argc, char** argv) {
    if (argc < 4) {
        std::cerr << "usage: grainline_icons HICOLOR_DIR NAME SIZE...\n";
        return 2;
    }
    const std::filesystem::path root = argv[1];
    const std::string name = argv[2];
    for (int i = 3; i < argc; ++i) {
        const std::string text = argv[i];
        int size = 0;
        const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), size);
        // The whole argument has to be used up: for "48px" from_chars yields 48 without an error
        // but stops at the p, and the end check turns it away.
        if (ec != std::errc{} || end != text.data() + text.size() || size < 8 || size > 1024) {
            std::cerr << "grainline_icons: a size is a number of pixels from 8 to 1024, not '" << text << "'\n";
            return 2;
        }
        const std::filesystem::path folder = root / (text + "x" + text) / "apps";
        std::error_code made;
        std::filesystem::create_directories(folder, made);
        std::string error;
        // When `made` is set, the || stops before anything is drawn, so the message is taken from
        // `made` and not from the still empty `error`.
        if (made || !SavePicturePng(*pictures::AppIcon(size), (folder / (name + ".png")).string(), &error)) {
            std::cerr << "grainline_icons: " << (made ? "could not make " + folder.string() + ": " + made.message() : error) << "\n";
            return 1;
        }
    }
    return 0;
}
