// Fonts for the SDL renderer: found through fontconfig, opened with SDL2_ttf at any pixel size.
//
// What it is for: sharp text at the output's real pixel size, Latin and Chinese alike (the combo
// line is "组合 " plus a number). Limitations: one family for everything, regular and bold; a
// string that the main family cannot show is drawn whole in the CJK fallback, not glyph by glyph.
// Dependencies: SDL2_ttf, fontconfig, and a font package (fonts-noto-cjk, or fonts-dejavu-core
// for Latin only).
#pragma once

#include <map>
#include <memory>
#include <string>
#include <utility>

typedef struct _TTF_Font TTF_Font;

class FontSet {
public:
    struct Face {
        std::string file;
        int index = 0;  // face inside a collection (.ttc)
    };

    // Finds the fonts and starts SDL2_ttf; nullptr with a message naming the package to install.
    static std::unique_ptr<FontSet> Open(std::string* error);
    ~FontSet();
    FontSet(const FontSet&) = delete;
    FontSet& operator=(const FontSet&) = delete;

    // A font of `pixelSize` that can draw every character of `utf8` if any of ours can; never null.
    TTF_Font* FontFor(const std::string& utf8, int pixelSize, bool bold);
    const Face& Main(bool bold) const { return bold ? bold_ : regular_; }
    bool HasFallback() const { return !fallbackRegular_.file.empty(); }

private:
    FontSet() = default;
    TTF_Font* Get(const Face& face, int pixelSize);
    static bool Covers(TTF_Font* font, const std::string& utf8);

    Face regular_;
    Face bold_;
    Face fallbackRegular_;
    Face fallbackBold_;
    std::map<std::pair<std::string, int>, TTF_Font*> open_;  // (file#index, size)
};
