#pragma once

#include <atomic>
#include <functional>
#include <memory>
#include <string>

#include "core/args.h"
#include "shell/shell.h"

namespace zemlo::shell {

// The one-shot answer of an invoked command. Copies share one answer; the first use wins.
class Resolver {
public:
    // ok: `payload` is compact JSON text; not ok: `payload` is the error text.
    using Sink = std::function<void(bool ok, std::string payload)>;

    explicit Resolver(Sink sink);
    Resolver() = default;

    void resolve_json(std::string json_text) const;
    void reject(std::string error_text) const;
    bool answered() const;

private:
    struct State;
    std::shared_ptr<State> state_;
};

struct InvokeCall {
    std::string command;
    InvokePayload payload;
    Resolver resolver;
    AppHandle app;
    std::string window_label = "main";
};

}  // namespace zemlo::shell
