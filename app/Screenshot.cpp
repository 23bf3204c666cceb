/*
 * Draws one frame offscreen at the requested picture size and saves it as a PNG, turning the way
 * it failed into an exit code.
 */
#include "app/Screenshot.h"

#include "backends/sdl/SdlOffscreen.h"
#include "engine/Engine.h"

int WriteScreenshot(const Engine& engine, const Screen& screen, const std::string& path, std::string* error,
                    int outputWidth, int outputHeight, const Engine* under, int fromLayer) {
    OffscreenView::Failure failure = OffscreenView::Failure::None;
    const int w = outputWidth > 0 ? outputWidth : screen.Width();
    const int h = outputHeight > 0 ? outputHeight : screen.Height();
    auto view = OffscreenView::Create(w, h, error, &failure);
    if (!view) return failure == OffscreenView::Failure::NoFont ? 2 : 1;
    // The picture may differ from the game's size, so both calls also get the screen's own
    // measurements to lay the scene out by.
    if (under) view->DrawOver(*under, engine, fromLayer, screen.Width(), screen.Height());
    else view->Draw(engine, screen.Width(), screen.Height());
    return view->SavePng(path, error) ? 0 : 1;
}
