// Shared test helpers: a fresh data folder, and the real game scene built headless on it.
#pragma once

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "app/GameSession.h"

// A temporary folder, removed with everything in it when the test ends.
class TempDir {
public:
    TempDir() {
        std::string tmpl = (std::filesystem::temp_directory_path() / "grainline-test-XXXXXX").string();
        char* made = mkdtemp(tmpl.data());
        path_ = made ? made : tmpl;
    }
    ~TempDir() {
        std::error_code ec;
        std::filesystem::remove_all(path_, ec);
    }
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;
    const std::string& Path() const { return path_; }
    std::string File(const std::string& name) const { return path_ + "/" + name; }
    std::string operator/(const std::string& name) const { return File(name); }

private:
    std::string path_;
};

// A log that keeps its entries, for services tested on their own.
class TestLog final : public Logger {
public:
    void Write(LogLevel level, std::string text) override { entries_.push_back({level, std::move(text), 0}); }
    const std::vector<LogEntry>& Entries() const override { return entries_; }
    std::vector<std::string> Lines(LogLevel level) const {
        std::vector<std::string> lines;
        for (const auto& e : entries_)
            if (e.level == level) lines.push_back(e.text);
        return lines;
    }

private:
    std::vector<LogEntry> entries_;
};

inline std::string ReadBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

inline void WriteBytes(const std::string& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
}

// The game on a fresh data folder, scene loaded, no frame run yet. With `intoPlay` the board's
// objects are shown at once, as Play shows them once the tutorial has been seen, so that the board
// starts in the first frame; without it the scene waits on its main menu.
inline std::unique_ptr<GameSession> StartSession(const std::string& dataDir, unsigned long long seed = 1, bool intoPlay = true) {
    SessionConfig config;
    config.dataDir = dataDir;
    config.seed = seed;
    std::string error;
    auto session = GameSession::Create(config, &error);
    EXPECT_TRUE(session) << error;
    if (!session) return session;
    session->LoadScene();
    if (intoPlay) {
        if (SceneObject* menu = session->GetEngine().Find("MainMenuCanvas")) menu->SetActive(false);
        if (SceneObject* essentials = session->GetEngine().Find("GameplayEssentials")) essentials->SetActive(true);
    }
    return session;
}

template <class T>
T* FindComponent(Scene& scene, const std::string& objectName) {
    SceneObject* o = scene.Find(objectName);
    return o ? o->GetComponent<T>() : nullptr;
}

inline bool IsShown(Scene& scene, const std::string& objectName) {
    SceneObject* o = scene.Find(objectName);
    return o && o->ActiveInHierarchy();
}

// Runs the grainline executable with `args`; returns its exit code and fills `output` with stdout+stderr.
int RunGrainline(const std::string& args, std::string* output = nullptr);
