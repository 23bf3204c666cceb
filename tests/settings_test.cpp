// The settings screen: the four switches with their off icons, the listener volume and the click,
// the vibration, the look and the camera shake they govern, restart with the saved game thrown away, and home with a save.
#include <string>

#include "Scripts/CameraShake.h"
#include "Scripts/Canvas.h"
#include "Scripts/Settings.h"
#include "app/SessionInput.h"
#include "backends/headless/HeadlessPlatform.h"
#include "engine/AudioSource.h"
#include "platform/DataFolder.h"
#include "platform/Preferences.h"
#include "services/LoggedVibration.h"
#include "engine/Overlays.h"
#include "tests/sand_fixture.h"

namespace {

struct SettingsScreen : SandBoard {
    Settings* settings = nullptr;
    SceneObject* soundOff = nullptr;
    SceneObject* vibrationOff = nullptr;

    // The settings screen opened from play; its behaviour starts at the first opening, reading the
    // switches as they are stored then.
    void OpenSettings() {
        Canvas& canvas = *board->InGameCanvas.Object()->GetComponent<Canvas>();
        ASSERT_NE(canvas.SettingsScreen, nullptr);
        settings = canvas.SettingsScreen->GetComponent<Settings>();
        ASSERT_NE(settings, nullptr);
        soundOff = settings->SoundOffIcon;
        vibrationOff = settings->VibrationOffIcon;
        ASSERT_NE(soundOff, nullptr);
        ASSERT_NE(vibrationOff, nullptr);
        ASSERT_TRUE(soundOff->ActiveSelf() && vibrationOff->ActiveSelf()) << "both built showing";
        canvas.EnableSettingScreen();
        Frames(1);
    }
    PreferenceStore& Prefs() { return GetScene().Prefs(); }
    void SetSwitch(const char* key, int value) {  // -1: not stored
        if (value >= 0) {
            Prefs().SetInt(key, value);
        } else {
            Prefs().DeleteKey(key);
        }
    }
    int Pops() { return static_cast<LoggedVibration*>(GetScene().GetServices().vibration)->PopCount(); }
    std::vector<RecordingAudio::Cue> Clicks() {
        std::vector<RecordingAudio::Cue> out;
        for (const auto& cue : session->Recorded()->Cues())
            if (cue.object == "ButtonClickSound") out.push_back(cue);
        return out;
    }
    int LogCount(const std::string& text) {
        int n = 0;
        for (const auto& e : GetScene().Log().Entries()) n += e.text == text;
        return n;
    }
};

TEST_F(SettingsScreen, AnOffIconIsHiddenAtStartOnlyWhileItsSwitchIsStoredOn) {
    struct Case {
        int sound, vibration;  // stored values, -1 for a key not stored
        bool soundIcon, vibrationIcon;
    };
    const Case cases[] = {{1, 1, false, false}, {0, 0, true, true}, {1, 0, false, true}, {0, 1, true, false}, {-1, -1, true, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.sound) + "/" + std::to_string(c.vibration));
        Fresh();
        SetSwitch("SoundToggle", c.sound);
        SetSwitch("VibrationToggle", c.vibration);
        OpenSettings();
        EXPECT_EQ(soundOff->ActiveSelf(), c.soundIcon);
        EXPECT_EQ(vibrationOff->ActiveSelf(), c.vibrationIcon);
    }
}

TEST_F(SettingsScreen, TheSoundSwitchSetsTheVolumeAndIsHeardOnlyWhenSwitchedOn) {
    OpenSettings();
    ASSERT_EQ(Prefs().GetInt("SoundToggle"), 1);
    ASSERT_EQ(GetScene().Audio().ListenerVolume(), 1.0f);
    struct Step {
        int stored;
        bool icon;
        float volume;
    };
    for (const Step s : {Step{0, true, 0.0f}, Step{1, false, 1.0f}, Step{0, true, 0.0f}}) {
        const std::size_t clicksBefore = Clicks().size();
        settings->ToggleSound();
        EXPECT_EQ(Prefs().GetInt("SoundToggle"), s.stored);
        EXPECT_EQ(soundOff->ActiveSelf(), s.icon);
        EXPECT_EQ(GetScene().Audio().ListenerVolume(), s.volume);
        // The click plays either way, under the volume just set: silent when the sound went off.
        ASSERT_EQ(Clicks().size(), clicksBefore + 1);
        EXPECT_EQ(Clicks().back().listenerVolume, s.volume);
    }
    // A switch not stored reads as off, so pressing it turns the sound on.
    Prefs().DeleteKey("SoundToggle");
    settings->ToggleSound();
    EXPECT_EQ(Prefs().GetInt("SoundToggle"), 1);
    EXPECT_EQ(GetScene().Audio().ListenerVolume(), 1.0f);

    // The next scene load starts at the stored volume.
    settings->ToggleSound();
    session->GetEngine().Reload();
    Frames(2);
    EXPECT_EQ(GetScene().Audio().ListenerVolume(), 0.0f);
}

