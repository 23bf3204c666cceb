// A session that never ends keeps its files and its memory bounded: the log turns over into
// log-prev.txt as it passes its size, the analytics file drops its oldest lines, whole, and only the
// newest analytics events stay in memory. Small caps stand in for the real ones.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "engine/GameLog.h"
#include "platform/Json.h"
#include "services/BackgroundWriter.h"
#include "services/JsonlAnalytics.h"
#include "services/VirtualDateTime.h"
#include "tests/TestSupport.h"

namespace {

// The lines of a file that ends with a whole line.
std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    std::size_t at = 0;
    for (std::size_t end; (end = text.find('\n', at)) != std::string::npos; at = end + 1) lines.push_back(text.substr(at, end - at));
    EXPECT_EQ(at, text.size()) << "a half line at the end";
    return lines;
}

long long FileSize(const std::string& path) { return static_cast<long long>(std::filesystem::file_size(path)); }

TEST(LongRun, TheLogTurnsOverIntoLogPrevAsItPassesItsSizeAndFollowsNoLink) {
    TempDir dir;
    TempDir outside;
    // A link to nowhere in place of the log must not make a file where it points.
    std::filesystem::create_symlink(outside / "missing.txt", dir / "log.txt");
    constexpr long long kCap = 1000;
    GameLog log;
    ASSERT_TRUE(log.OpenFile(dir / "log.txt", nullptr, kCap));
    constexpr int kLines = 600;
    for (int i = 0; i < kLines; ++i) {
        log.Info("line " + std::to_string(i));
        ASSERT_LT(FileSize(dir / "log.txt"), kCap + 100) << i;
    }
    EXPECT_FALSE(std::filesystem::exists(outside / "missing.txt"));
    EXPECT_EQ(std::filesystem::symlink_status(dir / "log.txt").type(), std::filesystem::file_type::regular);

    // The two files hold the newest lines, in order, none missing between them; each says where
    // its run's earlier lines went.
    const std::string marker = "(the log goes on from log-prev.txt, which holds this run's earlier lines)";
    const std::vector<std::string> prev = Lines(ReadBytes(dir / "log-prev.txt"));
    const std::vector<std::string> now = Lines(ReadBytes(dir / "log.txt"));
    ASSERT_FALSE(prev.empty());
    ASSERT_FALSE(now.empty());
    EXPECT_EQ(prev.front(), marker);
    EXPECT_EQ(now.front(), marker);
    std::vector<std::string> kept(prev.begin() + 1, prev.end());
    kept.insert(kept.end(), now.begin() + 1, now.end());
    ASSERT_GT(kept.size(), 50u);
    for (std::size_t i = 0; i < kept.size(); ++i)
        ASSERT_EQ(kept[i], "line " + std::to_string(kLines - static_cast<int>(kept.size()) + static_cast<int>(i)));
}

TEST(LongRun, TheAnalyticsFileDropsItsOldestLinesWholeAndKeepsTheNewest) {
    constexpr long long kCap = 2000;
    for (const bool onWriter : {false, true}) {
        SCOPED_TRACE(onWriter ? "trimmed on the background writer" : "trimmed in the call");
        TempDir dir;
        TestLog log;
        VirtualDateTime clock({0}, {});
        const std::string path = dir / "analytics.jsonl";
        // A file grown large by an older build, with the torn line of a killed run at its end.
        std::string old;
        for (int i = 0; i < 60; ++i) old += "{\"event\":\"old\",\"params\":{},\"time\":\"2025-01-01 00:00:00\"}\n";
        WriteBytes(path, old + "{\"event\":\"to");
        auto writer = onWriter ? std::make_unique<BackgroundWriter>() : nullptr;
        constexpr int kLogged = 400;
        const int total = onWriter ? kLogged + 1 : kLogged;  // with the one logged after the writer finished
        {
            JsonlAnalytics analytics(path, clock, log, writer.get(), kCap);
            for (int i = 0; i < kLogged; ++i) {
                analytics.LogEvent("e", {{"n", std::to_string(i)}});
                if (!onWriter) {
                    ASSERT_LE(FileSize(path), kCap) << i;
                }
            }
            if (writer) {
                // Events that waited through a cut may leave the file past its cap for a moment;
                // the next event cuts it back.
                writer->Finish();
                analytics.LogEvent("e", {{"n", std::to_string(kLogged)}});
                writer->Finish();
            }
            EXPECT_LE(FileSize(path), kCap);
        }
        EXPECT_TRUE(log.Entries().empty());
        // Whole lines only, the newest of them, in order and none missing: each waiting event
        // followed the kept lines into the new file.
        const std::vector<std::string> lines = Lines(ReadBytes(path));
        ASSERT_GT(lines.size(), 5u);
        for (std::size_t i = 0; i < lines.size(); ++i) {
            JsonParseResult parsed = ParseJson(lines[i]);
            ASSERT_TRUE(parsed.ok) << lines[i];
            ASSERT_EQ(parsed.value.Get("params")->Get("n")->AsString(),
                      std::to_string(total - static_cast<int>(lines.size()) + static_cast<int>(i)));
        }
    }
}

TEST(LongRun, ATornLastLineIsDroppedSoThatTheNextEventStartsALineOfItsOwn) {
    TempDir dir;
    TestLog log;
    VirtualDateTime clock({0}, {});
    const std::string path = dir / "analytics.jsonl";
    const std::string whole = "{\"event\":\"a\",\"params\":{},\"time\":\"2025-01-01 00:00:00\"}\n";
    WriteBytes(path, whole + "{\"event\":\"b\",\"par");
    JsonlAnalytics analytics(path, clock, log);
    analytics.LogEvent("c");
    const std::vector<std::string> lines = Lines(ReadBytes(path));
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0] + "\n", whole);
    EXPECT_EQ(lines[1].rfind("{\"event\":\"c\",", 0), 0u) << lines[1];
}

TEST(LongRun, OnlyTheNewestAnalyticsEventsStayInMemory) {
    TempDir dir;
    TestLog log;
    VirtualDateTime clock({0}, {});
    JsonlAnalytics analytics(dir / "analytics.jsonl", clock, log);
    constexpr int kEvents = 5 * static_cast<int>(JsonlAnalytics::kKeptEvents) + 3;
    for (int i = 0; i < kEvents; ++i) analytics.LogEvent("e", {{"n", static_cast<double>(i)}});
    const auto& events = analytics.Events();
    ASSERT_GE(events.size(), JsonlAnalytics::kKeptEvents);
    EXPECT_LT(events.size(), 2 * JsonlAnalytics::kKeptEvents);
    EXPECT_EQ(std::get<double>(events.back().params[0].value), kEvents - 1);
    EXPECT_EQ(std::get<double>(events.front().params[0].value), kEvents - static_cast<int>(events.size()));
}

}  // namespace
