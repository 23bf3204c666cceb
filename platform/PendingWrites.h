// Work that the stores finish after the frame that asked for it: the native build makes its files
// and preferences durable (the flushes to the disk, the renames into place) on a thread of its own,
// so that no frame waits on the disk. What that work met going wrong reaches the game's log on the
// main thread at the next pump (a frame's input phase), never from the other thread.
#pragma once

#include "platform/FrameEvents.h"

class PendingWrites : public FrameEventSource {
public:
    // Returns once everything handed over so far is finished, with its failures already reported.
    // The app calls it as it goes away (pause, quit) and before the session's log is closed.
    virtual void Finish() = 0;
};
