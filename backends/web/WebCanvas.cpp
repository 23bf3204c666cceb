#include "backends/web/WebCanvas.h"

#include <algorithm>
#include <cmath>

#include "engine/PanelPixels.h"
#include "engine/UiLayout.h"

namespace {

// Out-of-range values are clamped before scaling to 0..255: 1.3 gives 255 and 0.5 gives 128.
float Channel(float v) { return std::round(std::clamp(v, 0.0f, 1.0f) * 255.0f); }

// How many numbers each command takes, its code included.
int LengthOf(int op) {
    switch (op) {
        case WebCanvas::kClear: return 15 + 4 * WebCanvas::kDamageBoxes;
        case WebCanvas::kRect: return 9;
        case WebCanvas::kPicture: return 11;
        case WebCanvas::kPanel: return 11;
        case WebCanvas::kText: return 13;
        case WebCanvas::kDefine: return 4;
        case WebCanvas::kForget: return 2;
        case WebCanvas::kCells: return 13;
        default: return 0;
    }
}

struct Box {
    float x0 = 0.0f, y0 = 0.0f, x1 = 0.0f, y1 = 0.0f;
    bool Empty() const { return x1 <= x0 || y1 <= y0; }
    float Area() const { return Empty() ? 0.0f : (x1 - x0) * (y1 - y0); }
    void Add(const Box& b) {
        if (b.Empty()) return;
        if (Empty()) {
            *this = b;
            return;
        }
        x0 = std::min(x0, b.x0);
        y0 = std::min(y0, b.y0);
        x1 = std::max(x1, b.x1);
        y1 = std::max(y1, b.y1);
    }
    Box Joined(const Box& b) const {
        Box j = *this;
        j.Add(b);
        return j;
    }
};

// The damage as a few boxes: a shape held under the finger and its preview on the board far below
// change together, and the one box around both would take in all the sand between them. Each box
// joins one it covers little more than, joined; past the most kept, the two whose joining adds the
// least area are joined.
class Boxes {
public:
    void Add(Box b) {
        if (b.Empty()) return;
        bounds_.Add(b);
        for (std::size_t k = 0; k < count_;) {
            if (Near(boxes_[k], b)) {
                b.Add(boxes_[k]);
                boxes_[k] = boxes_[--count_];
                k = 0;  // the grown box may now reach another
            } else {
                ++k;
            }
        }
        boxes_[count_++] = b;
        if (count_ <= WebCanvas::kDamageBoxes) return;
        std::size_t bestA = 0, bestB = 1;
        float best = -1.0f;
        for (std::size_t a = 0; a < count_; ++a)
            for (std::size_t c = a + 1; c < count_; ++c) {
                const float grows = boxes_[a].Joined(boxes_[c]).Area() - boxes_[a].Area() - boxes_[c].Area();
                if (best < 0.0f || grows < best) best = grows, bestA = a, bestB = c;
            }
        boxes_[bestA].Add(boxes_[bestB]);
        boxes_[bestB] = boxes_[--count_];
    }
    bool Empty() const { return count_ == 0; }
    const Box& Bounds() const { return bounds_; }
    std::size_t Count() const { return count_; }
    const Box& operator[](std::size_t k) const { return boxes_[k]; }

private:
    // Joined, two boxes cover no more than the two apart (a row of grains, a box inside another).
    static bool Near(const Box& a, const Box& b) { return a.Joined(b).Area() <= a.Area() + b.Area(); }

