// Dates, random numbers, analytics and the local stand-ins for the device services.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <stdlib.h>
#include <time.h>

#include <climits>
#include <cmath>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "Scripts/PushStatus.h"
#include "services/DateText.h"
#include "engine/SceneObject.h"
#include "platform/Push.h"
#include "services/FixedReachability.h"
#include "services/JsonlAnalytics.h"
#include "services/LocalAdService.h"
#include "services/LocalPushService.h"
#include "services/LocalReviewService.h"
#include "services/LoggedVibration.h"
#include "services/SeededRandom.h"
#include "services/SqlitePreferenceStore.h"
#include "services/StoredPermissions.h"
#include "services/SystemDateTime.h"
#include "services/VirtualDateTime.h"
#include "tests/TestSupport.h"

namespace {

// ---- Dates ----

TEST(ServicesDateTime, TextAndSecondsConvertBothWays) {
    // Each pair is checked in both directions, so parsing and formatting have to agree on the same
    // count of seconds from 1970-01-01 00:00:00, negative before it.
    struct Case {
        const char* text;
        double seconds;
    };
    // The rows sit on edges: one second before zero, a leap day in a year divisible by 400, the
    // last second of February 2100, which has no 29th, and both ends of the four-digit years. For
    // 2000-02-29, midnight is 951782400, and 12:34:56 adds 43200 + 2040 + 56 = 45296, giving
    // 951827696.
    for (const Case& c : {Case{"1970-01-01 00:00:00", 0}, Case{"1969-12-31 23:59:59", -1},
                          Case{"2000-02-29 12:34:56", 951827696}, Case{"2024-03-01 00:00:00", 1709251200},
                          Case{"2100-02-28 23:59:59", 4107542399}, Case{"0000-01-01 00:00:00", -62167219200},
                          Case{"9999-12-31 23:59:59", 253402300799}}) {
        SCOPED_TRACE(c.text);
        const auto parsed = ParseDateTime(c.text);
        ASSERT_TRUE(parsed.has_value());
        EXPECT_EQ(parsed->seconds, c.seconds);
        EXPECT_EQ(FormatDateTime({c.seconds}), c.text);
        // Seconds have to be rounded down, not towards zero: for 1969-12-31 23:59:59 the value is
        // -1 + 0.75 = -0.25, which must still print as second -1, while a plain cast to an integer
        // would give 0 and print 1970-01-01 00:00:00.
        EXPECT_EQ(FormatDateTime({c.seconds + 0.75}), c.text);  // fractions are dropped, even before 1970
    }
}

TEST(ServicesDateTime, TextsThatAreNotRealDatesInTheExactFormAreRefused) {
    // The texts break either the calendar (1900 is divisible by 100 but not by 400, so it has no
    // 29 February), a field's range (a leap second's :60 included) or the fixed layout. "+023" and
    // the texts with a space at either end are there because common number parsers such as strtol
    // accept a sign or leading space and stop quietly at trailing characters.
    for (const char* text : {"2023-02-29 00:00:00", "1900-02-29 00:00:00", "2023-04-31 00:00:00", "2023-13-01 00:00:00",
                             "2023-00-10 00:00:00", "2023-01-00 00:00:00", "2023-01-01 24:00:00", "2023-01-01 23:60:00",
                             "2023-01-01 23:59:60", "2023-1-01 00:00:00", "2023-01-01T00:00:00", " 2023-01-01 00:00:00",
                             "2023-01-01 00:00:00 ", "2023-01-01 00:00", "+023-01-01 00:00:00", "2023-01-01 0a:00:00",
                             ""}) {
        EXPECT_FALSE(ParseDateTime(text).has_value()) << text;
    }
    EXPECT_TRUE(ParseDateTime("2000-02-29 00:00:00").has_value());  // divisible by 400: a leap year
}

TEST(ServicesDateTime, SystemClockReportsLocalCivilTime) {
    // A zone written out in full needs no zone database: 5 h 30 min east of UTC.
    const char* saved = std::getenv("TZ");
    // The value is copied because setenv may invalidate the pointer that getenv returned. The
    // optional keeps "was not set" apart from "was set to an empty text", which are restored
    // differently.
    const std::optional<std::string> oldTz = saved ? std::optional<std::string>(saved) : std::nullopt;
    ::setenv("TZ", "XST-5:30", 1);
    ::tzset();
    // POSIX zone texts count westwards, so the minus sign in "XST-5:30" means ahead of UTC. Local
    // civil time is expected as a plain count of seconds, that is UTC plus 5.5 * 3600 = 19800.
    const double expected = static_cast<double>(std::time(nullptr)) + 5.5 * 3600;
    // The clock must be read while the changed zone is in force, before TZ is put back below.
    const double now = SystemDateTime().Now().seconds;
    // TZ belongs to the whole process, so leaving it changed would shift local time for tests that
    // run later. The tzset that follows makes the C library take up the restored value.
    if (oldTz) ::setenv("TZ", oldTz->c_str(), 1);
    else ::unsetenv("TZ");
    ::tzset();
    // std::time gives whole seconds and the clock is read a moment later, so the two may differ by
    // a fraction or by a tick of the second.
    EXPECT_NEAR(now, expected, 2.0);
}

TEST(ServicesDateTime, VirtualClockFollowsElapsedTimeAndShifts) {
    double elapsed = 0;
    // The function is asked again at each Now, and it captures elapsed by reference, so assigning
    // to elapsed below is enough to move the clock.
    VirtualDateTime clock(*ParseDateTime("2024-12-31 23:59:00"), [&] { return elapsed; });
    EXPECT_EQ(FormatDateTime(clock.Now()), "2024-12-31 23:59:00");
    elapsed = 61.5;
    // 23:59:00 plus 61.5 s is 00:00:01.5 on the next day, which also carries into the new year;
    // the half second is dropped in the text.
    EXPECT_EQ(FormatDateTime(clock.Now()), "2025-01-01 00:00:01");
    // A shift adds to the elapsed time instead of replacing it: one day back keeps the 61.5 s
    // already passed.
    clock.Shift(-86400);
    EXPECT_EQ(FormatDateTime(clock.Now()), "2024-12-31 00:00:01");
    // An empty function is allowed and means that no time passes, so the clock stays at its start.
    // Tests below rely on this for exact time stamps.
    EXPECT_EQ(VirtualDateTime({42}, {}).Now().seconds, 42);
}

// ---- Random numbers ----

TEST(ServicesRandom, SameSeedGivesTheSameNumbers) {
    SeededRandom a(7), b(7), c(8);
    bool differs = false;
    for (int i = 0; i < 500; ++i) {
        // Both generators must be asked for the same things in the same order. Mixing the three
        // kinds of draw shows that they stay in step after each kind, not just within one.
        const int ra = a.Range(0, 1000);
        EXPECT_EQ(ra, b.Range(0, 1000));
        EXPECT_EQ(a.Value(), b.Value());
        const Vector3 pa = a.InsideUnitSphere();
        EXPECT_EQ(pa, b.InsideUnitSphere());
        // One difference in 500 turns is enough, because two seeds may well give the same number
        // now and then.
        differs = differs || ra != c.Range(0, 1000);
        // These results are thrown away; the calls only give c the same history of draws as a, so
        // that each turn compares like with like.
        c.Value();
        c.InsideUnitSphere();
    }
    EXPECT_TRUE(differs);
}

TEST(ServicesRandom, SequenceIsFixedAcrossBuilds) {
    // A run started from a seed must play out the same on every build and standard library.
    SeededRandom random(12345);
    std::vector<int> got;
    for (int i = 0; i < 6; ++i) got.push_back(random.Range(0, 100));
    // These are recorded results, so a change to the generator or to the way Range maps its output
    // onto 0..99 breaks them, and with it the replay of old seeds. The standard library's
    // distributions would not do here, since the standard leaves their algorithms to each library.
    EXPECT_EQ(got, (std::vector<int>{46, 21, 85, 54, 96, 45}));
}

TEST(ServicesRandom, RangeStaysInBoundsAndReachesEveryValue) {
    SeededRandom random(99);
    struct Case {
        int lo;
        int hi;
    };
    // The upper end is exclusive: {INT_MAX - 2, INT_MAX} can give just two values.
    // INT_MIN..INT_MAX spans 4294967295 values, more than an int can count, so it catches a width
    // computed in int.
    for (const Case& c : {Case{0, 1}, Case{0, 3}, Case{-5, 5}, Case{INT_MIN, INT_MAX}, Case{INT_MAX - 2, INT_MAX},
                          Case{INT_MIN, INT_MIN + 2}}) {
        SCOPED_TRACE(std::to_string(c.lo) + ".." + std::to_string(c.hi));
        std::set<int> seen;
        for (int i = 0; i < 2000; ++i) {
            const int r = random.Range(c.lo, c.hi);
            ASSERT_GE(r, c.lo);
            ASSERT_LT(r, c.hi);
            seen.insert(r);
        }
        // The width is taken in long long because INT_MAX - INT_MIN overflows int. Reaching each
        // value is asked only of narrow ranges: {-5, 5} has 10 values, and 2000 draws leave
        // practically no chance of missing one, whereas the full range could never be covered.
        if (static_cast<long long>(c.hi) - c.lo <= 10) {
            EXPECT_EQ(static_cast<long long>(seen.size()), static_cast<long long>(c.hi) - c.lo);
        }
    }
    // An empty or reversed range has no value to pick, and the answer is then the lower bound.
    EXPECT_EQ(random.Range(5, 5), 5);
    EXPECT_EQ(random.Range(5, 3), 5);
}

TEST(ServicesRandom, ValuesAndSpherePointsStayInside) {
    SeededRandom random(3);
    double sum = 0;
    for (int i = 0; i < 20000; ++i) {
        const float v = random.Value();
        ASSERT_GE(v, 0.0f);
        // Unlike Range, the upper end is allowed here, so callers must cope with exactly 1.
        ASSERT_LE(v, 1.0f);
        sum += v;
        const Vector3 p = random.InsideUnitSphere();
        // Comparing the squared length with 1 needs no square root, as the radius is 1. Points on
        // the surface count as inside.
        ASSERT_LE(p.x * p.x + p.y * p.y + p.z * p.z, 1.0f);
    }
    // For even values in 0..1 the mean of 20000 draws strays by about 0.289 / sqrt(20000) = 0.002,
    // so 0.01 leaves roughly five times that.
    EXPECT_NEAR(sum / 20000, 0.5, 0.01);
}

// ---- Analytics ----

TEST(ServicesAnalytics, EachEventIsOneLineInTheExactForm) {
    TempDir dir;
    TestLog log;
    // With no elapsed-time function the clock moves only by Shift, which is what lets the lines
    // below be compared byte for byte.
    VirtualDateTime clock(*ParseDateTime("2024-03-01 10:00:00"), {});
    const std::string path = dir / "analytics.jsonl";
    {
        JsonlAnalytics analytics(path, clock, log);
        // The parameters must come out in the order given, and a whole number keeps its ".0" in
        // the file.
        analytics.LogEvent("level_end", {{"score", 120.0}, {"mode", "classic"}});
        // 10:00:00 plus 61 s gives the 10:01:01 that both later lines carry.
        clock.Shift(61);
        analytics.LogEvent("app_open");
        analytics.LogEvent("note", {{"text", "say \"hi\"\n"}, {"ratio", 0.25}});
        // Everything is on disk before the object goes: each line is flushed as it is written.
        EXPECT_EQ(ReadBytes(path),
                  "{\"event\":\"level_end\",\"params\":{\"score\":120.0,\"mode\":\"classic\"},\"time\":\"2024-03-01 10:00:00\"}\n"
                  "{\"event\":\"app_open\",\"params\":{},\"time\":\"2024-03-01 10:01:01\"}\n"
                  "{\"event\":\"note\",\"params\":{\"text\":\"say \\\"hi\\\"\\u000a\",\"ratio\":0.25},\"time\":\"2024-03-01 10:01:01\"}\n");
        ASSERT_EQ(analytics.Events().size(), 3u);
        EXPECT_EQ(analytics.Events()[0].name, "level_end");
        ASSERT_EQ(analytics.Events()[0].params.size(), 2u);
        // std::get throws if the variant holds another type, so these two lines also check that
        // numbers are kept as double and text as std::string, not as the text written to the file.
        EXPECT_EQ(std::get<double>(analytics.Events()[0].params[0].value), 120.0);
        EXPECT_EQ(std::get<std::string>(analytics.Events()[0].params[1].value), "classic");
    }
    JsonlAnalytics later(path, clock, log);  // a later run appends
    later.LogEvent("app_open");
    const std::string text = ReadBytes(path);
    // Three lines from the first object and one from this one: opening an existing file must not
    // empty it.
    EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 4);
    EXPECT_TRUE(log.Entries().empty());
}