TEST_F(SettingsScreen, TheVibrationSwitchGovernsTheNextClear) {
    OpenSettings();
    ASSERT_EQ(Prefs().GetInt("VibrationToggle"), 1);
    struct Step {
        int stored;
        bool icon;
        int pops;
    };
    for (const Step s : {Step{0, true, 0}, Step{1, false, 1}}) {
        const std::size_t clicksBefore = Clicks().size();
        settings->ToggleVibration();
        EXPECT_EQ(Prefs().GetInt("VibrationToggle"), s.stored);
        EXPECT_EQ(vibrationOff->ActiveSelf(), s.icon);
        EXPECT_EQ(Clicks().size(), clicksBefore + 1);
        const int before = Pops();
        Row(0, 2);
        StartCheck();
        ASSERT_TRUE(RowIs(0, CellState::Empty)) << "the band was cleared";
        EXPECT_EQ(Pops() - before, s.pops);
        Frames(60);  // the clear's pause and settling
    }
}

TEST_F(SettingsScreen, TheColourBlindSwitchChangesTheLookAtOnceAndForTheNextScene) {
    ASSERT_FALSE(Prefs().HasKey("ColorBlindToggle")) << "off until the player first turns it on";
    OpenSettings();
    SceneObject* icon = settings->ColorBlindOffIcon;
    ASSERT_NE(icon, nullptr);
    EXPECT_TRUE(icon->ActiveSelf());
    EXPECT_FALSE(GetScene().ColorBlindLook());
    for (const int stored : {1, 0, 1}) {
        const std::size_t clicksBefore = Clicks().size();
        settings->ToggleColorBlind();
        EXPECT_EQ(Prefs().GetInt("ColorBlindToggle"), stored);
        EXPECT_EQ(icon->ActiveSelf(), stored == 0);
        EXPECT_EQ(GetScene().ColorBlindLook(), stored == 1);
        EXPECT_EQ(Clicks().size(), clicksBefore + 1);
    }
    // A new scene is drawn as the switch was left, from its menu on, whatever the last scene drew.
    for (const int stored : {1, 0}) {
        Prefs().SetInt("ColorBlindToggle", stored);
        GetScene().SetColorBlindLook(stored == 0);
        session->GetEngine().Reload();
        Frames(2);
        EXPECT_EQ(GetScene().ColorBlindLook(), stored == 1);
        board = FindComponent<PixelBoard>(GetScene(), "PixelBoard");
        ASSERT_NE(board, nullptr);
        for (SceneObject* o = &board->Object(); o; o = o->Parent()) o->SetActive(true);
        Frames(1);
        OpenSettings();
        EXPECT_EQ(settings->ColorBlindOffIcon->ActiveSelf(), stored == 0);
    }
}

TEST_F(SettingsScreen, TheReduceMotionSwitchStopsTheNextShakeAndIsReadAtStart) {
    ASSERT_FALSE(Prefs().HasKey("ReduceMotionToggle")) << "off until the player first turns it on";
    OpenSettings();
    SceneObject* icon = settings->ReduceMotionOffIcon;
    ASSERT_NE(icon, nullptr);
    EXPECT_TRUE(icon->ActiveSelf());
    auto* shake = GetScene().MainCamera()->Object().GetComponent<CameraShake>();
    ASSERT_NE(shake, nullptr);
    for (const int stored : {1, 0}) {
        const std::size_t clicksBefore = Clicks().size();
        settings->ToggleReduceMotion();
        EXPECT_EQ(Prefs().GetInt("ReduceMotionToggle"), stored);
        EXPECT_EQ(icon->ActiveSelf(), stored == 0);
        EXPECT_EQ(Clicks().size(), clicksBefore + 1);
        shake->TriggerShake();
        EXPECT_EQ(shake->Shaking(), stored == 0);
        Frames(30);  // past the half second of a shake
        EXPECT_FALSE(shake->Shaking());
    }
    Fresh();
    SetSwitch("ReduceMotionToggle", 1);
    OpenSettings();
    EXPECT_FALSE(settings->ReduceMotionOffIcon->ActiveSelf()) << "stored on: the switch shows on";
}

