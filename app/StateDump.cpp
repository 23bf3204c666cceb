/*
 * Builds a JSON snapshot of a running engine, then hands it out as an object, as text or as a
 * file. MakeStateDump does the gathering: it asks small helpers for the board's cells, fields and
 * holders when the scene has a board, then walks the scene objects once for labels, visibility and
 * the gem purse. StateDumpText serialises that object and WriteStateDump stores the same text. The
 * visibility test, ShownToPlayer, is also called from outside the dump, so a change to it reaches
 * further than the "active" entry.
 */
#include "app/StateDump.h"

#include <cmath>
#include <cstdlib>
#include <fstream>
#include <type_traits>
#include <unordered_set>
#include <vector>

#include "Scripts/CameraShake.h"
#include "Scripts/Gems.h"
#include "Scripts/Pixel.h"
#include "Scripts/PixelBoard.h"
#include "Scripts/PixelBoardAccess.h"
#include "Scripts/PrefKeys.h"
#include "app/SessionInput.h"
#include "engine/Engine.h"
#include "platform/Ads.h"
#include "platform/FloatText.h"
#include "platform/Preferences.h"
#include "services/LocalAdService.h"

namespace {

// A float as the double that reads back as its shortest decimal form, so that 0.1f dumps as 0.1
// and not as 0.10000000149011612.
JsonValue FloatValue(float f) {
    // An infinity or NaN has no shortest decimal form, so it skips the trip through text.
    if (!std::isfinite(f)) return JsonValue(static_cast<double>(f));
    return JsonValue(std::strtod(FloatText(f).c_str(), nullptr));
}

// Keeps the order given: callers pass row before column, and x before y.
JsonValue Pair(JsonValue a, JsonValue b) {
    JsonValue p = JsonValue::MakeArray();
    p.Push(std::move(a));
    p.Push(std::move(b));
    return p;
}

JsonValue BoardDump(PixelBoard& board) {
    JsonValue out = JsonValue::MakeObject();
    JsonValue rows = JsonValue::MakeArray();
    const auto& states = board.CellGrid().States();
    const auto& grains = board.CellGrid().Grains();
    for (int r = 0; r < PixelBoard::numRows; ++r) {
        // Every cell starts as '.', so a state that is neither Blocked nor Occupied needs no
        // branch below.
        std::string row(PixelBoard::numCols, '.');
        for (int c = 0; c < PixelBoard::numCols; ++c) {
            const auto state = states[static_cast<std::size_t>(r)][static_cast<std::size_t>(c)];
            if (state == PixelBoard::CellState::Blocked) {
                row[static_cast<std::size_t>(c)] = '#';
            } else if (state == PixelBoard::CellState::Occupied) {
                SceneObject* grain = grains[static_cast<std::size_t>(r)][static_cast<std::size_t>(c)];
                const Pixel* pixel = grain ? grain->GetComponent<Pixel>() : nullptr;
                // -1 stands for a missing grain or a grain without a Pixel. It falls outside 0 to
                // 9 and shows as '?', as would 10, whose two digits would push the rest of the row
                // out of its columns. Colour 7 becomes '0' + 7, the character '7'.
                const int n = pixel ? pixel->GetPixelColorNum() : -1;
                // An occupied cell without a grain would be a fault of the board; show it, not hide it.
                row[static_cast<std::size_t>(c)] = (n >= 0 && n <= 9) ? static_cast<char>('0' + n) : '?';
            }
        }
        rows.Push(JsonValue(std::move(row)));
    }
    out.Set("rows", std::move(rows));

    JsonValue falling = JsonValue::MakeArray();
    // With no list the array stays empty. Null grains and grains without a Pixel are skipped, so
    // the array can be shorter than the list and its indexes need not match.
    if (const auto& list = PixelBoardAccess::shapePixelsList(board))
        for (SceneObject* grain : *list)
            if (const Pixel* p = grain ? grain->GetComponent<Pixel>() : nullptr) falling.Push(Pair(p->row, p->col));
    out.Set("falling", std::move(falling));

    JsonValue preview = JsonValue::MakeArray();
    // These grains need only a position in the world, so they are not asked for a Pixel as the
    // falling ones are.
    if (const auto& list = PixelBoardAccess::tempShapePixelsList(board))
        for (SceneObject* grain : *list)
            if (grain) {
                const Vector3 p = grain->WorldPosition();
                preview.Push(Pair(FloatValue(p.x), FloatValue(p.y)));
            }
    out.Set("preview", std::move(preview));
    return out;
}

JsonValue FieldsDump(const PixelBoard& board) {
    JsonValue out = JsonValue::MakeObject();
    // The visitor calls this lambda with each value in its own type, and the branch is picked at
    // compile time. Whatever is neither bool nor float is cast to int, so an enum would appear as
    // its number and a double would lose its fraction.
    PixelBoardAccess::VisitFields(board, [&out](const char* name, auto value) {
        using T = std::decay_t<decltype(value)>;
        if constexpr (std::is_same_v<T, bool>) out.Set(name, JsonValue(value));
        else if constexpr (std::is_same_v<T, float>) out.Set(name, FloatValue(value));
        else out.Set(name, JsonValue(static_cast<int>(value)));
    });
    return out;
}

JsonValue HoldersDump(PixelBoard& board) {
    JsonValue out = JsonValue::MakeArray();
    const auto& shapes = PixelBoardAccess::shapeNumInHolder(board);
    // The two containers run in parallel: shapes must have an entry for each holder in
    // shapesHolder.
    for (std::size_t i = 0; i < board.shapesHolder.size(); ++i) {
        JsonValue h = JsonValue::MakeObject();
        const SpriteView* view = board.shapesHolder[i];
        // A holder without a view or an object is still listed, at 0, 0, so that the entry's index
        // remains the holder's number.
        const Vector3 p = view && view->HasObject() ? view->Object().WorldPosition() : Vector3{};
        h.Set("shape", JsonValue(shapes[i]));
        // The number is looked up from the colour the view has now; -1 means there is no view.
        h.Set("colorNum", JsonValue(view ? board.GetColorNum(view->GetColor()) : -1));
        h.Set("hasPicture", JsonValue(view && view->GetPicture() != nullptr));
        h.Set("shown", JsonValue(view && view->Shown()));
        h.Set("x", FloatValue(p.x));
        h.Set("y", FloatValue(p.y));
        h.Set("order", JsonValue(view ? view->DrawOrder() : 0));
        out.Push(std::move(h));
    }
    return out;
}

// Whether a UI object lies under a UI image that is wholly off the screen: a sliding screen parked
// below the screen stays active, yet nothing of it can be seen. Positions add up from the canvas
// as the renderer lays them out.
bool ParkedOffScreen(const SceneObject& object, const Screen& screen) {
    // Filled from the object upwards and read backwards later, so that positions and scales build
    // up from the canvas down.
    std::vector<const SceneObject*> chain;
    const UiCanvas* canvas = nullptr;
    for (const SceneObject* p = &object; p; p = p->Parent()) {
        if ((canvas = p->GetComponent<UiCanvas>())) break;
        chain.push_back(p);
    }
    // An object under no canvas, or the canvas itself, is never counted as parked.
    if (!canvas || chain.empty()) return false;
    const float w = static_cast<float>(screen.Width());
    const float h = static_cast<float>(screen.Height());
    // Pixels per canvas unit, the smaller ratio so that the whole reference area fits. A 1000 ×
    // 2000 screen with a 500 × 800 reference gives min(2, 2.5) = 2, hence half extents of 250 and
    // 500 units. The max keeps a zero reference size from dividing by zero.
    const float u = std::min(w / std::max(1.0f, canvas->referenceSize.x), h / std::max(1.0f, canvas->referenceSize.y));
    if (u <= 0.0f) return false;
    const float halfW = 0.5f * w / u, halfH = 0.5f * h / u;
    Vector2 position{};
    // The canvas gives its scale but not its position: the sums below are measured from its
    // centre. Scale affects only the image sizes, not the offsets added up.
    Vector2 scale = canvas->Object().LocalScale();
    for (auto it = chain.rbegin(); it != chain.rend(); ++it) {
        const SceneObject& o = **it;
        position = position + o.LocalPosition().xy();
        scale = {scale.x * o.LocalScale().x, scale.y * o.LocalScale().y};
        const UiImage* image = o.GetComponent<UiImage>();
        if (!image) continue;
        const float hw = 0.5f * image->size.x * scale.x, hh = 0.5f * image->size.y * scale.y;
        // One image wholly outside, the object's own or an ancestor's, settles it. The comparisons
        // are strict: with halfH 500, an image 1000 high at y = -1000 has its top at -500 and
        // still counts as on screen, while at -1001 it is parked.
        if (position.x + hw < -halfW || position.x - hw > halfW || position.y + hh < -halfH || position.y - hh > halfH) return true;
    }
    return false;
}

}  // namespace

