/*
 * Turns a command's asynchronous answer into a return value: the resolver fills a shared slot and
 * wakes the loop, whose condition reads that slot.
 */
#include "shell/headless/harness.h"

#include <atomic>
#include <mutex>

namespace zemlo::shell::headless {

InvokeOutcome invoke_and_wait(const std::shared_ptr<HeadlessApp>& app, const ShellHost& host,
                              std::string command, InvokePayload payload,
                              const RequestOrigin& origin, const std::string& window_label) {
    struct Slot {
        std::mutex mu;
        bool done = false;
        InvokeOutcome outcome;
    };
    // Shared with the resolver, so an answer that comes after run_until has left for an exit still
    // writes to live memory.
    auto slot = std::make_shared<Slot>();
    InvokeCall call;
    call.command = std::move(command);
    call.payload = std::move(payload);
    call.app = app;
    call.window_label = window_label;
    call.resolver =
        Resolver([slot, weak = std::weak_ptr<HeadlessApp>(app)](bool ok, std::string text) {
            {
                std::lock_guard lk(slot->mu);
                slot->outcome = {ok, std::move(text)};
                slot->done = true;
            }
            if (auto a = weak.lock()) a->wake();
        });
    host.route(std::move(call), origin, window_label);
    app->run_until([&] {
        std::lock_guard lk(slot->mu);
        return slot->done;
    });
    // If an exit ended the loop first, this is still the default outcome: ok false, payload empty.
    std::lock_guard lk(slot->mu);
    return std::move(slot->outcome);
}

}  // namespace zemlo::shell::headless