TEST_F(SettingsScreen, RestartThrowsTheSavedGameAwayAndStartsANewOne) {
    const std::string path = GetScene().Files().Path() + "/gamedata.json";
    struct Case {
        const char* what;
        bool saved;
        const char* logged;
    };
    const Case cases[] = {{"no saved game", false, "File not found: "}, {"a saved game", true, "File deleted: "}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Fresh();
        Prefs().SetInt("TutorialSeen", 1);  // a player who has closed the opening tutorial once
        Row(0, 1, 0, 40);
        if (c.saved) board->SaveData();
        ASSERT_EQ(GetScene().Files().Exists(path), c.saved);
        OpenSettings();
        const int builds = session->SceneLoads();
        // Restart asks first; Cancel changes nothing.
        settings->RestartButton();
        EXPECT_TRUE(IsShown(GetScene(), "RestartConfirmScreen"));
        EXPECT_EQ(GetScene().Overlays().Top(), GetScene().Find("RestartConfirmScreen"));
        EXPECT_EQ(GetScene().Files().Exists(path), c.saved) << "nothing thrown away yet";
        EXPECT_NE(Prefs().GetInt("RestartFlag"), 1);
        settings->RestartCancelButton();
        EXPECT_FALSE(IsShown(GetScene(), "RestartConfirmScreen"));
        EXPECT_EQ(GetScene().Files().Exists(path), c.saved);
        Frames(2);
        EXPECT_EQ(session->SceneLoads(), builds);
        settings->RestartButton();
        const std::size_t clicks = Clicks().size();
        settings->RestartConfirmButton();
        EXPECT_EQ(LogCount(c.logged + path), 1);
        EXPECT_FALSE(GetScene().Files().Exists(path));
        EXPECT_EQ(Prefs().GetInt("RestartFlag"), 1);
        EXPECT_EQ(Clicks().size(), clicks) << "no click";
        Frames(2);
        EXPECT_EQ(session->SceneLoads(), builds + 1);
        board = FindComponent<PixelBoard>(GetScene(), "PixelBoard");
        ASSERT_NE(board, nullptr);
        EXPECT_TRUE(board->Object().ActiveInHierarchy()) << "straight into play";
        EXPECT_EQ(OccupiedCount(), 0) << "a new game";
    }
}

TEST_F(SettingsScreen, HomeSavesBeforeTheReloadAndTheGameComesBack) {
    const std::string path = GetScene().Files().Path() + "/gamedata.json";
    Row(0, 1, 0, 40);
    Row(1, 2, 0, 20);
    ASSERT_FALSE(GetScene().Files().Exists(path));
    OpenSettings();
    const int builds = session->SceneLoads();
    settings->HomeButton();
    ASSERT_TRUE(GetScene().Files().Exists(path)) << "written before the reload";
    EXPECT_EQ(LogCount("Data saved to " + path), 1);
    Frames(2);
    EXPECT_EQ(session->SceneLoads(), builds + 1);
    board = FindComponent<PixelBoard>(GetScene(), "PixelBoard");
    ASSERT_NE(board, nullptr);
    // Wherever the reload starts, the next Play shows the board with the game restored.
    for (SceneObject* o = &board->Object(); o; o = o->Parent()) o->SetActive(true);
    Frames(2);
    EXPECT_EQ(OccupiedCount(), 41 + 21);
}

}  // namespace

// The HUD's settings button opens the screen and its close button shuts it, by the same press
// route a tap takes. (A first game hides the button for its tutorial; here it is shown as in play.)
TEST_F(SettingsScreen, TheSettingsButtonOpensTheScreenAndTheCloseButtonShutsIt) {
    Canvas& canvas = *board->InGameCanvas.Object()->GetComponent<Canvas>();
    for (SceneObject* o = canvas.SettingsBtn; o; o = o->Parent()) o->SetActive(true);
    std::string why;
    ASSERT_TRUE(PressButton(*session, "EnableSettingScreen", &why)) << why;
    EXPECT_TRUE(canvas.SettingsScreen->ActiveInHierarchy());
    EXPECT_FALSE(canvas.SettingsBtn->ActiveInHierarchy());
    ASSERT_TRUE(PressButton(*session, "CloseSettingsScreen", &why)) << why;
    EXPECT_FALSE(canvas.SettingsScreen->ActiveInHierarchy());
    EXPECT_TRUE(canvas.SettingsBtn->ActiveInHierarchy());
}
