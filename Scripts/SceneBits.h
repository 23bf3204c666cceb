// Small things every game class does to the objects its scene gave it.
#pragma once

#include "engine/SceneObject.h"

// Fires `trigger` on the object's animation; nothing when there is no object or it has no animation.
inline void Trigger(SceneObject* object, const char* trigger) {
    if (auto* anim = object ? object->GetComponent<Animation>() : nullptr) anim->SetTrigger(trigger);
}