bool ShownToPlayer(const SceneObject& object, const Screen& screen) {
    // Only UI objects get the position test; a world object outside the camera's view still counts
    // as shown while it is active.
    return object.ActiveInHierarchy() && !object.IsDestroyed() && !ParkedOffScreen(object, screen);
}

JsonValue MakeStateDump(Engine& engine) {
    const EngineClock& clock = engine.GameClock();
    JsonValue out = JsonValue::MakeObject();
    out.Set("frame", JsonValue(static_cast<std::int64_t>(clock.FrameCount())));
    out.Set("realTime", JsonValue(clock.RealTime()));
    out.Set("gameTime", JsonValue(clock.GameTime()));
    out.Set("timeScale", FloatValue(clock.TimeScale()));

    PixelBoard* board = FindBoard(engine);
    if (board) {
        out.Set("board", BoardDump(*board));
        out.Set("fields", FieldsDump(*board));
        out.Set("holders", HoldersDump(*board));
    } else {
        // The three keys are present without a board too, so a reader can look them up in any
        // scene.
        out.Set("board", JsonValue());
        out.Set("fields", JsonValue::MakeObject());
        out.Set("holders", JsonValue::MakeArray());
    }

    JsonValue labels = JsonValue::MakeObject();
    JsonValue active = JsonValue::MakeObject();
    // Two sets, because the first object of a name may carry no label. If the second "Score" has
    // the text, "active" speaks for the first and "labels" for the second.
    std::unordered_set<std::string> labelled, named;
    const Gems* gems = nullptr;
    engine.ForEachObject([&](SceneObject& o) {
        // Comes before the name test, so that a purse on a nameless object is found as well.
        if (!gems) gems = o.GetComponent<Gems>();
        if (o.Name().empty()) return;
        // Grains are many and all named alike: only the first (the template) can speak for them.
        // Active means what a player can see: shown, and not parked off the screen.
        if (named.insert(o.Name()).second)
            active.Set(o.Name(), JsonValue(ShownToPlayer(o, engine.GetScreen())));
        if (const auto* label = o.GetComponent<TextLabel>(); label && labelled.insert(o.Name()).second)
            labels.Set(o.Name(), JsonValue(label->text));
    });
    out.Set("labels", std::move(labels));
    out.Set("active", std::move(active));

    const Services& services = engine.GetServices();
    // The purse's own count; a scene without one falls back on the stored count.
    out.Set("gems", JsonValue(gems ? gems->GetGemsCount() : services.prefs ? services.prefs->GetInt(prefkeys::kGems, 0) : 0));

    JsonValue ads = JsonValue::MakeObject();
    // Null for any other ad service or for none; the banner then reads false and onScreen stays
    // empty, while the two readiness flags still come from whichever service is there.
    const auto* local = dynamic_cast<const LocalAdService*>(services.ads);
    ads.Set("banner", JsonValue(local && local->IsBannerShown()));
    ads.Set("interstitialReady", JsonValue(services.ads && services.ads->IsInterstitialReady()));
    ads.Set("rewardedAvailable", JsonValue(services.ads && services.ads->IsRewardedAvailable()));
    const LocalAdService::OnScreen onScreen = local ? local->Showing() : LocalAdService::OnScreen::None;
    ads.Set("onScreen", onScreen == LocalAdService::OnScreen::Interstitial ? JsonValue("interstitial")
                        : onScreen == LocalAdService::OnScreen::Rewarded ? JsonValue("rewarded")
                                                                         : JsonValue());
    out.Set("ads", std::move(ads));
    out.Set("colorBlind", JsonValue(engine.ColorBlindLook()));
    // Whether the camera is shaking now (never with reduced motion).
    const Camera* camera = engine.MainCamera();
    const auto* shake = camera ? camera->Object().GetComponent<CameraShake>() : nullptr;
    out.Set("shaking", JsonValue(shake && shake->Shaking()));
    return out;
}

// The newline is added here, not by WriteJson; grainline_dump takes it off again for the page.
std::string StateDumpText(Engine& engine) { return WriteJson(MakeStateDump(engine)) + "\n"; }

bool WriteStateDump(Engine& engine, const std::string& path, std::string* error) {
    const std::string text = StateDumpText(engine);
    // Binary mode keeps the newline a single byte on every platform, so dumps compare equal.
    // Opening truncates, so a failed write can leave an empty or partial file.
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    if (out) out << text;
    // The flush pushes buffered bytes out while the result can still be checked; a full disk would
    // otherwise go unnoticed when the stream closes.
    if (!out || !out.flush()) {
        if (error) *error = "cannot write the dump to " + path;
        return false;
    }
    return true;
}
