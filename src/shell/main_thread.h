#pragma once

#include <string>
#include <utility>

#include <fmt/format.h>

#include "core/oneshot.h"
#include "core/result.h"
#include "shell/shell.h"

namespace zemlo::shell {

// Runs `body` on the event-loop thread and blocks for its result (in place on that thread).
// No time-out: the caller waits until the loop runs the task or drops it.
template <class T, class Body>
Result<T> run_on_main_and_wait(const AppHandle& app, Body body) {
    auto [tx, rx] = OneShot<Result<T>>::make();
    auto status = app->run_on_main(MainTask(
        [app, tx = std::move(tx), body = std::move(body)]() mutable { tx.send(body(app)); }));
    if (!status) return make_error(fmt::format("切到主线程失败: {}", status.error()));
    auto reply = rx.wait();
    if (!reply) return make_error("主线程无响应");
    return std::move(*reply);
}

}  // namespace zemlo::shell
