// A list of handlers that a service raises on the main thread.
#pragma once

#include <functional>
#include <utility>
#include <vector>

template <class... Args>
class Signal {
public:
    using Handler = std::function<void(Args...)>;

    // Returns an id for Unsubscribe.
    int Subscribe(Handler h) {
        handlers_.push_back({++lastId_, std::move(h)});
        return lastId_;
    }
    void Unsubscribe(int id) {
        std::erase_if(handlers_, [id](const auto& e) { return e.first == id; });
    }
    // Calls a copy of the list, so a handler may subscribe or unsubscribe.
    void Emit(Args... args) const {
        auto copy = handlers_;
        for (auto& e : copy) e.second(args...);
    }
    // Calls only the handlers subscribed after the one that got `id` (a late listener catching up).
    void EmitNewerThan(int id, Args... args) const {
        auto copy = handlers_;
        for (auto& e : copy)
            if (e.first > id) e.second(args...);
    }
    // The id that the latest Subscribe returned (0 before any).
    int LastId() const { return lastId_; }
    bool Empty() const { return handlers_.empty(); }
    std::size_t Count() const { return handlers_.size(); }

private:
    std::vector<std::pair<int, Handler>> handlers_;
    int lastId_ = 0;
};