TEST(ServicesAnalytics, FileThatCannotBeOpenedIsReportedOnceAndEventsStayInMemory) {
    TempDir dir;
    TestLog log;
    // A plain file stands where the path needs a folder, so opening fails whoever runs the test; a
    // folder without write permission would not stop root.
    WriteBytes(dir / "file", "x");
    const std::string path = dir / "file/analytics.jsonl";
    VirtualDateTime clock({0}, {});
    JsonlAnalytics analytics(path, clock, log);
    analytics.LogEvent("a");
    analytics.LogEvent("b", {{"n", 1.0}});
    EXPECT_EQ(analytics.Events().size(), 2u);
    const auto warnings = log.Lines(LogLevel::Warning);
    // Two events were logged but one warning is expected, so a file that cannot be opened does not
    // fill the log with a line per event.
    ASSERT_EQ(warnings.size(), 1u);
    EXPECT_NE(warnings[0].find(path), std::string::npos) << warnings[0];
}

TEST(ServicesAnalytics, APipeFolderOrLinkInPlaceOfTheFileIsSetAsideAndAFreshFileUsed) {
    TempDir outside;
    const std::string target = outside / "elsewhere.txt";
    struct Case {
        const char* name;
        std::function<void(const std::string&)> make;
        mode_t kind;          // what the set-aside entry still is
        const char* warning;  // in the log's one warning
    };
    const std::vector<Case> cases{
        {"a named pipe", [](const std::string& p) { ASSERT_EQ(::mkfifo(p.c_str(), 0600), 0); }, S_IFIFO, "a named pipe"},
        {"a folder", [](const std::string& p) { std::filesystem::create_directory(p); }, S_IFDIR, "a folder"},
        // The game's events never go where a link points, out of the data folder.
        {"a link to a file", [&](const std::string& p) { std::filesystem::create_symlink(target, p); }, S_IFLNK,
         "a link (to \"/"},
        {"a link to nowhere", [&](const std::string& p) { std::filesystem::create_symlink(target + "-missing", p); },
         S_IFLNK, "a link (to \"/"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        TestLog log;
        // The target lies in a folder shared by all the cases and is written afresh for each, so
        // the check on its contents below starts from known bytes.
        WriteBytes(target, "someone else's file\n");
        const std::string path = dir / "analytics.jsonl";
        c.make(path);
        VirtualDateTime clock({0}, {});
        JsonlAnalytics analytics(path, clock, log);  // a pipe would hold the open until a reader came
        analytics.LogEvent("app_open");
        EXPECT_NE(ReadBytes(path).find("\"app_open\""), std::string::npos);
        // symlink_status does not follow links. With status, a link still standing at the path
        // could pass for the regular file it points to.
        EXPECT_EQ(std::filesystem::symlink_status(path).type(), std::filesystem::file_type::regular);
        struct stat st {};
        // lstat looks at the set-aside entry itself; stat would follow a link, and would fail for
        // the one that leads nowhere.
        ASSERT_EQ(::lstat((path + ".bad-1").c_str(), &st), 0);
        // The mask keeps the file type bits and drops the permission bits, which depend on the
        // umask.
        EXPECT_EQ(st.st_mode & S_IFMT, c.kind);
        EXPECT_EQ(ReadBytes(target), "someone else's file\n");
        // Opening a dangling link for writing with creation allowed would create its target, so
        // the absence of that file shows the link was not followed.
        EXPECT_FALSE(std::filesystem::exists(target + "-missing"));
        const auto warnings = log.Lines(LogLevel::Warning);
        ASSERT_EQ(warnings.size(), 1u);
        EXPECT_NE(warnings[0].find(c.warning), std::string::npos) << warnings[0];
        EXPECT_NE(warnings[0].find(path + ".bad-1"), std::string::npos) << warnings[0];
    }
}

// ---- Ads ----

class ServicesAdsTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The inner lambda takes any arguments and ignores them, so one helper fits events with
        // different signatures. What the tests compare is the order of names in trace.
        const auto note = [this](const char* what) { return [this, what](auto&&...) { trace.push_back(what); }; };
        ads.InitCompleted.Subscribe(note("InitCompleted"));
        ads.ImpressionDataReady.Subscribe(note("Impression"));
        ads.BannerLoaded.Subscribe(note("BannerLoaded"));
        ads.BannerLoadFailed.Subscribe(note("BannerLoadFailed"));
        ads.InterstitialReady.Subscribe(note("InterstitialReady"));
        ads.InterstitialLoadFailed.Subscribe(note("InterstitialLoadFailed"));
        ads.InterstitialOpened.Subscribe(note("InterstitialOpened"));
        ads.InterstitialShowSucceeded.Subscribe(note("InterstitialShowSucceeded"));
        ads.InterstitialShowFailed.Subscribe(note("InterstitialShowFailed"));
        ads.InterstitialClosed.Subscribe(note("InterstitialClosed"));
        ads.RewardedReady.Subscribe(note("RewardedReady"));
        ads.RewardedLoadFailed.Subscribe(note("RewardedLoadFailed"));
        ads.RewardedOpened.Subscribe(note("RewardedOpened"));
        ads.RewardedShowFailed.Subscribe(note("RewardedShowFailed"));
        ads.RewardedEarned.Subscribe(note("RewardedEarned"));
        ads.RewardedClosed.Subscribe(note("RewardedClosed"));
    }
    // Hands over the names gathered since the last call and leaves trace empty, so each check sees
    // just the events raised after the previous one.
    std::vector<std::string> Take() { return std::exchange(trace, {}); }

    // Members are built in the order they are declared, and ads is constructed from log, so log
    // has to stay above it.
    TestLog log;
    LocalAdService ads{log};
    std::vector<std::string> trace;
};

