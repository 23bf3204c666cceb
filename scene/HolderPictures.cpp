#include "scene/HolderPictures.h"

#include <string>

#include "Scripts/Tetromino.h"

namespace holderpictures {

namespace {
constexpr std::uint32_t kOpaqueWhite = 0xFFFFFFFFu;

std::uint32_t WhiteWithAlpha(std::uint32_t alpha) { return (alpha << 24) | 0x00FFFFFFu; }

PictureRef FromMask(const Tetromino::Mask& mask, const std::string& name) {
    auto pic = std::make_shared<Picture>();
    pic->name = name;
    pic->width = kCanvasCells * kPixelsPerCell;
    pic->height = kCanvasCells * kPixelsPerCell;
    pic->cellPixels = kPixelsPerCell;  // a mask cell is a grain: patterns tile as on the board
    pic->pixels.assign(static_cast<std::size_t>(pic->width) * static_cast<std::size_t>(pic->height), 0u);
    const int rows = Tetromino::Rows(mask);
    const int cols = Tetromino::Cols(mask);
    const int left = (kCanvasCells - cols) / 2;
    const int top = (kCanvasCells - rows) / 2;
    for (int r = 0; r < rows; ++r) {
        // The picture's row 0 is its top; the mask's row 0 is the shape's bottom.
        const int cellY = top + (rows - 1 - r);
        for (int c = 0; c < cols; ++c) {
            if (mask[static_cast<std::size_t>(r)][static_cast<std::size_t>(c)] != 1) continue;
            const int cellX = left + c;
            for (int dy = 0; dy < kPixelsPerCell; ++dy)
                for (int dx = 0; dx < kPixelsPerCell; ++dx) {
                    const int x = cellX * kPixelsPerCell + dx;
                    const int y = cellY * kPixelsPerCell + dy;
                    pic->pixels[static_cast<std::size_t>(y) * static_cast<std::size_t>(pic->width) + static_cast<std::size_t>(x)] =
                        kOpaqueWhite;
                }
        }
    }
    return pic;
}
}  // namespace

std::array<PictureRef, 8> ShapePictures() {
    // Drawn once a run, as the icons are: they depend on nothing but the masks, and every scene
    // reload asks for them again.
    static const std::array<PictureRef, 8> pictures = [] {
        static const char* const kNames[8] = {"I", "O", "T", "Z", "Zflip", "Tflip", "L", "Lflip"};
        std::array<PictureRef, 8> out{};
        for (int n = 0; n < 8; ++n)
            out[static_cast<std::size_t>(n)] = FromMask(*Tetromino::ByShapeNumber(n), std::string("shape_") + kNames[n]);
        return out;
    }();
    return pictures;
}

PictureRef ProjectionPicture() {
    auto pic = std::make_shared<Picture>();
    pic->name = "shapeProjection";
    pic->width = 20;
    pic->height = 4;  // stretched to the board's height; only the band across matters
    pic->pixels.resize(static_cast<std::size_t>(pic->width * pic->height));
    for (int y = 0; y < pic->height; ++y)
        for (int x = 0; x < pic->width; ++x) {
            const bool edge = x == 0 || x == pic->width - 1;
            pic->pixels[static_cast<std::size_t>(y * pic->width + x)] = WhiteWithAlpha(edge ? 0x70u : 0x22u);
        }
    return pic;
}

}  // namespace holderpictures
