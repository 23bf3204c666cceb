/*
 * Walks the scene's objects, picks out the components that are behaviours by a cast, and gathers
 * their unset references; an empty list means none was found.
 */
#include "scene/SceneCheck.h"

std::vector<std::string> UnsetSceneReferences(const Scene& scene) {
    std::vector<std::string> unset;
    scene.ForEachObject([&unset](SceneObject& o) {
        for (const auto& c : o.Components()) {
            const auto* behaviour = dynamic_cast<const Behaviour*>(c.get());
            if (!behaviour) continue;
            for (const SceneReference& r : behaviour->SceneReferences())
                if (!r.set) unset.push_back(o.Name() + "." + r.field);
        }
    });
    return unset;
}
