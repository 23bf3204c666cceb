// The on-screen buttons by handler name, for the scripted sessions and the bot.
#pragma once

#include <string>
#include <string_view>

class Button;
class Scene;

// The first shown button bound to `handler`, in scene order; nullptr if none is shown.
Button* FindShownButton(const Scene& scene, std::string_view handler);
// Whether any button, shown or hidden, is bound to `handler`.
bool HasButtonFor(const Scene& scene, std::string_view handler);
// The reason `handler` cannot be pressed now ("" when it can): no such button, or not shown.
std::string WhyNotPressable(const Scene& scene, std::string_view handler);
