/*
 * Turns fontconfig's answers into SDL2_ttf fonts and picks one for each string. Open settles the
 * faces once: regular and bold, plus a Chinese pair when the main face lacks the test characters.
 * After that FontFor gets a font at the wanted size from Get, checks the string with Covers, and
 * turns to the second pair if glyphs are missing. Get keeps what it opens in open_, which owns the
 * fonts until the destructor, so callers must not close them.
 */
#include "backends/sdl/SdlFonts.h"

#include <SDL_ttf.h>
#include <fontconfig/fontconfig.h>

#include <filesystem>

namespace {

// The family we design for: it carries Latin and Chinese in one face, so mixed lines match.
constexpr const char* kPreferredFamily = "Noto Sans CJK SC";

// Fontconfig answers with the closest font it has, not necessarily the family asked for, so Open
// tests separately which characters it holds. An empty file means no match.
FontSet::Face Match(const std::string& patternText) {
    FontSet::Face face;
    FcPattern* pattern = FcNameParse(reinterpret_cast<const FcChar8*>(patternText.c_str()));
    if (!pattern) return face;
    FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
    FcDefaultSubstitute(pattern);
    FcResult result = FcResultNoMatch;
    FcPattern* match = FcFontMatch(nullptr, pattern, &result);
    if (match) {
        FcChar8* file = nullptr;
        int index = 0;
        if (FcPatternGetString(match, FC_FILE, 0, &file) == FcResultMatch && file) {
            // The string belongs to the match pattern, so it is copied before that pattern is
            // destroyed.
            face.file = reinterpret_cast<const char*>(file);
            if (FcPatternGetInteger(match, FC_INDEX, 0, &index) == FcResultMatch) face.index = index;
        }
        FcPatternDestroy(match);
    }
    FcPatternDestroy(pattern);
    std::error_code ec;
    // An entry whose file is gone counts as no match; the error_code overload keeps a failed
    // lookup from throwing.
    if (!face.file.empty() && !std::filesystem::is_regular_file(face.file, ec)) face = {};
    return face;
}

// Next code point of a UTF-8 string; malformed bytes come back as U+FFFD one at a time.
Uint32 NextCodePoint(const std::string& s, std::size_t& i) {
    const auto byte = [&](std::size_t k) { return static_cast<unsigned char>(s[k]); };
    const unsigned char c = byte(i);
    // The lead byte's top bits tell how many bytes follow. 组 is E7 BB 84: 0xE7 >> 4 is 0xE, so two
    // follow, and the value grows from 7 to 0x1FB to 0x7EC4.
    int extra = c < 0x80 ? 0 : (c >> 5) == 0x6 ? 1 : (c >> 4) == 0xE ? 2 : (c >> 3) == 0x1E ? 3 : -1;
    if (extra < 0 || i + static_cast<std::size_t>(extra) >= s.size()) {
        ++i;
        return 0xFFFD;
    }
    Uint32 cp = extra == 0 ? c : extra == 1 ? (c & 0x1F) : extra == 2 ? (c & 0x0F) : (c & 0x07);
    for (int k = 1; k <= extra; ++k) {
        const unsigned char cc = byte(i + static_cast<std::size_t>(k));
        // Only the lead byte is skipped, so the byte that broke the sequence is read again as a
        // possible start.
        if ((cc >> 6) != 0x2) {
            ++i;
            return 0xFFFD;
        }
        cp = (cp << 6) | (cc & 0x3F);
    }
    i += static_cast<std::size_t>(extra) + 1;
    return cp;
}

}  // namespace

std::unique_ptr<FontSet> FontSet::Open(std::string* error) {
    const auto fail = [&](const std::string& why) {
        if (error) *error = why + "; install fonts-noto-cjk (or at least fonts-dejavu-core)";
        return nullptr;
    };
    if (!FcInit()) return fail("fontconfig could not start");
    if (!TTF_WasInit() && TTF_Init() != 0) return fail(std::string("SDL2_ttf could not start: ") + TTF_GetError());

    std::unique_ptr<FontSet> set(new FontSet());
    set->regular_ = Match(std::string(kPreferredFamily) + ":style=Regular");
    set->bold_ = Match(std::string(kPreferredFamily) + ":style=Bold");
    if (set->regular_.file.empty()) set->regular_ = Match("sans-serif");
    if (set->bold_.file.empty()) set->bold_ = Match("sans-serif:bold");
    if (set->bold_.file.empty()) set->bold_ = set->regular_;
    if (set->regular_.file.empty()) return fail("no usable font was found");

    TTF_Font* probe = set->Get(set->regular_, 24);
    if (!probe) return fail("the font " + set->regular_.file + " could not be opened");
    const std::string combo = "组合";
    if (!Covers(probe, combo)) {
        // Latin from the main face, Chinese from a second one where the system has it.
        set->fallbackRegular_ = Match("sans-serif:lang=zh-cn");
        set->fallbackBold_ = Match("sans-serif:lang=zh-cn:bold");
        TTF_Font* cjk = set->fallbackRegular_.file.empty() ? nullptr : set->Get(set->fallbackRegular_, 24);
        // Both are dropped together, because HasFallback looks at the regular one alone.
        if (!cjk || !Covers(cjk, combo)) set->fallbackRegular_ = set->fallbackBold_ = {};
        if (set->fallbackBold_.file.empty()) set->fallbackBold_ = set->fallbackRegular_;
    }
    return set;
}

FontSet::~FontSet() {
    for (auto& [key, font] : open_)
        if (font) TTF_CloseFont(font);
    // We keep only file names from fontconfig, so its caches can go; the next Open starts it again.
    FcFini();
}

TTF_Font* FontSet::Get(const Face& face, int pixelSize) {
    const auto key = std::make_pair(face.file + "#" + std::to_string(face.index), pixelSize);
    auto it = open_.find(key);
    if (it != open_.end()) return it->second;
    TTF_Font* font = TTF_OpenFontIndex(face.file.c_str(), pixelSize, face.index);
    if (font) TTF_SetFontHinting(font, TTF_HINTING_LIGHT);
    // A failed open is stored as null too, so a bad file is tried once per size, not on every
    // draw.
    open_[key] = font;
    return font;
}

bool FontSet::Covers(TTF_Font* font, const std::string& utf8) {
    for (std::size_t i = 0; i < utf8.size();) {
        const Uint32 cp = NextCodePoint(utf8, i);
        if (cp == '\n' || cp == ' ') continue;
        if (!TTF_GlyphIsProvided32(font, cp)) return false;
    }
    return true;
}

TTF_Font* FontSet::FontFor(const std::string& utf8, int pixelSize, bool bold) {
    if (pixelSize < 1) pixelSize = 1;
    TTF_Font* main = Get(Main(bold), pixelSize);
    if (!main) main = Get(regular_, pixelSize);
    if (HasFallback() && main && !Covers(main, utf8)) {
        // The fallback is not checked against the string: it is taken if it opens, otherwise main
        // stays.
        if (TTF_Font* cjk = Get(bold ? fallbackBold_ : fallbackRegular_, pixelSize)) return cjk;
    }
    return main;
}
