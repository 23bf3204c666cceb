// Start counting, the notification permission, push messages, the notification launch and the
// review prompt on the real scene, driven by scripts across scene starts.
#include <algorithm>

#include "services/JsonlAnalytics.h"
#include "services/LocalReviewService.h"
#include "services/SqlitePreferenceStore.h"
#include "services/StoredPermissions.h"
#include "tests/headless_fixture.h"

namespace {

// Starts sessions from scripts of one JSON command per line, then checks the preferences, log
// lines, analytics events and recorded service calls they leave behind. Preferences live in the
// data folder and carry over from one Launch or OnMenu to the next, while logs, events and
// recorded requests are counted for the current session alone. Most review tests turn on the
// LaunchNumber preference, which grows by two at each start of the app: storing 6 and starting
// gives 8, the count at which the review screen is seen to slide in.
const char* const kPermission = "android.permission.POST_NOTIFICATIONS";

struct Launches : HeadlessScript {
    int Requests() const {
        const auto& r = session->Permissions().Requests();
        return static_cast<int>(std::count(r.begin(), r.end(), kPermission));
    }
    // The question mark stands for a screen that was not found, so its absence cannot pass for a
    // screen that merely has not slid in. A screen that is found must carry an Animation, as the
    // result is used unchecked.
    std::string ReviewState() {
        SceneObject* screen = session->GetEngine().Find("InGameReviewScreen");
        return screen ? screen->GetComponent<Animation>()->CurrentState() : "?";
    }
    // One launch of the app: a new session on the same data folder, the scene started on its main
    // menu, where the review screen sits (Play takes it away with the menu).
    void Launch(const std::string& extra = "") { OnMenu("{\"frames\": 2}\n" + extra); }
    void OnMenu(const std::string& script) { Run(script, 1, false); }
};

TEST_F(Launches, TheStartCounterAdvancesByTwoAndAsksForThePermissionOnEveryThirdCount) {
    struct Case {
        int stored;
        bool granted;
        int requests;  // the push listener asks at every start until granted; analytics when n % 3 == 0
    };
    // The third-count rule looks at the value stored before the start: 6 % 3 is 0, so analytics
    // asks as well as the push listener, making 2. A stored 5 gives only 1, although the count
    // passes 6 on its way to 7. Once granted, even 6 asks for nothing.
    for (const Case c : {Case{4, false, 1}, Case{5, false, 1}, Case{6, false, 2}, Case{4, true, 0}, Case{6, true, 0}}) {
        SCOPED_TRACE("LaunchNumber " + std::to_string(c.stored) + (c.granted ? " granted" : " not granted"));
        // The session goes first so the database is closed before its files are deleted. The -wal
        // and -shm files belong to the same SQLite database and must go with it, or old data could
        // outlive the case. Removing a file that does not exist is no error, which covers the
        // first round.
        session.reset();
        for (const char* f : {"prefs.sqlite", "prefs.sqlite-wal", "prefs.sqlite-shm"}) std::filesystem::remove(dir.File(f));
        std::string script = "{\"pref\": {\"key\": \"LaunchNumber\", \"int\": " + std::to_string(c.stored) + "}}\n";
        // A grant is simply a stored preference of 1, written before the first frame. The other
        // branch makes the answer a denial, so the first request cannot grant the permission and
        // silence the second.
        if (c.granted) script += std::string("{\"pref\": {\"key\": \"") + StoredPermissions::KeyFor(kPermission) + "\", \"int\": 1}}\n";
        else script += std::string("{\"permission\": {\"name\": \"") + kPermission + "\", \"answer\": \"deny\"}}\n";
        Run(script + "{\"frames\": 2}");
        ASSERT_EQ(errorCount, 0) << errors.str();
        EXPECT_EQ(session->Prefs().GetInt("LaunchNumber"), c.stored + 2);
        EXPECT_EQ(Requests(), c.requests);
        EXPECT_EQ(session->Permissions().HasUserAuthorizedPermission(kPermission), c.granted);
    }
}

TEST_F(Launches, AFreshInstallAsksOnItsFirstStartAndTheReviewScreenFirstSlidesInAtTheFourth) {
    for (int start = 1; start <= 4; ++start) {
        SCOPED_TRACE("start " + std::to_string(start));
        Launch();
        EXPECT_EQ(session->Prefs().GetInt("LaunchNumber"), 2 * start);
        // The counter reads 2, 4, 6 and 8 over the four starts, and only 8 brings the screen in.
        EXPECT_EQ(ReviewState(), start == 4 ? "SlideIn" : "");
        if (start == 1) {
            EXPECT_GE(Requests(), 1);
        }
    }
}

TEST_F(Launches, TheRateButtonOpensTheStoreDialogAndTheScreenNeverReturnsEvenIfTheStoreFailed) {
    OnMenu(R"(
{"pref": {"key": "LaunchNumber", "int": 6}}
{"review": {"launch": "error"}}
{"frames": 20}
{"press": "RateButton"}
{"frames": 3}
)");
    ASSERT_EQ(errorCount, 0) << errors.str();
    EXPECT_EQ(ReviewState(), "SlideOut");
    // The rating is remembered although the store launch was made to fail, and this key is what
    // keeps the screen away in the starts below.
    EXPECT_EQ(session->Prefs().GetInt("PlayerRatedKey"), 1);
    EXPECT_EQ(LogCount("IAR Manager"), 1);
    EXPECT_EQ(LogCount("IAR Manager ERROR 2", LogLevel::Error), 1);
    EXPECT_EQ(session->Review().Launches().size(), 1u);

    for (int start = 0; start < 2; ++start) {
        Launch();
        EXPECT_EQ(ReviewState(), "");
    }
    // A request that fails never launches.
    OnMenu(R"(
{"pref": {"key": "LaunchNumber", "int": 6}}
{"pref": {"key": "PlayerRatedKey", "int": 0}}
{"frames": 2}
)");
    // The count is 8 again, enough for the screen, yet a stored 0 holds it back just as 1 does.
    EXPECT_EQ(ReviewState(), "");  // only the key's existence counts
    // With the key gone the next start may show the screen, which the script needs in order to
    // press RateButton.
    session->Prefs().DeleteKey("PlayerRatedKey");
    OnMenu(R"(
{"review": {"request": "error"}}
{"frames": 20}
{"press": "RateButton"}
{"frames": 3}
)");
    ASSERT_EQ(errorCount, 0) << errors.str();
    // ERROR 1 marks a failed request and ERROR 2, above, a failed launch. After the first, the
    // launch step must not be reached.
    EXPECT_EQ(LogCount("IAR Manager ERROR 1", LogLevel::Error), 1);
    EXPECT_TRUE(session->Review().Launches().empty());
}

TEST_F(Launches, TheLaterButtonClosesTheScreenUntilTheNextSceneStart) {
    OnMenu(R"(
{"pref": {"key": "LaunchNumber", "int": 6}}
{"frames": 20}
{"press": "LaterButton"}
{"frames": 1}
)");
    ASSERT_EQ(errorCount, 0) << errors.str();
    EXPECT_EQ(ReviewState(), "SlideOut");
    // Later leaves no lasting mark, unlike Rate, so the next start shows the screen again.
    EXPECT_FALSE(session->Prefs().HasKey("PlayerRatedKey"));
    Launch();
    EXPECT_EQ(ReviewState(), "SlideIn");
}

TEST_F(Launches, ARestartOrHomeIsTheSameStartOfTheAppAndCountsNothing) {
    // Both readers count the start once. Each reload reads what the start read: the review screen
    // that Later closed slides in again over the menu that Home returns to (a restart goes straight
    // into play, with no menu for it), and the counter stays where the start left it.
    OnMenu(R"(
{"pref": {"key": "LaunchNumber", "int": 6}}
{"pref": {"key": "TutorialPassed", "int": 1}}
{"pref": {"key": "TutorialSeen", "int": 1}}
{"frames": 20}
{"press": "LaterButton"}
{"frames": 20}
{"press": "PlayButtonPressed"}
{"frames": 20}
{"press": "EnableSettingScreen"}
{"frames": 20}
{"press": "HomeButton"}
{"frames": 20}
{"press": "LaterButton"}
{"frames": 20}
{"press": "PlayButtonPressed"}
{"frames": 20}
{"press": "EnableSettingScreen"}
{"frames": 20}
{"press": "RestartButton"}
{"frames": 5}
{"press": "RestartConfirmButton"}
{"frames": 20}
{"press": "EnableSettingScreen"}
{"frames": 20}
{"press": "HomeButton"}
{"frames": 2}
)");
    ASSERT_EQ(errorCount, 0) << errors.str();
    // The first start, Home, the confirmed restart and the second Home make four loads.
    EXPECT_EQ(session->SceneLoads(), 4);
    // 6 + 2 for the one real start. Had the three reloads counted too, this would be 14.
    EXPECT_EQ(session->Prefs().GetInt("LaunchNumber"), 8);
    EXPECT_EQ(ReviewState(), "SlideIn");
    Launch();  // the next start of the app counts again
    EXPECT_EQ(session->Prefs().GetInt("LaunchNumber"), 10);
}

TEST_F(Launches, TheStartCounterStopsAtItsLargestValueInsteadOfWrappingRound) {
    // From 2147483646 the first step of one reaches the largest int and the second must stay
    // there; from 2147483647 both must stay. A wrapped count would be negative and fall below what
    // the review screen needs.
    for (const int stored : {2147483646, 2147483647}) {
        SCOPED_TRACE(stored);
        OnMenu("{\"pref\": {\"key\": \"LaunchNumber\", \"int\": " + std::to_string(stored) + "}}\n{\"frames\": 2}");
        ASSERT_EQ(errorCount, 0) << errors.str();
        EXPECT_EQ(session->Prefs().GetInt("LaunchNumber"), 2147483647);
        EXPECT_EQ(ReviewState(), "SlideIn");
        Launch();
        EXPECT_EQ(session->Prefs().GetInt("LaunchNumber"), 2147483647);
        EXPECT_EQ(ReviewState(), "SlideIn");
    }
}

TEST_F(Launches, ANotificationLaunchIsReportedOnceAndAHomeScreenLaunchNotAtAll) {
    // Set before Launch, because the extras are part of the configuration the new session is built
    // from. The message id is what marks a start as coming from a notification.
    configure = [](SessionConfig& c) { c.launchExtras = {{"google.message_id", "0:1700000000%abc"}}; };
    Launch("{\"frames\": 30}");
    EXPECT_EQ(LogCount("App opened via notification"), 1);
    EXPECT_EQ(EventCount("notification_opened"), 1);

    // Extras alone are not enough: these hold no message id, so nothing is reported.
    configure = [](SessionConfig& c) { c.launchExtras = {{"from", "home"}}; };
    Launch("{\"frames\": 30}");
    EXPECT_EQ(LogCount("App opened via notification"), 0);
    EXPECT_EQ(EventCount("notification_opened"), 0);
}

TEST_F(Launches, MessagesAreLoggedByBothListenersAndADataOnlyMessageHasNoTitle) {
    Run(R"(
{"frames": 5}
{"push": {"from": "server"}}
{"push": {"from": "news", "title": "Daily sand", "body": "A new record to beat"}}
{"push": {"to": "nobody"}}
)");
    EXPECT_EQ(errorCount, 1);
    EXPECT_NE(errors.str().find("script line 5: push has no member \"to\""), std::string::npos) << errors.str();
    // One listener logs this bare text and the other adds the sender, so two valid pushes give two
    // bare lines and one line for each sender. LogCount does not count the longer lines here.
    EXPECT_EQ(LogCount("Received a new message"), 2);
    EXPECT_EQ(LogCount("Received a new message from: server"), 1);
    EXPECT_EQ(LogCount("Received a new message from: news"), 1);
    EXPECT_EQ(LogCount("Title: Daily sand"), 1);
    EXPECT_EQ(LogCount("Body: A new record to beat"), 1);
    EXPECT_EQ(LogCount("Received a registration token"), 1);

    // The token is made once, kept in the data folder and never written to the log.
    const std::string token = ReadText(dir.File("push_token"));
    // Also guards the searches below, since an empty token would be found in every text.
    ASSERT_GE(token.size(), 32u);
    for (const auto& e : session->GetEngine().Logs().Entries()) EXPECT_EQ(e.text.find(token), std::string::npos);
    for (const auto& e : session->Analytics().Events()) EXPECT_EQ(e.name.find(token), std::string::npos);
    // A new session on the same folder must read the stored token back, not make another.
    Launch();
    EXPECT_EQ(ReadText(dir.File("push_token")), token);
}

TEST_F(Launches, WithoutThePushServicesOneErrorIsLoggedAndNothingListensButThePushListener) {
    // The start does carry a message id, so the missing notification_opened event at the end comes
    // from the unavailable services.
    configure = [](SessionConfig& c) { c.launchExtras = {{"google.message_id", "1"}}; };
    Run(R"(
{"dependencies": "UnavailableMissing"}
{"frames": 5}
{"push": {"from": "server", "title": "t", "body": "b"}}
{"dependencies": "Sideways"}
)");
    // The one script error is the unknown value Sideways; UnavailableMissing is accepted and shows
    // up as a logged error instead.
    EXPECT_EQ(errorCount, 1);
    EXPECT_EQ(LogCount("Could not resolve all push messaging dependencies: UnavailableMissing", LogLevel::Error), 1);
    // The bare line is missing while the line with the sender is still logged, so only one of the
    // two listeners is at work.
    EXPECT_EQ(LogCount("Received a new message"), 0);
    EXPECT_EQ(LogCount("Received a new message from: server"), 1);
    EXPECT_EQ(EventCount("notification_opened"), 0);
}

}  // namespace