using Trace = std::vector<std::string>;

TEST_F(ServicesAdsTest, ByDefaultEveryLoadFillsAfterItsDelayAndTheKeyIsNeverLogged) {
    // Without this, Init would start loading a rewarded ad by itself, as a later test shows, and
    // the explicit LoadRewarded below would not be the one under test.
    ads.SetManualLoadRewarded(true);
    ads.Init("0123456ab");
    ads.LoadInterstitial();
    ads.LoadRewarded();
    ads.LoadBanner(BannerPosition::Bottom);
    EXPECT_EQ(Take(), Trace{});  // nothing before the frame's Update
    ads.Update(0.0);
    EXPECT_EQ(Take(), Trace{"InitCompleted"});
    // The Update at 0.0 was the first frame and this loop makes 28 more, numbers 2 to 29, so the
    // Update at 1.0 is the 30th. Up to the 29th no load may have finished.
    for (int frame = 2; frame < 30; ++frame) ads.Update(frame / 30.0);
    EXPECT_EQ(Take(), Trace{});
    EXPECT_FALSE(ads.IsInterstitialReady());
    ads.Update(1.0);  // the 30th frame
    // Loads with the same delay finish in the order in which they were asked for.
    EXPECT_EQ(Take(), (Trace{"InterstitialReady", "RewardedReady", "BannerLoaded"}));
    EXPECT_TRUE(ads.IsInterstitialReady());
    EXPECT_TRUE(ads.IsRewardedAvailable());
    EXPECT_TRUE(ads.IsBannerShown());
    for (const auto& e : log.Entries()) {
        EXPECT_EQ(e.text.rfind("Ad service: ", 0), 0u) << e.text;
        EXPECT_EQ(e.text.find("0123456ab"), std::string::npos) << e.text;
    }
}

