#include "scene/Assets.h"

#include <filesystem>
#include <mutex>
#include <string>
#include <system_error>
#include <unordered_map>

namespace {
std::string FindAsset(const std::string& relative) {
    namespace fs = std::filesystem;
#ifdef GRAINLINE_ASSETS_DIR
    // The browser build: packed at a fixed place of its own file system, with no executable to start from.
    return (fs::path(GRAINLINE_ASSETS_DIR) / relative).string();
#else
    std::error_code ec;
    const fs::path exe = fs::read_symlink("/proc/self/exe", ec);
    if (ec) return (fs::path("assets") / relative).string();
    const fs::path installed = exe.parent_path().parent_path() / "share" / "grainline" / relative;
    for (const fs::path& p : {installed, exe.parent_path() / "assets" / relative})
        if (fs::exists(p, ec)) return p.string();
    return installed.string();
#endif
}
}  // namespace

std::string AssetPath(const std::string& relative) {
    // Found once a run: every scene reload asks for the same files, and the installed assets do not
    // move while the game runs.
    static std::mutex lock;
    static std::unordered_map<std::string, std::string> found;
    const std::lock_guard<std::mutex> hold(lock);
    auto it = found.find(relative);
    if (it == found.end()) it = found.emplace(relative, FindAsset(relative)).first;
    return it->second;
}
