// Holds a background writer's thread on a job of its own, so that whatever is handed to the writer
// after it stays waiting until the gate opens.
#pragma once

#include <chrono>
#include <future>
#include <string>
#include <thread>

#include "services/BackgroundWriter.h"

class WriterGate {
public:
    explicit WriterGate(BackgroundWriter& writer) {
        writer.Submit({"gate", [opened = opened_.get_future().share()] {
                           opened.wait();
                           return std::string();
                       }, {}, {}});
    }
    ~WriterGate() {
        Open();
        if (thread_.joinable()) thread_.join();
    }
    WriterGate(const WriterGate&) = delete;
    WriterGate& operator=(const WriterGate&) = delete;

    void Open() {
        if (!open_) opened_.set_value();
        open_ = true;
    }
    // Opens from another thread after a short while: a caller that should wait for a pending
    // write and does not finds the folder as it was before that write.
    void OpenSoon() {
        open_ = true;
        thread_ = std::thread([this] {
            std::this_thread::sleep_for(std::chrono::milliseconds(30));
            opened_.set_value();
        });
    }

private:
    std::promise<void> opened_;
    std::thread thread_;
    bool open_ = false;
};