TEST_F(ServicesAdsTest, NoFillAndLoadsBeforeInitEndInLoadFailures) {
    ads.SetAnswers({false, false, false, 2});
    ads.LoadInterstitial();  // before Init
    // The last answer set above, 2, is the number of Updates a load takes. Both calls pass the
    // same time, so the delay is counted in frames and not in seconds.
    ads.Update(0.0);
    ads.Update(0.0);
    EXPECT_EQ(Take(), Trace{"InterstitialLoadFailed"});
    ads.SetManualLoadRewarded(true);
    ads.Init("0123456ab");
    ads.LoadInterstitial();
    ads.LoadRewarded();
    ads.Update(0.0);
    ads.Update(0.0);
    EXPECT_EQ(Take(), (Trace{"InitCompleted", "InterstitialLoadFailed", "RewardedLoadFailed"}));
    ads.ShowInterstitial();
    ads.ShowRewarded();
    // With no ad held, a show fails inside the call itself, without waiting for an Update.
    EXPECT_EQ(Take(), (Trace{"InterstitialShowFailed", "RewardedShowFailed"}));
    EXPECT_FALSE(ads.IsShowing());
}

TEST_F(ServicesAdsTest, AShownAdStaysOnScreenUntilFinishedAndCountsDownInRealTime) {
    ads.SetManualLoadRewarded(true);
    ads.SetAnswers({true, true, false, 1});
    ads.Init("0123456ab");
    ads.LoadInterstitial();
    ads.LoadRewarded();
    // One Update is enough for a delay of 1, and it also sets the service's time to 10 s, from
    // which the first countdown runs.
    ads.Update(10.0);
    Take();

    ads.ShowInterstitial();
    // A show raises these inside the call, in this order.
    EXPECT_EQ(Take(), (Trace{"InterstitialOpened", "InterstitialShowSucceeded", "Impression"}));
    EXPECT_EQ(ads.Showing(), LocalAdService::OnScreen::Interstitial);
    EXPECT_FALSE(ads.IsInterstitialReady());
    // 300 frames at 30 a second take the time from 10 s to 20 s. Passing time alone must not close
    // the ad; Complete or Close does that.
    for (int i = 1; i <= 300; ++i) ads.Update(10.0 + i / 30.0);
    EXPECT_EQ(Take(), Trace{});  // ten seconds on: still up, its close button long shown
    EXPECT_DOUBLE_EQ(ads.CountdownLeft(), 0.0);
    ads.ShowRewarded();          // one at a time
    EXPECT_EQ(Take(), Trace{"RewardedShowFailed"});
    EXPECT_TRUE(ads.IsRewardedAvailable());  // a refused show keeps the held ad
    EXPECT_TRUE(ads.Complete());
    EXPECT_EQ(Take(), Trace{"InterstitialClosed"});
    // Nothing is on screen any more, so there is nothing to finish and no event is raised twice.
    EXPECT_FALSE(ads.Complete());

    ads.ShowRewarded();
    EXPECT_EQ(Take(), (Trace{"RewardedOpened", "Impression"}));
    EXPECT_DOUBLE_EQ(ads.CountdownLeft(), ads.CountdownSeconds());
    // The rewarded ad was shown when the last Update had said 20 s, so at 22 s two seconds of its
    // countdown are gone.
    ads.Update(22.0);
    EXPECT_DOUBLE_EQ(ads.CountdownLeft(), ads.CountdownSeconds() - 2.0);
    EXPECT_TRUE(ads.Close());  // closed early: no reward
    EXPECT_EQ(Take(), Trace{"RewardedClosed"});
}