    Box boxes_[WebCanvas::kDamageBoxes + 1];
    std::size_t count_ = 0;
    Box bounds_;
};

// A box on whole pixels as x y w h.
void PutBox(const Box& b, float* out) {
    out[0] = std::floor(b.x0);
    out[1] = std::floor(b.y0);
    out[2] = std::ceil(b.x1) - out[0];
    out[3] = std::ceil(b.y1) - out[1];
}

// The canvas pixels the command at `c` may touch (with a margin for smoothed edges); a label
// covers the canvas's whole width, its lines' height and more, since only the page measures it.
Box BoxOf(const float* c, const std::string& texts, float outWidth) {
    constexpr float m = 2.0f;
    switch (static_cast<int>(c[0])) {
        case WebCanvas::kRect:
        case WebCanvas::kPanel: return {c[1] - m, c[2] - m, c[3] + m, c[4] + m};
        case WebCanvas::kPicture: return {c[2] - m, c[3] - m, c[2] + c[4] + m, c[3] + c[5] + m};
        case WebCanvas::kCells: return {c[1] - m, c[2] - m, c[1] + c[3] + m, c[2] + c[4] + m};
        case WebCanvas::kText: {
            const std::size_t start = static_cast<std::size_t>(c[10]), length = static_cast<std::size_t>(c[11]);
            int lines = 1;
            for (std::size_t k = start; k < start + length && k < texts.size(); ++k) lines += texts[k] == '\n';
            const float half = 0.5f * static_cast<float>(lines) * c[3] * c[12] * 1.5f + c[3] * c[12];
            return {0.0f, c[2] - half, outWidth, c[2] + half};
        }
        default: return {};
    }
}

// The longest run of identical columns of `picture`, as its first and last column; {0, -1} for none
// worth having. A picture stretched across and moved sideways (the column marking where a held
// shape would drop) changes only near its edges, since inside that run every pixel stays the same.
std::pair<int, int> EvenColumns(const Picture& picture) {
    const int w = picture.width, h = picture.height;
    if (w < 3 || h <= 0 || picture.pixels.size() < static_cast<std::size_t>(w) * static_cast<std::size_t>(h)) return {0, -1};
    const auto same = [&](int a, int b) {
        for (int y = 0; y < h; ++y)
            if (picture.pixels[static_cast<std::size_t>(y * w + a)] != picture.pixels[static_cast<std::size_t>(y * w + b)]) return false;
        return true;
    };
    std::pair<int, int> best{0, -1};
    for (int a = 0; a < w;) {
        int b = a;
        while (b + 1 < w && same(b, b + 1)) ++b;
        if (b - a > best.second - best.first) best = {a, b};
        a = b + 1;
    }
    return best.second - best.first >= 2 ? best : std::pair<int, int>{0, -1};
}

bool SameText(const float* a, const std::string& at, const float* b, const std::string& bt) {
    const std::size_t as = static_cast<std::size_t>(a[10]), al = static_cast<std::size_t>(a[11]);
    const std::size_t bs = static_cast<std::size_t>(b[10]), bl = static_cast<std::size_t>(b[11]);
    return al == bl && as + al <= at.size() && bs + bl <= bt.size() && at.compare(as, al, bt, bs, bl) == 0;
}

}  // namespace

void WebCanvas::Colour(Color c, float alpha) {
    commands_.insert(commands_.end(), {Channel(c.r), Channel(c.g), Channel(c.b), Channel(c.a * alpha)});
}

void WebCanvas::Colour(Rgba8 c) {
    commands_.insert(commands_.end(), {static_cast<float>(c.r), static_cast<float>(c.g), static_cast<float>(c.b), static_cast<float>(c.a)});
}

int WebCanvas::IdOf(const PictureRef& picture) {
    auto it = pictures_.find(picture.get());
    if (it != pictures_.end() && !it->second.picture.expired()) return it->second.id;
    const int id = nextId_++;
    pictures_[picture.get()] = {picture, id};
    byId_[id] = picture;
    evenColumns_[id] = EvenColumns(*picture);
    commands_.insert(commands_.end(), {static_cast<float>(kDefine), static_cast<float>(id),
                                       static_cast<float>(picture->width), static_cast<float>(picture->height)});
    return id;
}

const std::uint32_t* WebCanvas::PicturePixels(int id) const {
    const auto it = byId_.find(id);
    return it == byId_.end() || it->second->pixels.empty() ? nullptr : it->second->pixels.data();
}

