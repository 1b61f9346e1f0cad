#include "shell/invoke.h"

#include <mutex>

namespace zemlo::shell {

struct Resolver::State {
    explicit State(Sink s) : sink(std::move(s)) {}
    // A command that drops its call without answering must not leave the page waiting forever.
    ~State() {
        if (!done.exchange(true) && sink) sink(false, "command ended without an answer");
    }
    Sink sink;
    std::atomic<bool> done{false};
};

Resolver::Resolver(Sink sink) : state_(std::make_shared<State>(std::move(sink))) {}

void Resolver::resolve_json(std::string json_text) const {
    if (state_ && !state_->done.exchange(true) && state_->sink)
        state_->sink(true, std::move(json_text));
}

void Resolver::reject(std::string error_text) const {
    if (state_ && !state_->done.exchange(true) && state_->sink)
        state_->sink(false, std::move(error_text));
}

bool Resolver::answered() const {
    return !state_ || state_->done.load();
}

}  // namespace zemlo::shell
