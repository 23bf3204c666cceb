// The milestone bar: its compact labels and the fill easing towards the score.
#include <gtest/gtest.h>

#include "Scripts/MilestoneProgressBar.h"
#include "Scripts/PixelBoardAccess.h"
#include "tests/TestSupport.h"

namespace {

// The labels are checked as a pure function and the fill on a running scene, where the bar reads
// the board's score each frame and eases towards its share of the span between two milestones.
// Thousands are cut and millions rounded to two decimals: 999999 gives 999k, 12345678 gives
// 12.35M.
TEST(MilestoneBar, CompactLabels) {
    const std::pair<int, const char*> cases[] = {{0, "0k"}, {25000, "25k"}, {75000, "75k"}, {150000, "150k"}, {999999, "999k"},
                                                 {1000000, "1M"}, {1050000, "1.05M"}, {1100000, "1.1M"}, {12345678, "12.35M"}};
    for (const auto& [value, text] : cases) EXPECT_EQ(MilestoneProgressBar::Compact(value), text) << value;
}

TEST(MilestoneBar, EasesTowardsTheScoreAndStaysFullPastTheNextMilestone) {
    TempDir dir;
    auto session = StartSession(dir.Path());
    session->RunFrames(1);
    Scene& scene = session->GetEngine();
    auto* board = FindComponent<PixelBoard>(scene, "PixelBoard");
    auto* bar = board->MilestoneProgressBar->GetComponent<MilestoneProgressBar>();
    ASSERT_NE(bar, nullptr);
    // The bar shows a zero milestone as "0", not as Compact's "0k".
    EXPECT_EQ(bar->PrevMilestoneText->text, "0");
    EXPECT_EQ(bar->NextMilestoneText->text, "25k");
    EXPECT_FLOAT_EQ(bar->ProgressFillImage->fillAmount, 0.0f);

    // The board's own milestone checks stay out of the way: this is the bar alone.
    PixelBoardAccess::nextScoreTarget(*board) = 1 << 30;
    PixelBoardAccess::fourthColorUnlock(*board) = true;
    // Halfway from 0 to 25,000, so the fill settles at 0.5 and must still be short of it after
    // three frames.
    PixelBoardAccess::score(*board) = 12500;
    session->RunFrames(3);
    const float early = bar->ProgressFillImage->fillAmount;
    EXPECT_GT(early, 0.0f);
    EXPECT_LT(early, 0.5f);
    session->RunFrames(60);
    EXPECT_NEAR(bar->ProgressFillImage->fillAmount, 0.5f, 1e-3);

    // Far past 25,000, so the share is held at 1.
    PixelBoardAccess::score(*board) = 90000;
    session->RunFrames(60);
    EXPECT_FLOAT_EQ(bar->ProgressFillImage->fillAmount, 1.0f);
    bar->SetMilestones(75000, 100000);
    EXPECT_EQ(bar->PrevMilestoneText->text, "75k");
    session->RunFrames(60);
    // (90000 - 75000) / (100000 - 75000) = 0.6, so new milestones also let the fill shrink.
    EXPECT_NEAR(bar->ProgressFillImage->fillAmount, 0.6f, 1e-3);
}

}  // namespace