TEST_F(ServicesAdsTest, ARewardedAdEarnsOnlyWhenWatchedAndReloadsByItselfWhenLoadingIsAutomatic) {
    ads.SetAnswers({true, true, false, 1});
    ads.Init("0123456ab");  // automatic loading of rewarded ads is the default
    ads.Update(0.0);
    EXPECT_EQ(Take(), (Trace{"InitCompleted", "RewardedReady"}));
    ads.ShowRewarded();
    EXPECT_TRUE(ads.Complete());
    // The reward comes before the close, so a listener that acts on closing already knows whether
    // it was earned.
    EXPECT_EQ(Take(), (Trace{"RewardedOpened", "Impression", "RewardedEarned", "RewardedClosed"}));
    ads.Update(0.0);
    // A replacement arrives without a LoadRewarded call, one Update later because the delay is 1.
    EXPECT_EQ(Take(), Trace{"RewardedReady"});
}

TEST_F(ServicesAdsTest, FailingShowsRaiseOnlyTheFailureAndUseTheAdUp) {
    ads.SetManualLoadRewarded(true);
    // The third answer makes shows fail although the loads succeed.
    ads.SetAnswers({true, true, true, 1});
    ads.Init("0123456ab");
    ads.LoadInterstitial();
    ads.LoadRewarded();
    ads.Update(0.0);
    Take();
    ads.ShowInterstitial();
    ads.ShowRewarded();
    EXPECT_EQ(Take(), (Trace{"InterstitialShowFailed", "RewardedShowFailed"}));
    // A show that fails this way spends the ad, unlike one refused because another ad is on
    // screen, which keeps it. The caller has to load again.
    EXPECT_FALSE(ads.IsInterstitialReady());
    EXPECT_FALSE(ads.IsRewardedAvailable());
    EXPECT_FALSE(ads.IsShowing());
}

