#include "app/BoardInvariants.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <sstream>

#include "Scripts/Pixel.h"
#include "Scripts/PixelBoard.h"
#include "Scripts/PixelBoardAccess.h"
#include "engine/Engine.h"

namespace {

// Where a live grain was found; a grain found in two places is a fault.
enum class Place : std::uint8_t { None, Cell, Falling, Preview, Vanishing };

const char* Name(Place p) {
    switch (p) {
        case Place::Cell: return "a cell";
        case Place::Falling: return "the falling block";
        case Place::Preview: return "the preview";
        case Place::Vanishing: return "vanishing";
        case Place::None: break;
    }
    return "nowhere";
}

bool IsVanishing(const SceneObject& grain) {
    const Animation* a = grain.GetComponent<Animation>();
    return a && (a->IsTriggerPending("Destroy") || a->CurrentState() == "Destroy");
}

}  // namespace

// The grain's slot, or the empty slot where it would go. The table is kept at most half full.
BoardInvariants::Slot* BoardInvariants::Lookup(const SceneObject* grain) {
    const std::size_t mask = table_.size() - 1;
    // Objects are at least 16 bytes apart; the multiply spreads the remaining bits over the index.
    std::size_t i = static_cast<std::size_t>((reinterpret_cast<std::uintptr_t>(grain) >> 4) * 0x9E3779B97F4A7C15ull) & mask;
    while (table_[i].grain && table_[i].grain != grain) i = (i + 1) & mask;
    return &table_[i];
}

std::string BoardInvariants::Check(const Engine& engine, PixelBoard& board) {
    std::ostringstream why;
    const int score = board.GetCurrentScore();
    if (scoreSeen_ && score < lastScore_) {
        why << "the score went down from " << lastScore_ << " to " << score;
        return why.str();
    }
    scoreSeen_ = true;
    lastScore_ = score;

    // Every live grain of the scene: a clone of the board's grain template with a Pixel.
    live_.clear();
    engine.ForEachObject([&](SceneObject& o) {
        if (&o == board.pixel || o.IsDestroyed() || !o.GetComponent<Pixel>()) return;
        live_.push_back(&o);
    });
    table_.assign(std::bit_ceil(std::max<std::size_t>(64, 2 * live_.size())), Slot{});
    for (const SceneObject* grain : live_) Lookup(grain)->grain = grain;
    auto claim = [&](const SceneObject* grain, Place place) -> bool {
        Slot* slot = grain ? Lookup(grain) : nullptr;
        if (!slot || !slot->grain) {
            why << Name(place) << " names a grain that is not live";
            return false;
        }
        if (const auto was = static_cast<Place>(slot->place); was != Place::None) {
            why << "a grain is in " << Name(was) << " and in " << Name(place);
            return false;
        }
        slot->place = static_cast<std::uint8_t>(place);
        return true;
    };

    const auto& states = board.CellGrid().States();
    const auto& grains = board.CellGrid().Grains();
    const auto& coords = board.CellCoordinates();
    for (int r = 0; r < PixelBoard::numRows; ++r) {
        for (int c = 0; c < PixelBoard::numCols; ++c) {
            const auto state = states[static_cast<std::size_t>(r)][static_cast<std::size_t>(c)];
            if (state == PixelBoard::CellState::Empty) continue;  // an Empty cell's entry is never read
            const SceneObject* grain = grains[static_cast<std::size_t>(r)][static_cast<std::size_t>(c)];
            if (!grain) {
                if (state == PixelBoard::CellState::Occupied) {
                    why << "Occupied cell (" << r << ", " << c << ") names no grain";
                    return why.str();
                }
                continue;
            }
            if (!claim(grain, Place::Cell)) {
                why << " (cell " << r << ", " << c << ")";
                return why.str();
            }
        }
    }
    // Positions after every claim, so that a grain named twice is reported as such and not as a
    // grain away from the first of its cells.
    for (int r = 0; r < PixelBoard::numRows; ++r) {
        for (int c = 0; c < PixelBoard::numCols; ++c) {
            const SceneObject* grain = grains[static_cast<std::size_t>(r)][static_cast<std::size_t>(c)];
            if (states[static_cast<std::size_t>(r)][static_cast<std::size_t>(c)] == PixelBoard::CellState::Empty || !grain) continue;
            const Vector2 want = coords[static_cast<std::size_t>(r)][static_cast<std::size_t>(c)];
            const Vector3 at = grain->WorldPosition();
            if (std::fabs(at.x - want.x) > 1e-4f || std::fabs(at.y - want.y) > 1e-4f) {
                why << "the grain of cell (" << r << ", " << c << ") is at (" << at.x << ", " << at.y << "), not ("
                    << want.x << ", " << want.y << ")";
                return why.str();
            }
        }
    }
    for (const SceneObject* grain : *PixelBoardAccess::shapePixelsList(board))
        if (!claim(grain, Place::Falling)) return why.str();
    for (const SceneObject* grain : *PixelBoardAccess::tempShapePixelsList(board))
        if (!claim(grain, Place::Preview)) return why.str();
    for (const SceneObject* grain : live_) {
        Slot& slot = *Lookup(grain);
        if (static_cast<Place>(slot.place) != Place::None) continue;
        if (!IsVanishing(*grain)) {
            why << "a live grain at (" << grain->WorldPosition().x << ", " << grain->WorldPosition().y
                << ") is not settled, falling, previewed or vanishing";
            return why.str();
        }
        slot.place = static_cast<std::uint8_t>(Place::Vanishing);
    }
    return {};
}
