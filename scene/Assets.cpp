#include "scene/Assets.h"

#include <filesystem>
#include <mutex>
#include <string>
#include <unordered_map>
#include <system_error>

#ifndef GRAINLINE_ASSETS_DIR
#define GRAINLINE_ASSETS_DIR "assets"
#endif

namespace {
std::string FindAsset(const std::string& relative) {
    namespace fs = std::filesystem;
    std::error_code ec;
    const fs::path exe = fs::read_symlink("/proc/self/exe", ec);
    if (!ec) {
        for (const fs::path& dir : {exe.parent_path() / "assets", exe.parent_path() / "../share/grainline/assets"}) {
            const fs::path p = dir / relative;
            if (fs::exists(p, ec)) return p.string();
        }
    }
    return (fs::path(GRAINLINE_ASSETS_DIR) / relative).string();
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