// ---- Push, review, permissions, vibration, network ----

TEST(ServicesPush, FolderMessagesAreDeliveredOnceInNameOrder) {
    TempDir dir;
    TestLog log;
    LocalPushService push(log);
    std::vector<PushMessage> got;
    push.MessageReceived.Subscribe([&](PushMessage m) { got.push_back(std::move(m)); });

    // b.json is written before a.json so that delivery by name can be told apart from delivery by
    // age.
    WriteBytes(dir / "b.json", R"({"from":"server","title":"Daily","body":"New puzzle"})");
    WriteBytes(dir / "a.json", R"({"from":"quiet"})");
    WriteBytes(dir / "c.json", "not json");
    WriteBytes(dir / "d.txt", R"({"from":"ignored"})");
    // Two of the four files count: c.json cannot be parsed, and d.txt lacks the .json ending and
    // is left as it is.
    EXPECT_EQ(push.DeliverFromFolder(dir.Path()), 2);
    ASSERT_EQ(got.size(), 2u);
    EXPECT_EQ(got[0].from, "quiet");
    // A message with neither title nor body has no notification part at all, not one with empty
    // texts.
    EXPECT_FALSE(got[0].notification.has_value());
    EXPECT_EQ(got[1].from, "server");
    ASSERT_TRUE(got[1].notification.has_value());
    EXPECT_EQ(got[1].notification->title, "Daily");
    EXPECT_EQ(got[1].notification->body, "New puzzle");
    // The new endings keep a file from being picked up again, which is why the second call below
    // delivers nothing.
    for (const char* name : {"a.json.done", "b.json.done", "c.json.bad", "d.txt"})
        EXPECT_TRUE(std::filesystem::exists(dir / name)) << name;
    EXPECT_EQ(log.Lines(LogLevel::Warning).size(), 1u);

    EXPECT_EQ(push.DeliverFromFolder(dir.Path()), 0);
    WriteBytes(dir / "a.json", R"({"from":"again"})");
    EXPECT_EQ(push.DeliverFromFolder(dir.Path()), 1);
    EXPECT_EQ(ReadBytes(dir / "a.json.done"), R"({"from":"quiet"})");  // the earlier one is kept
    // When the .done name is taken, a number is added instead of overwriting, so a sender may
    // reuse a file name.
    EXPECT_EQ(ReadBytes(dir / "a.json.done-2"), R"({"from":"again"})");
    EXPECT_EQ(push.DeliverFromFolder(dir / "missing"), 0);
}