const std::uint32_t* WebCanvas::CellPixels() const {
    return list_ && list_->Board().present && !list_->Board().pixels.empty() ? list_->Board().pixels.data() : nullptr;
}

void WebCanvas::Build(const DrawList& list, int gameWidth, int gameHeight, int outWidth, int outHeight) {
    list_ = &list;
    commands_.clear();
    texts_.clear();

    // Pictures the scene no longer holds are forgotten by the page too.
    for (auto it = pictures_.begin(); it != pictures_.end();) {
        if (it->second.picture.expired()) {
            commands_.insert(commands_.end(), {static_cast<float>(kForget), static_cast<float>(it->second.id)});
            byId_.erase(it->second.id);
            evenColumns_.erase(it->second.id);
            it = pictures_.erase(it);
        } else {
            ++it;
        }
    }

    const float gw = static_cast<float>(gameWidth);
    const float gh = static_cast<float>(gameHeight);
    const float scale = std::min(static_cast<float>(outWidth) / gw, static_cast<float>(outHeight) / gh);
    const float ox = 0.5f * (static_cast<float>(outWidth) - gw * scale);
    const float oy = 0.5f * (static_cast<float>(outHeight) - gh * scale);

    const Color background = list.Background();
    // The letterbox is a deeper shade of the board's paper, as in the window.
    const Color frame{background.r * 0.82f, background.g * 0.80f, background.b * 0.78f, 1.0f};
    const std::size_t clearAt = commands_.size();
    commands_.push_back(static_cast<float>(kClear));
    commands_.insert(commands_.end(), {Channel(frame.r), Channel(frame.g), Channel(frame.b)});
    commands_.insert(commands_.end(), {Channel(background.r), Channel(background.g), Channel(background.b)});
    commands_.insert(commands_.end(), {ox, oy, gw * scale, gh * scale});
    commands_.insert(commands_.end(), {0.0f, 0.0f, -1.0f, -1.0f});  // the damage, set at the end
    commands_.insert(commands_.end(), 4 * kDamageBoxes, 0.0f);

    if (list.HasCamera()) {
        const Vector3 eye = list.Eye();
        const float ppu = gh / (2.0f * list.OrthographicSize()) * scale;
        const float cx = ox + 0.5f * gw * scale;
        const float cy = oy + 0.5f * gh * scale;
        const DrawList::Cells& board = list.Board();
        const std::vector<DrawList::Sprite>& sprites = list.Sprites();
        for (std::size_t k = 0; k < sprites.size(); ++k) {
            if (board.present && k == board.first) {
                // The sand as one picture, its edges on whole pixels as each grain's are.
                const float x0 = std::round(cx + (board.X0() - eye.x) * ppu);
                const float x1 = std::round(cx + (board.X1() - eye.x) * ppu);
                const float y0 = std::round(cy - (board.Y1() - eye.y) * ppu);
                const float y1 = std::round(cy - (board.Y0() - eye.y) * ppu);
                commands_.insert(commands_.end(),
                                 {static_cast<float>(kCells), x0, y0, x1 - x0, y1 - y0, static_cast<float>(board.cols),
                                  static_cast<float>(board.rows), static_cast<float>(board.version % (1u << 20)),
                                  static_cast<float>(board.changedX0), static_cast<float>(board.changedY0),
                                  static_cast<float>(board.changedX1), static_cast<float>(board.changedY1),
                                  static_cast<float>(board.previous % (1u << 20))});
            }
            const DrawList::Sprite& it = sprites[k];
            if (board.present && it.onGrid) continue;
            // Whole-pixel edges, so grains on the cell grid meet without seams.
            const float x0 = std::round(cx + (it.x0 - eye.x) * ppu);
            const float x1 = std::round(cx + (it.x1 - eye.x) * ppu);
            const float y0 = std::round(cy - (it.y1 - eye.y) * ppu);  // the top edge: world y grows upward
            const float y1 = std::round(cy - (it.y0 - eye.y) * ppu);
            if (x1 <= x0 || y1 <= y0) continue;
            if (it.picture) {
                const int id = IdOf(*it.picture);
                commands_.insert(commands_.end(), {static_cast<float>(kPicture), static_cast<float>(id), x0, y0, x1 - x0, y1 - y0});
                Colour(it.color);
                commands_.push_back(-1.0f);
            } else {
                commands_.insert(commands_.end(), {static_cast<float>(kRect), x0, y0, x1, y1});
                Colour(it.color);
            }
        }
    }

    for (const DrawList::UiEntry& it : list.Ui()) {
        // The button hit test aims with this same fit, so a tap lands on what is drawn here.
        const CanvasFit fit = CanvasFit::Of(it.referenceSize, gw, gh, ox, oy, scale);
        const Vector2 centre = fit.ToScreen(it.position);
        if (it.label) {
            const TextLabel& label = *it.label;
            const float size = std::round(label.fontSize * fit.pixelsPerUnit);
            const float s = std::max(it.scale.x, it.scale.y);
            if (size < 2.0f || s <= 0.0f) continue;
            commands_.insert(commands_.end(), {static_cast<float>(kText), centre.x, centre.y, size, label.bold ? 1.0f : 0.0f,
                                               label.align == TextAlign::Left ? 0.0f : label.align == TextAlign::Right ? 2.0f : 1.0f});
            Colour(label.color, it.alpha);
            commands_.insert(commands_.end(), {static_cast<float>(texts_.size()), static_cast<float>(label.text.size()), s});
            texts_ += label.text;
            continue;
        }
        const UiImage& img = *it.image;
        const Vector2 half = fit.HalfExtent(img.size, it.scale);
        if (half.x <= 0.0f || half.y <= 0.0f) continue;
        const float fill = std::clamp(img.fillAmount, 0.0f, 1.0f);
        if (fill <= 0.0f) continue;
        const float clip = fill < 1.0f ? std::round(2.0f * half.x * fill) : -1.0f;
        const float x0 = centre.x - half.x, y0 = centre.y - half.y;
        if (it.picture) {
            const int id = IdOf(*it.picture);
            commands_.insert(commands_.end(), {static_cast<float>(kPicture), static_cast<float>(id), x0, y0, 2.0f * half.x, 2.0f * half.y});
            Colour(it.color, it.alpha);
            commands_.push_back(clip);
        } else {
            // On the window's whole pixels and corner disc, so a pill is as round in the browser.
            const PanelPixels p = PanelPixels::Of(x0, y0, centre.x + half.x, centre.y + half.y,
                                                  img.cornerRadius * std::min(it.scale.x, it.scale.y) * fit.pixelsPerUnit);
            if (p.Empty()) continue;
            commands_.insert(commands_.end(), {static_cast<float>(kPanel), static_cast<float>(p.x0), static_cast<float>(p.y0),
                                               static_cast<float>(p.x1), static_cast<float>(p.y1), 0.5f * static_cast<float>(p.diameter)});
            Colour(it.color, it.alpha);
            commands_.push_back(clip);
        }
    }
    // Whatever reached past the game's frame (a screen parked off it) is covered by the letterbox
    // again: outside the frame there is only the frame colour, as in the window.
    const float ow = static_cast<float>(outWidth), oh = static_cast<float>(outHeight);
    // Whole pixels that lie wholly outside the frame, so that no band eats into its edge.
    const float fx0 = std::floor(ox), fy0 = std::floor(oy), fx1 = std::ceil(ox + gw * scale), fy1 = std::ceil(oy + gh * scale);
    const float bands[4][4] = {{0, 0, ow, fy0}, {0, fy1, ow, oh}, {0, fy0, fx0, fy1}, {fx1, fy0, ow, fy1}};
    for (const auto& b : bands) {
        if (b[2] - b[0] < 1.0f || b[3] - b[1] < 1.0f) continue;
        commands_.insert(commands_.end(), {static_cast<float>(kRect), b[0], b[1], b[2], b[3]});
        Colour(frame, 1.0f);
    }

    float damage[4 + 4 * kDamageBoxes];
    if (Damage(damage, ow)) std::copy(damage, damage + 4 + 4 * kDamageBoxes, commands_.begin() + static_cast<std::ptrdiff_t>(clearAt + 11));
    last_ = commands_;
    lastTexts_ = texts_;
}

