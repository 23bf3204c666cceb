/*
 * Tints both walls, then fires one animation trigger on this component's own object for the flash.
 */
#include "Scripts/WallAnim.h"

void WallAnim::OnStart() { animator = Object().GetComponent<Animation>(); }

void WallAnim::StartMatchEffect(Color color, Color colorBlindColor) {
    for (SceneObject* wall : {Required(LeftWall, "LeftWall"), Required(RightWall, "RightWall")}) {
        // A wall that is null or has no SpriteView is skipped; the other is still tinted and the
        // trigger still fires.
        auto* v = wall ? wall->GetComponent<SpriteView>() : nullptr;
        if (!v) continue;
        v->SetColor(color);
        v->SetPatternColor(colorBlindColor);
    }
    if (!animator) animator = Object().GetComponent<Animation>();  // a clear may come before our start
    if (animator) animator->SetTrigger("MatchEffect");
}

std::vector<SceneReference> WallAnim::SceneReferences() const { return {Ref("LeftWall", LeftWall), Ref("RightWall", RightWall)}; }