TEST(ServicesPush, DependencyCheckIsDoneAtTheNextUpdateAndSignalsAreRaised) {
    TestLog log;
    LocalPushService push(log);
    auto check = push.CheckAndFixDependencies();
    EXPECT_FALSE(check->IsDone());
    push.Update(0.0);
    EXPECT_TRUE(check->IsDone());
    EXPECT_EQ(check->Result(), DependencyStatus::Available);
    push.SetDependencyStatus(DependencyStatus::UnavailableMissing);
    // The result can be read here with no Update in between; the Update governs when IsDone turns
    // true.
    EXPECT_EQ(push.CheckAndFixDependencies()->Result(), DependencyStatus::UnavailableMissing);

    std::vector<std::string> tokens;
    std::vector<std::string> senders;
    push.TokenReceived.Subscribe([&](std::string t) { tokens.push_back(t); });
    push.MessageReceived.Subscribe([&](PushMessage m) { senders.push_back(m.from); });
    // Tokens and messages handed over directly reach the subscribers during the call, with no
    // Update needed.
    push.DeliverToken("tok");
    push.Deliver({"me", PushNotificationPart{"t", "b"}});
    EXPECT_EQ(tokens, std::vector<std::string>{"tok"});
    EXPECT_EQ(senders, std::vector<std::string>{"me"});
}

TEST(ServicesPush, StatusNamesAreTheServiceSpellings) {
    struct Case {
        DependencyStatus status;
        const char* name;
    };
    // The small r in UnavailableUpdaterequired is part of the expected spelling, so tidying the
    // name would fail here.
    for (const Case& c : {Case{DependencyStatus::Available, "Available"},
                          Case{DependencyStatus::UnavailableDisabled, "UnavailableDisabled"},
                          Case{DependencyStatus::UnavailableInvalid, "UnavailableInvalid"},
                          Case{DependencyStatus::UnavailableMissing, "UnavailableMissing"},
                          Case{DependencyStatus::UnavailablePermission, "UnavailablePermission"},
                          Case{DependencyStatus::UnavailableUpdating, "UnavailableUpdating"},
                          Case{DependencyStatus::UnavailableUpdaterequired, "UnavailableUpdaterequired"},
                          Case{DependencyStatus::UnavailableOther, "UnavailableOther"}})
        EXPECT_STREQ(DependencyStatusName(c.status), c.name);
}

