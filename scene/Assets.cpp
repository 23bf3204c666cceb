#include "scene/Assets.h"

#include <filesystem>
#include <system_error>

#ifndef GRAINLINE_ASSETS_DIR
#define GRAINLINE_ASSETS_DIR "assets"
#endif

std::string AssetPath(const std::string& relative) {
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
