/*
 * Imitates a two-step review flow: a request hands out a ticket and a launch spends it. Both
 * return an Operation that is not done yet; it waits in `due_` for Update, or in `placeholder_`
 * until DismissPlaceholder.
 */
#include "services/LocalReviewService.h"

#include <string>
#include <utility>

#include "platform/Scene.h"

class LocalReviewService::Operation final : public ReviewRequest, public ReviewLaunch {
public:
    Operation(ReviewError error, ReviewTicket ticket) : error_(error), ticket_(ticket) {}
    bool IsDone() const override { return done_; }
    ReviewError Error() const override { return error_; }
    ReviewTicket Ticket() const override { return ticket_; }
    void Finish() { done_ = true; }

private:
    ReviewError error_;
    ReviewTicket ticket_;
    bool done_ = false;
};

LocalReviewService::LocalReviewService(Logger& log) : log_(log) {}

std::shared_ptr<const ReviewRequest> LocalReviewService::RequestReviewFlow() {
    ++requests_;
    ReviewTicket ticket;
    // Ids start at 1, and the log line below takes a positive id as the sign of success.
    if (requestError_ == ReviewError::NoError) {
        ticket.id = ++lastTicket_;
        openTickets_.insert(ticket.id);
    }
    log_.Info("Review: flow requested" +
              (ticket.id > 0 ? " (ticket " + std::to_string(ticket.id) + ")" : std::string(" (failed)")));
    auto op = std::make_shared<Operation>(requestError_, ticket);
    due_.push_back(op);
    return op;
}

std::shared_ptr<const ReviewLaunch> LocalReviewService::LaunchReviewFlow(ReviewTicket ticket) {
    // The ticket is spent even if the launch then fails with the error that was set; a second
    // launch with it gets InvalidRequest.
    const bool known = openTickets_.erase(ticket.id) > 0;
    const ReviewError error = known ? launchError_ : ReviewError::InvalidRequest;
    launches_.push_back({ticket, error});
    log_.Info("Review: flow launched with ticket " + std::to_string(ticket.id) +
              (error == ReviewError::NoError ? std::string() : std::string(" (failed)")));
    // One placeholder is up at a time: a good launch made meanwhile goes to `due_` and finishes at
    // the next Update.
    auto op = std::make_shared<Operation>(error, ticket);
    // The store decides whether its dialog shows; here it does whenever the launch is good.
    if (interactive_ && error == ReviewError::NoError && !placeholder_) placeholder_ = op;
    else due_.push_back(op);
    return op;
}

void LocalReviewService::Update() {
    for (auto& op : std::exchange(due_, {})) op->Finish();
}

void LocalReviewService::DismissPlaceholder() {
    if (!placeholder_) return;
    log_.Info("Review: the store's dialog was closed");
    // The member is cleared first, so PlaceholderShown is already false when the launch becomes
    // done.
    std::exchange(placeholder_, nullptr)->Finish();
}
