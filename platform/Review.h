// The in-app review service: ask for a review flow ticket, then launch the store's dialog with it.
//
// Contract: main thread only. Both operations finish later (wait on them in a routine, which
// resumes on the main thread); read Error (and Ticket) only once IsDone. A ticket comes only with
// a request that ends in NoError and serves one launch. A launch ends when the store's dialog is
// gone or was not shown; it never tells whether the player wrote a review.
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
