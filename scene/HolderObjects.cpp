// The three shape holders below the board and the marker that shows where a dragged shape lands.
#include <cmath>
#include <string>

#include "Scripts/PixelBoard.h"
#include "engine/AudioSource.h"
#include "scene/Assets.h"
#include "scene/Builders.h"
#include "scene/GameScene.h"
#include "scene/HolderPictures.h"
#include "scene/SceneKit.h"

using namespace scenekit;

namespace builders {

void BuildHolders(Scene& scene, SceneObject& essentials, PixelBoard& board) {
    // The holders start empty, so the first fixed step fills them; at rest they draw at order 5,
    // below the grains, and a dragged one climbs above everything step by step.
    board.shapeSprites = holderpictures::ShapePictures();
    const AudioClipRef pop = scene.Audio().LoadClip(AssetPath("sounds/holder_pop.ogg"));
    for (int i = 0; i < 3; ++i) {
        SpriteView& holder = Sprite(scene, &essentials, "shapesHolder" + std::to_string(i),
                                    Vector3(layout::kHolderCentres[i]), {0.8f, 0.8f}, kWhite, 5);
        holder.Object().AddComponent<Animation>().AddTrigger("Pop", Clip("Pop", 0.2f, ClipTime::Real, [](SceneObject& o, float t) {
            const float s = 1.0f + 0.15f * std::sin(t * 3.14159265f);  // a swell that ends at rest
            o.SetLocalScale({s, s});
        }));
        auto& voice = holder.Object().AddComponent<AudioSource>();
        voice.clip = pop;
        voice.volume = 0.6f;
        holder.SetSolidWhenEmpty(false);  // an emptied holder shows nothing, not a block that reads as a square
        board.shapesHolder[static_cast<std::size_t>(i)] = &holder;
    }
    SpriteView& projection = Sprite(scene, &essentials, "shapeProjection", {2.1f, 2.55f}, {1.0f, 5.1f}, kWhite, 1,
                                    holderpictures::ProjectionPicture());
    projection.Object().SetActive(false);
    board.shapeProjection = &projection.Object();
}

}  // namespace builders
