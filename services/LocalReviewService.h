// The in-app review flow on a machine with no store. Both steps finish at a later Update (once a
// frame), with an error that can be set, and each launch is recorded. A launch needs a ticket from
// a successful request, each used once, as the store's flow does. In the window (interactive) a
// launch shows a small store-review placeholder and finishes when the player dismisses it.
#pragma once

#include <memory>
#include <set>
#include <vector>

#include "platform/FrameEvents.h"
#include "platform/Review.h"

class Logger;

class LocalReviewService final : public ReviewService, public FrameEventSource {
public:
    struct Launch {
        ReviewTicket ticket;
        ReviewError error = ReviewError::NoError;
    };

    explicit LocalReviewService(Logger& log);  // `log` must outlive this object

    // The errors of the requests and launches asked for from now on.
    void SetRequestError(ReviewError error) { requestError_ = error; }
    void SetLaunchError(ReviewError error) { launchError_ = error; }
    void SetInteractive(bool interactive) { interactive_ = interactive; }

    std::shared_ptr<const ReviewRequest> RequestReviewFlow() override;
    std::shared_ptr<const ReviewLaunch> LaunchReviewFlow(ReviewTicket ticket) override;
    // Finishes the operations asked for before this call (except a placeholder on screen).
    void Update();
    void PumpEvents() override { Update(); }

    // Interactive: whether the store-review placeholder is up, and the player's dismissal of it.
    bool PlaceholderShown() const { return placeholder_ != nullptr; }
    void DismissPlaceholder();

    int RequestCount() const { return requests_; }
    const std::vector<Launch>& Launches() const { return launches_; }

private:
    class Operation;

    Logger& log_;
    ReviewError requestError_ = ReviewError::NoError;
    ReviewError launchError_ = ReviewError::NoError;
    bool interactive_ = false;
    int requests_ = 0;
    int lastTicket_ = 0;
    std::set<int> openTickets_;
    std::vector<Launch> launches_;
    std::vector<std::shared_ptr<Operation>> due_;
    std::shared_ptr<Operation> placeholder_;
};
