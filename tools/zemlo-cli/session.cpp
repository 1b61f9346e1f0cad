/*
 * Runs many calls in one process: a reader thread turns input lines into calls and posts them to
 * the headless app, whose loop on the calling thread routes them. Both threads share the progress
 * counts, which decide when the loop may stop, and print through one locked function. A line is
 * posted without waiting for earlier answers, so answers can come out of order and carry their
 * line number.
 */
#include "session.h"

#include <cstdio>
#include <iostream>
#include <mutex>
#include <string>
#include <thread>

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include "core/json.h"
#include "core/text.h"
#include "shell/headless/headless.h"
#include "shell/invoke.h"

namespace zemlo::cli {

namespace {

std::mutex out_mu;

// The reader answers malformed lines itself while the loop may be printing, so text, newline and
// flush stay under one lock.
void print_line(const std::string& line) {
    std::lock_guard lk(out_mu);
    std::fwrite(line.data(), 1, line.size(), stdout);
    std::fputc('\n', stdout);
    std::fflush(stdout);
}

// Quoting escapes line breaks, so an error text of several lines still takes one line of output.
std::string quoted(const std::string& text) {
    return json::compact(nlohmann::json(text::lossy_utf8(text)));
}

// `invoked` is final once `input_done` is set, because the reader alone raises it and sets the
// flag last. Before that, equal counts only mean that no call is pending.
struct Progress {
    std::mutex mu;
    std::size_t invoked = 0;
    std::size_t answered = 0;
    bool input_done = false;
    bool failed = false;

    bool finished() {
        std::lock_guard lk(mu);
        return input_done && answered == invoked;
    }
};

}  // namespace

void compose_headless(shell::ShellHost& host,
                      const std::shared_ptr<shell::headless::HeadlessApp>& app) {
    shell::HostDeps deps;
    // Starting this harness again in place would only repeat the same calls.
    deps.restart = shell::RestartFn();
    host.compose(app, {}, std::move(deps));
}

int run_session(shell::ShellHost& host) {
    auto app = shell::headless::HeadlessApp::create();
    app->set_emit_listener([](const std::string& event, const nlohmann::json& payload) {
        print_line(fmt::format("event {} {}", event, json::compact(payload)));
    });
    compose_headless(host, app);
    Progress progress;

    // Parse failures and resolvers both answer here; a counted line that never does would keep the
    // loop running. Printing comes before counting, so the session cannot end with an answer
    // unprinted.
    auto answer = [&progress, weak = std::weak_ptr<shell::headless::HeadlessApp>(app)](
                      std::size_t line, bool ok, const std::string& payload) {
        print_line(
            fmt::format("{} {} {}", line, ok ? "ok" : "error", ok ? payload : quoted(payload)));
        {
            std::lock_guard lk(progress.mu);
            ++progress.answered;
            progress.failed = progress.failed || !ok;
        }
        if (auto a = weak.lock()) a->wake();
    };

    std::thread reader([&] {
        std::string text;
        for (std::size_t line = 1; std::getline(std::cin, text); ++line) {
            if (!text.empty() && text.back() == '\r') text.pop_back();
            const std::string_view trimmed = text::trim(text);
            if (trimmed.empty()) continue;
            const std::size_t gap = trimmed.find_first_of(" \t");
            const std::string name(trimmed.substr(0, gap));
            const std::string_view rest = gap == std::string_view::npos
                                              ? std::string_view()
                                              : text::trim(trimmed.substr(gap));
            {
                std::lock_guard lk(progress.mu);
                ++progress.invoked;
            }
            auto args = json::parse_strict(rest.empty() ? std::string_view("{}") : rest);
            if (!args) {
                answer(line, false,
                       fmt::format("the arguments are not valid JSON: {}", args.error()));
                continue;
            }
            shell::InvokeCall call;
            call.command = name;
            call.payload = InvokePayload(args.take());
            call.app = app;
            call.window_label = "main";
            call.resolver = shell::Resolver(
                [answer, line](bool ok, const std::string& payload) { answer(line, ok, payload); });
            // A call that cannot reach the loop is answered by its resolver when dropped.
            (void)app->run_on_main([&host, call = std::move(call)]() mutable {
                host.route(std::move(call), shell::RequestOrigin{true, ""}, "main");
            });
        }
        {
            std::lock_guard lk(progress.mu);
            progress.input_done = true;
        }
        // Input may end after the last answer, or hold no call at all, so its end needs a wake of
        // its own.
        app->wake();
    });

    app->run_until([&] { return progress.finished(); });
    reader.join();
    std::lock_guard lk(progress.mu);
    return progress.failed ? 1 : 0;
}

}  // namespace zemlo::cli
