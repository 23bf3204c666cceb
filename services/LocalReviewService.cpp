#include "services/LocalReviewService.h"

#include <string>

#include "platform/Scene.h"

namespace {

class FinishedRequest final : public ReviewRequest {
public:
    FinishedRequest(ReviewError error, ReviewTicket ticket) : error_(error), ticket_(ticket) {}
    bool IsDone() const override { return true; }
    ReviewError Error() const override { return error_; }
    ReviewTicket Ticket() const override { return ticket_; }

private:
    ReviewError error_;
    ReviewTicket ticket_;
};

class FinishedLaunch final : public ReviewLaunch {
public:
    explicit FinishedLaunch(ReviewError error) : error_(error) {}
    bool IsDone() const override { return true; }
    ReviewError Error() const override { return error_; }

private:
    ReviewError error_;
};

}  // namespace

LocalReviewService::LocalReviewService(Logger& log) : log_(log) {}

std::shared_ptr<const ReviewRequest> LocalReviewService::RequestReviewFlow() {
    ++requests_;
    ReviewTicket ticket;
    if (requestError_ == ReviewError::NoError) {
        ticket.id = ++lastTicket_;
        openTickets_.insert(ticket.id);
    }
    log_.Info("Review: flow requested" +
              (ticket.id > 0 ? " (ticket " + std::to_string(ticket.id) + ")" : std::string(" (failed)")));
    return std::make_shared<FinishedRequest>(requestError_, ticket);
}

std::shared_ptr<const ReviewLaunch> LocalReviewService::LaunchReviewFlow(ReviewTicket ticket) {
    const bool known = openTickets_.erase(ticket.id) > 0;
    const ReviewError error = known ? launchError_ : ReviewError::InvalidRequest;
    launches_.push_back({ticket, error});
    log_.Info("Review: flow launched with ticket " + std::to_string(ticket.id) +
              (error == ReviewError::NoError ? std::string() : std::string(" (failed)")));
    return std::make_shared<FinishedLaunch>(error);
}
