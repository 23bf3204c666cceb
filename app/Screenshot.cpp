/*
 * Renders the engine's scene offscreen and saves it; `failure` is consulted only when no view
 * could be created, to tell a missing font from the rest.
 */
#include "app/Screenshot.h"

#include "backends/sdl/SdlOffscreen.h"
#include "engine/Engine.h"

int WriteScreenshot(const Engine& engine, const Screen& screen, const std::string& path, std::string* error) {
    OffscreenView::Failure failure = OffscreenView::Failure::None;
    auto view = OffscreenView::Create(screen.Width(), screen.Height(), error, &failure);
    if (!view) return failure == OffscreenView::Failure::NoFont ? 2 : 1;
    view->Draw(engine);
    return view->SavePng(path, error) ? 0 : 1;
}
