/*
 * Shows the score's place between two milestones: SetMilestones stores and labels the ends, and
 * each fixed step eases the fill towards the score's share of that span.
 */
#include "Scripts/MilestoneProgressBar.h"

#include <algorithm>
#include <cmath>

#include "Scripts/NumberFormat.h"
#include "Scripts/PixelBoard.h"

std::string MilestoneProgressBar::Compact(int value) {
    if (value >= 1000000) return FormatUpToDecimals(static_cast<double>(value) / 1000000.0, 2) + "M";
    // Integer division drops the remainder, so 75999 reads "75k" and anything under 1000 reads
    // "0k"; SetMilestones therefore writes a zero left end itself.
    return FormatPlain(value / 1000) + "k";
}

void MilestoneProgressBar::SetMilestones(int prevMilestone, int nextMilestone) {
    NextMilestone = nextMilestone;
    PrevMilestone = prevMilestone;
    if (Required(NextMilestoneText, "NextMilestoneText")) NextMilestoneText->text = Compact(NextMilestone);
    if (Required(PrevMilestoneText, "PrevMilestoneText")) PrevMilestoneText->text = PrevMilestone == 0 ? "0" : Compact(PrevMilestone);
}

void MilestoneProgressBar::UpdateProgressBar() {
    auto* board = Required(PixelBoard, "PixelBoard");
    if (!board || !ProgressFillImage) return;
    const int span = NextMilestone - PrevMilestone;
    // Before the first SetMilestones (or with equal ends) there is no span to divide.
    const float target = span > 0 ? static_cast<float>(board->GetCurrentScore() - PrevMilestone) / static_cast<float>(span) : 0.0f;
    // Capped at 1 so that a long step lands on the target instead of overshooting. At speed 8, a
    // 0.02 s step gives 0.16: a fill of 0 heading for 0.5 moves to 0.08.
    const float f = std::clamp(fillSpeed * Time().DeltaTime(), 0.0f, 1.0f);
    const float fill = ProgressFillImage->fillAmount;
    ProgressFillImage->fillAmount = std::clamp(fill + (target - fill) * f, 0.0f, 1.0f);
}

std::vector<SceneReference> MilestoneProgressBar::SceneReferences() const {
    return {Ref("PrevMilestoneText", PrevMilestoneText), Ref("NextMilestoneText", NextMilestoneText),
            Ref("ProgressFillImage", ProgressFillImage), Ref("PixelBoard", PixelBoard)};
}