bool WebCanvas::Damage(float* out, float outWidth) const {
    // Only a frame laid out as the last one (the same commands in the same order) can be drawn in
    // part: the pixels of every command that differs, where it was and where it is. The sand's
    // picture counts only where its pixels changed.
    if (last_.size() != commands_.size()) return false;
    Boxes damage;
    for (std::size_t i = 0; i < commands_.size();) {
        const int op = static_cast<int>(commands_[i]);
        const int length = LengthOf(op);
        if (length == 0 || op != static_cast<int>(last_[i]) || op == kDefine || op == kForget) return false;
        const float* now = &commands_[i];
        const float* was = &last_[i];
        const std::size_t n = static_cast<std::size_t>(length);
        if (op == kClear) {
            if (!std::equal(now, now + 11, was)) return false;
        } else if (op == kCells) {
            if (!std::equal(now, now + 7, was) || (now[7] != was[7] && now[12] != was[7])) {
                // Another place, or a picture not made from the last frame's: all of it.
                damage.Add(BoxOf(now, texts_, outWidth));
                damage.Add(BoxOf(was, lastTexts_, outWidth));
            } else if (now[7] != was[7] && now[10] > now[8] && now[11] > now[9]) {
                // The changed cells, scaled as the picture is.
                const float sx = now[3] / now[5], sy = now[4] / now[6];
                damage.Add({std::floor(now[1] + now[8] * sx) - 2.0f, std::floor(now[2] + now[9] * sy) - 2.0f,
                            std::ceil(now[1] + now[10] * sx) + 2.0f, std::ceil(now[2] + now[11] * sy) + 2.0f});
            }
        } else if (op == kPicture && now[2] != was[2] && now[1] == was[1] && std::equal(now + 3, now + n, was + 3) && now[10] < 0.0f) {
            // Moved sideways only: what lies inside the even columns at both places stays.
            const Box a = BoxOf(now, texts_, outWidth), b = BoxOf(was, lastTexts_, outWidth);
            const auto it = evenColumns_.find(static_cast<int>(now[1]));
            const std::pair<int, int> run = it != evenColumns_.end() ? it->second : std::pair<int, int>{0, -1};
            const auto picture = byId_.find(static_cast<int>(now[1]));
            const float sx = picture != byId_.end() && picture->second->width > 0 ? now[4] / static_cast<float>(picture->second->width) : 0.0f;
            // A pixel samples the columns on either side of its centre, and a little more for safety.
            const float lo = std::max(now[2], was[2]) + (static_cast<float>(run.first) + 0.5f) * sx + 2.5f;
            const float hi = std::min(now[2], was[2]) + (static_cast<float>(run.second) + 0.5f) * sx - 3.5f;
            if (run.second > run.first && hi > lo) {
                damage.Add({std::min(a.x0, b.x0), a.y0, std::floor(lo), a.y1});
                damage.Add({std::ceil(hi), a.y0, std::max(a.x1, b.x1), a.y1});
            } else {
                damage.Add(a);
                damage.Add(b);
            }
        } else {
            const bool same = op == kText ? std::equal(now, now + 10, was) && now[12] == was[12] && SameText(now, texts_, was, lastTexts_)
                                          : std::equal(now, now + n, was);
            if (!same) {
                damage.Add(BoxOf(now, texts_, outWidth));
                damage.Add(BoxOf(was, lastTexts_, outWidth));
            }
        }
        i += n;
    }
    std::fill(out, out + 4 + 4 * kDamageBoxes, 0.0f);
    if (damage.Empty()) return true;
    PutBox(damage.Bounds(), out);
    for (std::size_t k = 0; k < damage.Count(); ++k) PutBox(damage[k], out + 4 + 4 * k);
    return true;
}
