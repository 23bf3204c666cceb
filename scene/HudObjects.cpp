// The playing screen on the interface canvas: score and best, the milestone bars, the buttons along
// the bottom, the tutorial hint, the score popup and the gem purse.
#include <cmath>
#include <memory>
#include <string>

#include "Scripts/AdsManager.h"
#include "Scripts/Canvas.h"
#include "Scripts/Gems.h"
#include "Scripts/MilestoneProgressBar.h"
#include "Scripts/PixelBoard.h"
#include "Scripts/TabletScreen.h"
#include "scene/Builders.h"
#include "scene/Pictures.h"
#include "scene/SceneKit.h"

using namespace scenekit;

namespace builders {

namespace {
// The toolbar under the holders: a finger's height, between the holders' trays and the banner strip
// at the very bottom (-900 down), touching neither. Every button of it holds the box it had when it
// was 88 high at -848, so a tap that pressed one still does.
constexpr float kToolbarY = -836.0f;
constexpr float kToolbarH = kFingerSize;
}  // namespace

namespace {

// Hides the animated object when its clip ends (a hint that has faded out).
class HideOnExit : public AnimationStateBehaviour {
public:
    void OnStateExit(Animation& animation, const std::string&, int) override { animation.Object().SetActive(false); }
};

// A bar that fills from the last milestone to the next, with the two milestones at its ends.
SceneObject& MilestoneBar(const Ui& ui, SceneObject& canvasObj, PixelBoard& board, const std::string& name, Vector2 position,
                          bool active) {
    SceneObject& o = ui.Box(&canvasObj, name, position, {700, 28}, Color::Hex(0xE6DCCB), 14);
    auto& bar = o.AddComponent<MilestoneProgressBar>();
    bar.PixelBoard = &board.Object();
    bar.ProgressFillImage = ui.Box(&o, "ProgressBar", {0, 0}, {700, 28}, kGo, 14).GetComponent<UiImage>();
    bar.ProgressFillImage->fillAmount = 0.0f;
    bar.PrevMilestoneText = &ui.Text(&o, "PrevMilestoneText", {-390, 0}, "0", 30, kInk);
    bar.NextMilestoneText = &ui.Text(&o, "NextMilestoneText", {390, 0}, "25k", 30, kInk);
    o.SetActive(active);
    return o;
}

// The hint over the empty board: it pulses gently until the first clear, then fades out and goes away.
SceneObject& TutorialHint(const Ui& ui, SceneObject& canvasObj) {
    SceneObject& hint = ui.scene.CreateObject("PlayingTutorial", &canvasObj);
    hint.SetLocalPosition(Vector2{0, 220});  // over the empty board, clear of the holders
    // On a backing of its own, so that it reads over striped sand as well as over the empty board.
    ui.Box(&hint, "TutorialHintBacking", {0, 0}, {700, 84}, Color::Hex(0xFFF8EE, 0.88f), 42);
    ui.Layer(ui.order + 1).Text(&hint, "TutorialHint", {0, 0}, "Drag a shape onto the board", 44, kInk, true);
    auto& anim = hint.AddComponent<Animation>();
    auto pulse = std::make_shared<AnimationClip>(*Clip("DoubleArrow", 1.2f, ClipTime::Real, [](SceneObject& o, float t) {
        o.SetAlpha(0.75f + 0.25f * std::cos(t * 6.2831853f));
    }));
    pulse->loop = true;
    anim.AddTrigger("DoubleArrow", pulse);
    auto finish = std::make_shared<AnimationClip>(*Clip("Finish", 0.4f, ClipTime::Real, [](SceneObject& o, float t) { o.SetAlpha(1.0f - t); }));
    finish->stateBehaviours.push_back(std::make_shared<HideOnExit>());
    anim.AddTrigger("Finish", finish);
    hint.SetActive(false);
    return hint;
}

}  // namespace

void BuildHud(Scene& scene, SceneObject& canvasObj, PixelBoard& board, Canvas& canvas, AdsManager& ads) {
    const Ui ui{scene, kHudOrder};
    const auto& icons = pictures::GameIcons();

    SceneObject& scoreGroup = scene.CreateObject("GameScore", &canvasObj);
    scoreGroup.SetLocalPosition(Vector2{-250, 840});
    board.scoreString = &ui.Text(&scoreGroup, "scoreString", {0, 0}, "0", 72, kInk, true);
    ui.Text(&scoreGroup, "GameScoreCaption", {0, 62}, "SCORE", 26, kInkSoft, true);
    canvas.GameScore = &scoreGroup;

    SceneObject& highGroup = scene.CreateObject("GameHighscoreHolder", &canvasObj);
    highGroup.SetLocalPosition(Vector2{250, 840});
    board.highscoreString = &ui.Text(&highGroup, "highscoreString", {0, 0}, "0", 44, kInk);
    ui.Text(&highGroup, "GameHighscoreCaption", {0, 58}, "BEST", 26, kInkSoft, true);
    ui.Icon(&highGroup, "GameHighscoreStar", {-62, 58}, 30, icons.star, kGold);
    canvas.GameHighscoreHolder = &highGroup;

    // The board picks one of the two for the screen's shape when it is created and shows it as
    // play starts; under the menu both wait hidden.
    board.Normal_MilestoneProgressBar = &MilestoneBar(ui, canvasObj, board, "Normal_MilestoneProgressBar", {0, 760}, false);
    // The tablet's bar keeps to the row above the board as the phone's does: lower, it would cover
    // the board's top rows, where the game is lost.
    board.IPAD_MilestoneProgressBar = &MilestoneBar(ui, canvasObj, board, "IPAD_MilestoneProgressBar", {0, 756}, false);
    canvas.MilestoneBar = board.Normal_MilestoneProgressBar;

    SceneObject& help = ui.Box(&canvasObj, "HelpBtn", {-440, kToolbarY}, {kToolbarH, kToolbarH}, kPanel, kToolbarH / 2);
    ui.Icon(&help, "HelpBtnIcon", {0, 0}, 80, icons.help, kPaper);
    SceneObject& settings = ui.Box(&canvasObj, "SettingsBtn", {440, kToolbarY}, {kToolbarH, kToolbarH}, kPanel, kToolbarH / 2);
    ui.Icon(&settings, "SettingsBtnIcon", {0, 0}, 78, icons.settings, kPaper);
    // A 3:4 screen moves the bomb and gem buttons down by 60 when the board starts: built that much
    // higher there, they end on the toolbar's row, clear of the banner strip below it.
    const float lowered = IsThreeByFour(scene.GetScreen()) ? 60.0f : 0.0f;
    SceneObject& buyBomb = ui.Box(&canvasObj, "BuyBombBtn", {-200, kToolbarY + lowered}, {200, kToolbarH}, kPanel, 30);
    // The dark bomb on a light disc: dark on the dark button it could hardly be seen.
    ui.Box(&buyBomb, "BuyBombBtnDisc", {-48, 0}, {72, 72}, kPaper, 36);
    ui.Layer(ui.order + 1).Icon(&buyBomb, "BuyBombBtnIcon", {-48, 3}, 60, icons.bomb);
    ui.Icon(&buyBomb, "BuyBombBtnIcon", {22, 0}, 34, icons.gem);
    ui.Text(&buyBomb, "BuyBombCost", {64, 0}, "80", 38, kPaper, true);
    // The group stays where the layout puts it; the button inside shows while a rewarded ad is held.
    SceneObject& gemAward = ui.Box(&canvasObj, "GemAwardBtnHolder", {200, kToolbarY + lowered}, {200, kToolbarH}, kClear, 30);
    SceneObject& gemButton = ui.Box(&gemAward, "GemAwardButton", {0, 0}, {200, kToolbarH}, kPanel, 30);
    ui.Icon(&gemButton, "GemAwardBtnHolderIcon", {-52, 0}, 64, icons.video, kPaper);
    ui.Text(&gemButton, "GemAwardAmount", {28, 0}, "+50", 38, kPaper, true);
    ui.Icon(&gemButton, "GemAwardGem", {76, 0}, 30, icons.gem);
    BindButton(gemButton, "GemRewardButton", [&canvas] { canvas.GemRewardButton(); });
    gemButton.SetActive(false);
    ads.GemAwardButton = &gemButton;
    board.HelpBtn = canvas.HelpBtn = &help;
    board.SettingsBtn = canvas.SettingsBtn = &settings;
    board.BuyBombBtn = canvas.BuyBombButton = &buyBomb;
    BindButton(buyBomb, "BuyBomb", [&canvas] { canvas.BuyBomb(); });
    board.GemAwardBtnHolder = canvas.GemAwardBtnHolder = &gemAward;
    BindButton(help, "HelpButton", [&canvas] { canvas.HelpButton(); });
    BindButton(settings, "EnableSettingScreen", [&canvas] { canvas.EnableSettingScreen(); });
    // Play's buttons wait hidden under the menu; the board's start shows them.
    for (SceneObject* b : {&help, &settings, &buyBomb, &gemAward}) b->SetActive(false);

    board.PlayingTutorial = &TutorialHint(ui, canvasObj);

    // The score popup: unseen between popups, "Start" fades it in and out again where the sand
    // was cleared. Points and combo in the ink of the board, praise in gold.
    SceneObject& popup = scene.CreateObject("ScoreIncHolder", &canvasObj);
    popup.SetLocalPosition(Vector2{0, -420});
    canvas.scoreIncrement = &ui.Text(&popup, "scoreIncrement", {0, 0}, "", 64, kInk, true);
    canvas.comboCountTxt = &ui.Text(&popup, "comboCountTxt", {0, -70}, "", 44, kInk);
    canvas.ComboPraiseTxt = &ui.Text(&popup, "ComboPraiseTxt", {0, 70}, "", 52, Color::Hex(0xE0A100), true);
    popup.AddComponent<Animation>().AddTrigger("Start", Clip("Start", 1.0f, ClipTime::Game, [](SceneObject& o, float t) {
        o.SetAlpha(t < 0.15f ? t / 0.15f : t > 0.7f ? (1.0f - t) / 0.3f : 1.0f);
    }));
    popup.SetAlpha(0.0f);
    canvas.ScoreIncHolder = &popup;

    // A save that failed is told to the player once, on a small card over play.
    SceneObject& saveNotice = ui.Box(&canvasObj, "SaveErrorNotice", {0, 640}, {900, 100}, Color::Hex(0xB23A48), 24);
    ui.Text(&saveNotice, "SaveErrorNoticeText", {0, 0}, "Your game could not be saved", 40, kPaper, true);
    saveNotice.SetActive(false);
    board.SaveErrorNotice = &saveNotice;
}

void BuildGemPurse(Scene& scene, SceneObject& canvasObj, Canvas& canvas, AdsManager& ads) {
    const Ui ui{scene, kHudOrder};
    const auto& icons = pictures::GameIcons();
    SceneObject& purse = ui.Box(&canvasObj, "GemHolder", {0, kToolbarY}, {170, 78}, Color::Hex(0xFFFFFF, 0.7f), 39);
    ui.Icon(&purse, "GemHolderIcon", {-48, 0}, 52, icons.gem);
    auto& gems = purse.AddComponent<Gems>();
    gems.gemsCountUI = &ui.Text(&purse, "GemCountTxt", {18, 0}, "0", 40, kInk, true);
    gems.soundsObject = canvas.soundsObject;
    // A gain: "+ n" rises out of the purse and fades while the count waits its 2 seconds.
    const Ui over = ui.Layer(kHudOrder + 1);
    SceneObject& receive = scene.CreateObject("GemsRecieveAnim", &purse);
    gems.GemsRecieveAnimCount = &over.Text(&receive, "GemsRecieveAnimCount", {0, 0}, "", 44, kGo, true);
    receive.AddComponent<Animation>().AddTrigger("Start", Clip("Start", 1.6f, ClipTime::Game, [](SceneObject& o, float t) {
        o.SetLocalPosition(Vector2{0.0f, 70.0f + 90.0f * t});
        o.SetAlpha(t < 0.15f ? t / 0.15f : t > 0.6f ? (1.0f - t) / 0.4f : 1.0f);
    }));
    receive.SetAlpha(0.0f);
    gems.GemsRecieveAnim = &receive;
    // A spend: the purse's gem flashes coral and shrinks back as the count runs down.
    SceneObject& deduct = over.Icon(&purse, "GemsDeductAnim", {-48, 0}, 52, icons.gem, kCoral);
    deduct.AddComponent<Animation>().AddTrigger("Start", Clip("Start", 0.5f, ClipTime::Game, [](SceneObject& o, float t) {
        const float s = 1.0f + 0.35f * (1.0f - t);
        o.SetLocalScale({s, s});
        o.SetAlpha(1.0f - t);
    }));
    deduct.SetAlpha(0.0f);
    gems.GemsDeductAnim = &deduct;
    // Too few gems for what was asked: the purse shakes and says so for a moment.
    SceneObject& shortOf = scene.CreateObject("GemsShortAnim", &purse);
    SceneObject& message = over.Box(&shortOf, "GemsShortMessage", {0, 110}, {380, 76}, kInk, 38);
    over.Layer(kHudOrder + 2).Text(&message, "GemsShortText", {0, 0}, "Not enough gems", 36, kPaper, true);
    message.SetAlpha(0.0f);
    const Vector3 rest = purse.LocalPosition();
    shortOf.AddComponent<Animation>().AddTrigger("Start", Clip("Start", 1.4f, ClipTime::Real, [&purse, &message, rest](SceneObject&, float t) {
        const float shake = t < 0.35f ? 14.0f * std::sin(t / 0.35f * 6.0f * 3.14159265f) * (1.0f - t / 0.35f) : 0.0f;
        purse.SetLocalPosition(Vector3{rest.x + shake, rest.y, rest.z});
        message.SetAlpha(t < 0.1f ? t / 0.1f : t > 0.75f ? (1.0f - t) / 0.25f : 1.0f);
    }));
    gems.GemsShortAnim = &shortOf;
    canvas.GemHolder = &purse;
    ads.GemHolder = &purse;
}

}  // namespace builders
