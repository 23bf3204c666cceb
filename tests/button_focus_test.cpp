// The keyboard's focus on buttons, in the real scene headless: Tab walks what a tap could press in
// reading order, Enter taps the focused button, and the ring in the draw list shows where it is.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/SessionInput.h"
#include "engine/Button.h"
#include "engine/UiLayout.h"
#include "services/JsonlAnalytics.h"
#include "services/LocalAdService.h"
#include "tests/TestSupport.h"

namespace {

// Drives one running game at a time through its keyboard and its frames. A test calls StartOnMenu
// first: until then session is null, and the other helpers go straight through it.
struct FocusFixture : ::testing::Test {
    TempDir dir;
    std::unique_ptr<GameSession> session;

    void StartOnMenu(const std::string& folder) {
        // The old game goes before the new one is built. Plain assignment would start the second
        // while the first still ran, perhaps in the same folder.
        session.reset();
        session = StartSession(folder, 1, false);
        ASSERT_TRUE(session);
        session->Prefs().SetInt("TutorialSeen", 1);
        session->Prefs().SetInt("TutorialPassed", 1);
        Frames(60);  // the menu's entrance has played
    }
    Engine& GetEngine() { return session->GetEngine(); }
    void Frames(int n) { session->RunFrames(n); }
    // Runs no frame. A move of the focus can be read straight after the press, as the tests do
    // after Tab and BackTab; a screen that Enter opens or closes is given frames before it is
    // checked.
    void Press(Key key, int times = 1) {
        for (int i = 0; i < times; ++i) GetEngine().Keys().Press(key);
    }
    const ButtonFocus& Focus() { return GetEngine().Keyboard().Focus(); }
    // Buttons are told apart by their handler's name, and "(none)" stands for no focus, so a
    // failed comparison prints something readable.
    std::string Focused() { return Focus().Focused() ? Focus().FocusedHandler() : std::string("(none)"); }
    // The handlers in the order Tab visits them. After the last comes the first again, and BackTab
    // from the first lands on the last.
    std::vector<std::string> RoundNames() {
        std::vector<std::string> names;
        for (const Button* b : Focus().Round()) names.push_back(b->handler);
        return names;
    }
};

// The ring's panels as the painters get them: the last entries of the list, outside the box.
void ExpectRingAround(const DrawList& list, const ButtonRouter::Box& box, const Screen& screen) {
    // A missing ring ends the helper here, before the optional is read.
    ASSERT_TRUE(list.FocusRing().has_value()) << "no ring in the draw list";
    const DrawList::Ring& ring = *list.FocusRing();
    // The ring is kept in canvas units and the router's box in screen pixels, so the ring is
    // converted with its own reference size before the two are compared. The centre needs the
    // whole fit; the half sizes are lengths and need only the scale.
    const CanvasFit fit = CanvasFit::Of(ring.referenceSize, static_cast<float>(screen.Width()), static_cast<float>(screen.Height()));
    const Vector2 centre = fit.ToScreen(ring.centre);
    EXPECT_NEAR(centre.x, box.centre.x, 0.01f);
    EXPECT_NEAR(centre.y, box.centre.y, 0.01f);
    EXPECT_NEAR(ring.half.x * fit.pixelsPerUnit, box.half.x, 0.01f);
    EXPECT_NEAR(ring.half.y * fit.pixelsPerUnit, box.half.y, 0.01f);
    const auto& ui = list.Ui();
    ASSERT_EQ(list.RingEntries(), 8u);
    // Guards the loop below: with fewer than 8 entries the unsigned size() - 8 would wrap to a
    // huge index.
    ASSERT_GE(ui.size(), 8u);
    const float reach = DrawList::kRingGap + DrawList::kRingInner + DrawList::kRingOuter;
    for (std::size_t i = ui.size() - 8; i < ui.size(); ++i) {
        const DrawList::UiEntry& e = ui[i];
        ASSERT_NE(e.image, nullptr);
        EXPECT_FALSE(e.image->HasObject());
        EXPECT_EQ(e.picture, nullptr) << "a plain panel, drawn alike by every painter";
        EXPECT_EQ(e.referenceSize.x, ring.referenceSize.x);
        // Each side lies wholly outside the button's box and no farther out than the ring reaches.
        const float x0 = e.position.x - 0.5f * e.image->size.x, x1 = e.position.x + 0.5f * e.image->size.x;
        const float y0 = e.position.y - 0.5f * e.image->size.y, y1 = e.position.y + 0.5f * e.image->size.y;
        // The ring's centre and half are those of the button's box, as checked above, not of the
        // ring's outer edge. So lo and hi are the button's own edges in canvas units.
        const Vector2 lo{ring.centre.x - ring.half.x, ring.centre.y - ring.half.y};
        const Vector2 hi{ring.centre.x + ring.half.x, ring.centre.y + ring.half.y};
        // Being clear on one side is enough. A panel along an upper or lower edge shares the
        // button's x range and passes on y alone; the slack of 1e-3 lets a panel touch the edge
        // despite rounding.
        EXPECT_TRUE(x1 <= lo.x + 1e-3f || x0 >= hi.x - 1e-3f || y1 <= lo.y + 1e-3f || y0 >= hi.y - 1e-3f) << "panel " << i << " covers the button";
        // Here all four bounds must hold, since a panel may not stick out past the ring's reach in
        // any direction.
        EXPECT_TRUE(x0 >= lo.x - reach - 1e-3f && x1 <= hi.x + reach + 1e-3f && y0 >= lo.y - reach - 1e-3f && y1 <= hi.y + reach + 1e-3f)
            << "panel " << i << " lies away from the button";
    }
}

TEST_F(FocusFixture, TabWalksTheMenuInReadingOrderWithTheRingOnTheFocusedButton) {
    StartOnMenu(dir.Path());
    EXPECT_FALSE(GetEngine().BuildDrawList().FocusRing()) << "no ring before any key";
    // Counted while nothing is focused, so the 8 entries more that are expected after each Tab are
    // the ring's panels alone.
    const std::size_t uiBefore = GetEngine().BuildDrawList().Ui().size();
    EXPECT_EQ(Focused(), "(none)");

    const std::vector<std::string> menu = {"PlayButtonPressed", "OpenStats", "WatchBestGame"};
    EXPECT_EQ(RoundNames(), menu);
    // Reading order is the screen's: each one lower than the last, in this menu.
    const ButtonRouter& router = GetEngine().Buttons();
    // Screen y grows downwards, so starting at -1 lets the first button pass wherever it is on the
    // screen.
    float lastY = -1.0f;
    for (const Button* b : Focus().Round()) {
        const float y = router.BoxOf(*b)->centre.y;
        EXPECT_GT(y, lastY) << b->handler;
        lastY = y;
    }
    // Three steps visit the three buttons and the fourth must come back to the first, which also
    // leaves the focus there for the BackTab below to wrap to the last.
    for (const std::string& expected : {menu[0], menu[1], menu[2], menu[0]}) {
        Press(Key::Tab);
        Frames(1);
        EXPECT_EQ(Focused(), expected) << "Tab goes round";
        const DrawList& list = GetEngine().BuildDrawList();
        EXPECT_EQ(list.Ui().size(), uiBefore + 8);
        ExpectRingAround(list, *router.BoxOf(*Focus().Focused()), GetEngine().GetScreen());
    }
    Press(Key::BackTab);
    EXPECT_EQ(Focused(), menu[2]) << "Shift+Tab goes back round";
    Press(Key::BackTab);
    EXPECT_EQ(Focused(), menu[1]);
    Frames(1);
    EXPECT_FALSE(IsShown(GetEngine(), "StatsScreen")) << "moving the focus presses nothing";
}

TEST_F(FocusFixture, EnterOrSpaceOnTheFocusedButtonIsATapOnIt) {
    // Two games on one deal: one presses Play with Tab and Enter (or Space), the other taps it.
    for (const Key key : {Key::Enter, Key::Space}) {
        TempDir tapDir;
        auto tapped = StartSession(tapDir.Path(), 1, false);
        ASSERT_TRUE(tapped);
        tapped->Prefs().SetInt("TutorialSeen", 1);
        tapped->Prefs().SetInt("TutorialPassed", 1);
        tapped->RunFrames(60);
        // Each key gets a folder of its own, so the game for Space does not start from what the
        // game for Enter saved.
        StartOnMenu(dir.Path() + (key == Key::Enter ? "/enter" : "/space"));

        // Despite the variable's name this is the Play button, the one the first Tab focuses in
        // the other game.
        const Button* stats = tapped->GetEngine().Buttons().FindShown("PlayButtonPressed");
        ASSERT_NE(stats, nullptr);
        const Vector2 at = tapped->GetEngine().Buttons().BoxOf(*stats)->centre;
        // Both games have already logged their start. The counts taken here limit the comparison
        // to what the tap and the keys cause.
        const std::size_t tapLogs = tapped->GetEngine().Logs().Entries().size();
        const std::size_t keyLogs = GetEngine().Logs().Entries().size();
        tapped->Touches().Down(5, at);
        // The finger needs a frame between down and up, so the tapped game runs 31 frames against
        // 30. The comparison is therefore of log texts and event counts, not of times.
        tapped->RunFrames(1);
        tapped->Touches().Up(5, at);
        Press(Key::Tab);
        Press(key);
        tapped->RunFrames(30);
        Frames(30);

        EXPECT_FALSE(IsShown(GetEngine(), "MainMenuCanvas"));
        EXPECT_FALSE(IsShown(tapped->GetEngine(), "MainMenuCanvas"));
        const auto texts = [](const GameLog& log, std::size_t from) {
            std::vector<std::string> out;
            for (std::size_t i = from; i < log.Entries().size(); ++i) out.push_back(log.Entries()[i].text);
            return out;
        };
        // Two empty logs would also be equal, so the press must first be seen to log something.
        EXPECT_FALSE(texts(GetEngine().Logs(), keyLogs).empty());
        EXPECT_EQ(texts(GetEngine().Logs(), keyLogs), texts(tapped->GetEngine().Logs(), tapLogs));
        EXPECT_EQ(session->Analytics().Events().size(), tapped->Analytics().Events().size());
        tapped.reset();
    }
}

TEST_F(FocusFixture, AScreenThatOpensTakesTheFocusAndGivesItBackAsItClosesAndAFingerHidesIt) {
    StartOnMenu(dir.Path());
    Press(Key::Tab, 2);
    ASSERT_EQ(Focused(), "OpenStats");
    Press(Key::Enter);
    Frames(30);
    ASSERT_TRUE(IsShown(GetEngine(), "StatsScreen"));
    // Keeps front() below off an empty list, and the loop from passing without a check.
    ASSERT_FALSE(RoundNames().empty());
    for (const std::string& name : RoundNames()) EXPECT_NE(name, "PlayButtonPressed") << "the menu is under the card";
    EXPECT_EQ(Focused(), RoundNames().front()) << "the card's first button has it";
    EXPECT_TRUE(GetEngine().BuildDrawList().FocusRing());
    Press(Key::BackTab);  // the card's last: its close
    ASSERT_EQ(Focused(), "CloseStats");
    Press(Key::Enter);
    Frames(30);
    EXPECT_FALSE(IsShown(GetEngine(), "StatsScreen"));
    EXPECT_EQ(Focused(), "OpenStats") << "back on the button that opened it";

    // A finger anywhere (here on the empty paper above the buttons) takes the focus and the ring away.
    session->Touches().Down(4, {20.0f, 20.0f});
    Frames(1);
    session->Touches().Up(4, {20.0f, 20.0f});
    Frames(1);
    EXPECT_EQ(Focused(), "(none)");
    EXPECT_FALSE(GetEngine().BuildDrawList().FocusRing());
    // OpenStats held the focus before the finger came down. Had it only been hidden and not
    // dropped, this Enter would open the statistics again.
    Press(Key::Enter);
    Frames(5);
    EXPECT_FALSE(IsShown(GetEngine(), "StatsScreen")) << "Enter with nothing focused presses nothing";
    EXPECT_TRUE(IsShown(GetEngine(), "MainMenuCanvas"));
}

TEST_F(FocusFixture, OnlyTheTopScreensButtonsAndNothingUnderAnAdTakeTheFocus) {
    StartOnMenu(dir.Path());
    Press(Key::Tab);
    Press(Key::Enter);  // Play
    Frames(30);
    // The board's buttons, noted while nothing covers them; the settings and the ad are both
    // checked against this list.
    const std::vector<std::string> toolbar = RoundNames();
    ASSERT_FALSE(toolbar.empty());
    Press(Key::Escape);  // the settings, through their own tap
    Frames(30);
    ASSERT_TRUE(IsShown(GetEngine(), "SettingsScreen"));
    const std::vector<std::string> settings = RoundNames();
    ASSERT_GE(settings.size(), 3u);
    // One step more than there are buttons, so the walk covers the whole round and its wrap. With
    // 3 buttons that is 4 Tabs, and a toolbar button let in at any step would show.
    for (std::size_t i = 0; i < settings.size() + 1; ++i) {
        Press(Key::Tab);
        for (const std::string& t : toolbar) EXPECT_NE(Focused(), t) << "under the settings";
    }
    Press(Key::Escape);
    Frames(30);
    ASSERT_FALSE(IsShown(GetEngine(), "SettingsScreen"));

    session->Ads().LoadRewarded();
    Frames(40);
    session->Ads().ShowRewarded();
    Frames(5);
    ASSERT_TRUE(session->Ads().IsShowing());
    const std::vector<std::string> ad = RoundNames();
    // An empty round would make the name comparison below pass without comparing anything.
    EXPECT_FALSE(ad.empty()) << "the ad's own buttons take it";
    for (const std::string& t : toolbar)
        for (const std::string& name : ad) EXPECT_NE(name, t) << "under the ad";
    Press(Key::Tab, 3);
    for (const std::string& t : toolbar) EXPECT_NE(Focused(), t);
}

TEST_F(FocusFixture, OnTheBoardTheKeysPlayItAndTabWalksTheToolbar) {
    StartOnMenu(dir.Path());
    Press(Key::Tab);
    Press(Key::Enter);  // Play
    Frames(60);
    EXPECT_EQ(Focused(), "(none)") << "the board takes the keys: no button is given the focus";
    EXPECT_FALSE(GetEngine().BuildDrawList().FocusRing());

    Press(Key::Tab);
    const std::string first = Focused();
    EXPECT_EQ(first, RoundNames().front()) << "Tab walks the toolbar";
    Press(Key::Two);  // a digit plays the board and takes the focus away
    Frames(3);
    EXPECT_EQ(Focused(), "(none)");
    EXPECT_TRUE(GetEngine().Keyboard().Holding());
    // With no button focused, Space goes to the board and drops the shape, where in the menu it
    // pressed the focused button. The settings staying shut shows that it pressed no toolbar
    // button as well.
    Press(Key::Space);
    Frames(3);
    EXPECT_FALSE(GetEngine().Keyboard().Holding()) << "Space dropped the shape";
    EXPECT_FALSE(IsShown(GetEngine(), "SettingsScreen"));

    // Tab while a shape is held puts it back; Enter then presses the focused toolbar button.
    Frames(90);
    Press(Key::One);
    Frames(3);
    ASSERT_TRUE(GetEngine().Keyboard().Holding());
    // The digit has left nothing focused, so at least one Tab is pressed here, and that is what
    // puts the shape back. The walk goes by name and so does not depend on where the button stands
    // in the toolbar.
    while (Focused() != "EnableSettingScreen") {
        Press(Key::Tab);
        ASSERT_NE(Focused(), "(none)");
    }
    EXPECT_FALSE(GetEngine().Keyboard().Holding());
    Press(Key::Enter);
    Frames(30);
    EXPECT_TRUE(IsShown(GetEngine(), "SettingsScreen"));
}

}  // namespace