TEST(ServicesReview, LaunchNeedsATicketFromASuccessfulRequest) {
    TestLog log;
    LocalReviewService review(log);
    const auto request = review.RequestReviewFlow();
    EXPECT_FALSE(request->IsDone());
    review.Update();
    ASSERT_TRUE(request->IsDone());
    EXPECT_EQ(request->Error(), ReviewError::NoError);
    // The ticket ties a launch to its request: it works for one launch, and the second use below
    // is refused, as is a default-made ticket.
    const auto launch = review.LaunchReviewFlow(request->Ticket());
    review.Update();
    EXPECT_TRUE(launch->IsDone());
    EXPECT_EQ(launch->Error(), ReviewError::NoError);
    EXPECT_EQ(review.LaunchReviewFlow(request->Ticket())->Error(), ReviewError::InvalidRequest);  // used up
    EXPECT_EQ(review.LaunchReviewFlow(ReviewTicket{})->Error(), ReviewError::InvalidRequest);

    review.SetLaunchError(ReviewError::ErrorLaunchingFlow);
    // The ticket is good here, so the error comes from the launch setting and not from the ticket
    // check.
    EXPECT_EQ(review.LaunchReviewFlow(review.RequestReviewFlow()->Ticket())->Error(), ReviewError::ErrorLaunchingFlow);
    review.SetRequestError(ReviewError::PlayStoreNotFound);
    const auto failed = review.RequestReviewFlow();
    EXPECT_EQ(failed->Error(), ReviewError::PlayStoreNotFound);
    // A failed request still answers Ticket, but what it gives cannot be launched.
    EXPECT_EQ(review.LaunchReviewFlow(failed->Ticket())->Error(), ReviewError::InvalidRequest);

    EXPECT_EQ(review.RequestCount(), 3);
    // Refused launches are recorded too: the good one, the reused ticket, the default ticket, the
    // one set to fail and the one after the failed request make five. The requests number three,
    // counting the one made inside an expression.
    ASSERT_EQ(review.Launches().size(), 5u);
    EXPECT_EQ(review.Launches()[0].ticket.id, request->Ticket().id);
    EXPECT_EQ(review.Launches()[0].error, ReviewError::NoError);
}

TEST(ServicesPermissions, GrantsAreKeptInThePreferenceStore) {
    TempDir dir;
    TestLog log;
    {
        // The inner block destroys this store before the folder is opened again below, so the
        // second check reads what was saved and not what was in memory.
        auto prefs = SqlitePreferenceStore::Open(dir.Path(), log);
        ASSERT_TRUE(prefs);
        StoredPermissions permissions(*prefs, log);
        EXPECT_FALSE(permissions.HasUserAuthorizedPermission("POST_NOTIFICATIONS"));
        permissions.RequestUserPermission("POST_NOTIFICATIONS");
        EXPECT_TRUE(permissions.HasUserAuthorizedPermission("POST_NOTIFICATIONS"));
        // The grant is an ordinary preference, the permission's name behind "Permission:" with the
        // value 1. Changing that form would lose grants already stored.
        EXPECT_EQ(prefs->GetInt("Permission:POST_NOTIFICATIONS"), 1);

        permissions.SetPromptAnswer(false);
        permissions.RequestUserPermission("CAMERA");
        permissions.RequestUserPermission("POST_NOTIFICATIONS");  // already granted: stays granted
        EXPECT_FALSE(permissions.HasUserAuthorizedPermission("CAMERA"));
        // Each request is recorded in order, even one for a permission already held, and each
        // leaves one log entry; asking whether a permission is held leaves none.
        EXPECT_EQ(permissions.Requests(), (std::vector<std::string>{"POST_NOTIFICATIONS", "CAMERA", "POST_NOTIFICATIONS"}));
        EXPECT_EQ(log.Entries().size(), 3u);

        EXPECT_TRUE(permissions.LaunchExtras().empty());
        permissions.SetLaunchExtras({{"source", "notification"}});
        EXPECT_EQ(permissions.LaunchExtras().at("source"), "notification");
    }
    auto prefs = SqlitePreferenceStore::Open(dir.Path(), log);
    ASSERT_TRUE(prefs);
    EXPECT_TRUE(StoredPermissions(*prefs, log).HasUserAuthorizedPermission("POST_NOTIFICATIONS"));
}

TEST(ServicesDevice, VibrationIsLoggedAndCountedAndReachabilityIsSettable) {
    TestLog log;
    LoggedVibration vibration(log);
    vibration.Init();
    vibration.VibratePop();
    vibration.VibratePop();
    EXPECT_EQ(vibration.PopCount(), 2);
    EXPECT_EQ(log.Lines(LogLevel::Info), (std::vector<std::string>{"Vibration service initialised", "Vibrate: pop", "Vibrate: pop"}));

    // A device that vibrates (the browser's) gets each pop as a 50 ms pulse, logged as before.
    std::vector<int> pulses;
    // The optional callback receives the pulse length in milliseconds; the object above was made
    // without one and just logged and counted.
    LoggedVibration phone(log, [&pulses](int ms) { pulses.push_back(ms); });
    phone.Init();
    phone.VibratePop();
    // One pulse for one pop: Init must not make the device vibrate.
    EXPECT_EQ(pulses, (std::vector<int>{50}));
    // The count belongs to the object, so the two pops of the first one do not show here even
    // though both share the log.
    EXPECT_EQ(phone.PopCount(), 1);

    FixedReachability network;
    EXPECT_TRUE(network.IsReachable());
    network.SetReachable(false);
    EXPECT_FALSE(network.IsReachable());
}

}  // namespace
