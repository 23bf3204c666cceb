/*
 * Destroys the animated object through its own scene, whichever state or layer ended.
 */
#include "Scripts/Destoyable.h"

void Destoyable::OnStateExit(Animation& animation, const std::string&, int) {
    animation.GetScene().Destroy(animation.Object());
}
