// A service whose events reach the game on the main thread at the start of a frame.
//
// The engine calls PumpEvents in its input phase, after the frame's touch list is built and before
// any button is pressed or any behaviour runs, once per frame, in the order the sources were added.
// Whatever a handler asks of the service while it runs is answered at a later pump, as a real
// callback would arrive later.
#pragma once

class FrameEventSource {
public:
    virtual ~FrameEventSource() = default;
    virtual void PumpEvents() = 0;
};
