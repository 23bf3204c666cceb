// The in-app review flow on a machine with no store: both steps finish at once, with an error that
// can be set, and each launch is recorded. A launch needs a ticket from a successful request, each
// used once, as the store's flow does.
#pragma once

#include <memory>
#include <set>
#include <vector>

#include "platform/Review.h"

class Logger;

class LocalReviewService final : public ReviewService {
public:
    struct Launch {
        ReviewTicket ticket;
        ReviewError error = ReviewError::NoError;
    };

    explicit LocalReviewService(Logger& log);  // `log` must outlive this object

    void SetRequestError(ReviewError error) { requestError_ = error; }
    void SetLaunchError(ReviewError error) { launchError_ = error; }

    std::shared_ptr<const ReviewRequest> RequestReviewFlow() override;
    std::shared_ptr<const ReviewLaunch> LaunchReviewFlow(ReviewTicket ticket) override;

    int RequestCount() const { return requests_; }
    const std::vector<Launch>& Launches() const { return launches_; }

private:
    Logger& log_;
    ReviewError requestError_ = ReviewError::NoError;
    ReviewError launchError_ = ReviewError::NoError;
    int requests_ = 0;
    int lastTicket_ = 0;
    std::set<int> openTickets_;
    std::vector<Launch> launches_;
};
