// The in-app review service: ask for a review flow ticket, then launch the store's dialog with it.
#pragma once

#include <memory>
#include <string>

#include "Routine.h"

enum class ReviewError { NoError, PlayStoreNotFound, ErrorRequestingFlow, ErrorLaunchingFlow, InvalidRequest };

struct ReviewTicket {
    int id = 0;
};

class ReviewRequest : public AsyncOperation {
public:
    virtual ReviewError Error() const = 0;
    virtual ReviewTicket Ticket() const = 0;
};

class ReviewLaunch : public AsyncOperation {
public:
    virtual ReviewError Error() const = 0;
};

class ReviewService {
public:
    virtual ~ReviewService() = default;
    virtual std::shared_ptr<const ReviewRequest> RequestReviewFlow() = 0;
    virtual std::shared_ptr<const ReviewLaunch> LaunchReviewFlow(ReviewTicket ticket) = 0;
};
