#include "Scripts/WallAnim.h"

void WallAnim::OnStart() { animator = Object().GetComponent<Animation>(); }

void WallAnim::StartMatchEffect(Color color) {
    if (auto* v = Required(LeftWall, "LeftWall") ? LeftWall->GetComponent<SpriteView>() : nullptr) v->color = color;
    if (auto* v = Required(RightWall, "RightWall") ? RightWall->GetComponent<SpriteView>() : nullptr) v->color = color;
    if (!animator) animator = Object().GetComponent<Animation>();  // a clear may come before our start
    if (animator) animator->SetTrigger("MatchEffect");
}

std::vector<SceneReference> WallAnim::SceneReferences() const { return {Ref("LeftWall", LeftWall), Ref("RightWall", RightWall)}; }
