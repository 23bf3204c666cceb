#include "app/BoardInvariants.h"

#include <cmath>
#include <sstream>
#include <unordered_map>

#include "Scripts/Pixel.h"
#include "Scripts/PixelBoard.h"
#include "Scripts/PixelBoardAccess.h"
#include "engine/Engine.h"

namespace {

// Where a live grain was found; a grain found in two places is a fault.
enum class Place { None, Cell, Falling, Preview, Vanishing };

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
    std::unordered_map<const SceneObject*, Place> live;
    engine.ForEachObject([&](SceneObject& o) {
        if (&o == board.pixel || o.IsDestroyed() || !o.GetComponent<Pixel>()) return;
        live.emplace(&o, Place::None);
    });
    auto claim = [&](const SceneObject* grain, Place place) -> bool {
        const auto it = live.find(grain);
        if (it == live.end()) {
            why << Name(place) << " names a grain that is not live";
            return false;
        }
        if (it->second != Place::None) {
            why << "a grain is in " << Name(it->second) << " and in " << Name(place);
            return false;
        }
        it->second = place;
        return true;
    };

    const auto& states = PixelBoardAccess::cellStates(board);
    const auto& grains = PixelBoardAccess::pixelsArr(board);
    const auto& coords = PixelBoardAccess::cellCoordinates(board);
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
    for (auto& [grain, place] : live) {
        if (place != Place::None) continue;
        if (!IsVanishing(*grain)) {
            why << "a live grain at (" << grain->WorldPosition().x << ", " << grain->WorldPosition().y
                << ") is not settled, falling, previewed or vanishing";
            return why.str();
        }
        place = Place::Vanishing;
    }
    return {};
}
