// Scripted sessions run in the test process on a fresh data folder, with their dumps read back.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>

#include "app/GameSession.h"
#include "app/Script.h"
#include "app/ScriptRunner.h"
#include "platform/Json.h"
#include "services/JsonlAnalytics.h"
#include "services/SaveCodec.h"
#include "tests/TestSupport.h"

struct HeadlessScript : ::testing::Test {
    TempDir dir;
    std::unique_ptr<GameSession> session;
    std::ostringstream errors;
    int errorCount = 0;
    bool quit = false;
    // Changes to the session's configuration before it is made (launch extras, the environment).
    std::function<void(SessionConfig&)> configure;

    // "$DIR" in a script stands for the data folder.
    std::string Expand(std::string text) const {
        for (std::size_t at; (at = text.find("$DIR")) != std::string::npos;) text.replace(at, 4, dir.Path());
        return text;
    }

    // With `intoPlay` the script starts in play: a tutorial already seen and Play pressed from the
    // menu before the script's first command that runs frames (two frames: the scene's first, and
    // the press). Without it the script starts on the menu.
    void Run(const std::string& text, unsigned long long seed = 1, bool intoPlay = true) {
        ScriptReadResult read = ParseScript(Expand(text));
        ASSERT_TRUE(read.ok) << read.error;
        if (intoPlay) {
            auto& lines = read.script.lines;
            auto first = lines.begin();
            while (first != lines.end() && !CommandRunsFrames(CommandName(first->command))) ++first;
            std::vector<ScriptLine> play;
            for (const char* line : {R"({"pref": {"key": "TutorialSeen", "int": 1}})", R"({"press": "PlayButtonPressed"})"})
                play.push_back({0, ParseJson(line).value});
            lines.insert(first, play.begin(), play.end());
        }
        SessionConfig config;
        config.dataDir = dir.Path();
        config.seed = seed;
        if (configure) configure(config);
        std::string error;
        session.reset();  // a folder has one running game: the last one lets it go first
        session = GameSession::Create(config, &error);
        ASSERT_TRUE(session) << error;
        ScriptRunner runner(*session, errors);
        runner.SetKiller([](int) { ADD_FAILURE() << "kill ends the process; test it from outside"; });
        runner.Run(read.script);
        errorCount = runner.ErrorCount();
        quit = runner.QuitDone();
    }

    // How many analytics events called `name`, and log lines reading `text`, the session has had.
    int EventCount(const std::string& name) const {
        const auto& events = session->Analytics().Events();
        return static_cast<int>(std::count_if(events.begin(), events.end(), [&](const auto& e) { return e.name == name; }));
    }
    int LogCount(const std::string& text, LogLevel level = LogLevel::Info) const {
        const auto& entries = session->GetEngine().Logs().Entries();
        return static_cast<int>(std::count_if(entries.begin(), entries.end(),
                                              [&](const LogEntry& e) { return e.level == level && e.text == text; }));
    }

    static std::string ReadText(const std::string& path) {
        std::ifstream in(path, std::ios::binary);
        std::ostringstream s;
        s << in.rdbuf();
        return s.str();
    }

    // A dump the script wrote into the data folder.
    JsonValue Dump(const std::string& name) const {
        JsonParseResult r = ParseJson(ReadText(dir.File(name)));
        EXPECT_TRUE(r.ok) << name << ": " << r.error;
        return r.value;
    }

    static const JsonValue& At(const JsonValue& v, std::string_view key) {
        static const JsonValue kNull;
        const JsonValue* m = v.Get(key);
        EXPECT_NE(m, nullptr) << "no member " << key;
        return m ? *m : kNull;
    }
    static std::int64_t Field(const JsonValue& dump, std::string_view name) { return At(At(dump, "fields"), name).AsInt(); }
    static bool Flag(const JsonValue& dump, std::string_view name) { return At(At(dump, "fields"), name).AsBool(); }
    static bool Active(const JsonValue& dump, std::string_view name) { return At(At(dump, "active"), name).AsBool(); }
    static const JsonValue& Holder(const JsonValue& dump, std::size_t i) { return At(dump, "holders").Items().at(i); }
    // How many cells of the board hold a grain of `digit`.
    static int Grains(const JsonValue& dump, char digit) {
        int n = 0;
        for (const JsonValue& row : At(At(dump, "board"), "rows").Items())
            for (char ch : row.AsString()) n += ch == digit;
        return n;
    }

    // A saved game of colour-0 sand in rows [0, rows) with a gap at columns [gapFrom, gapTo).
    void WriteSavedSand(int rows, int gapFrom, int gapTo) const {
        SavedGame game;
        game.playerLife = 2;
        game.nextScoreTargetG = 25000;
        for (int r = 0; r < rows; ++r)
            for (int c = 0; c < 85; ++c)
                if (c < gapFrom || c >= gapTo) game.cells.push_back({r, c, SavedCellState::Occupied, 0});
        std::ofstream(dir.File("gamedata.json"), std::ios::binary) << WriteSavedGame(game);
    }
};
