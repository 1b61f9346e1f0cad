// zemlo-cli invoke NAME 'JSON': runs one call through the program's own shell wiring (the access
// gate, the shell services and the command dispatcher) on the headless shell, as the page would
// make it, and prints the answer.
// zemlo-cli session: runs the calls of standard input's lines in one process (session.h).

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "auth/session_validity.h"
#include "core/dotenv.h"
#include "core/json.h"
#include "lib.h"
#include "session.h"
#include "shell/headless/harness.h"

namespace {

int usage() {
    std::fputs("usage: zemlo-cli invoke NAME [JSON-ARGS]\n       zemlo-cli session\n", stderr);
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    const bool session = argc == 2 && std::string(argv[1]) == "session";
    if (!session && (argc < 3 || std::string(argv[1]) != "invoke")) return usage();
    std::signal(SIGPIPE, SIG_IGN);
    zemlo::dotenv::load_startup_env_files(zemlo::dotenv::default_startup_paths());

    std::string args_text = !session && argc > 3 ? argv[3] : "{}";
    auto args = zemlo::json::parse_strict(args_text);
    if (!args) {
        std::fprintf(stderr, "zemlo-cli: the arguments are not valid JSON: %s\n",
                     args.error().c_str());
        return 2;
    }
    // Commands check page user ids against the stored session, as in the program.
    zemlo::auth::install_signed_in_uid_source();
    zemlo::shell::ShellHost host(zemlo::program_spec({argv[0]}));
    if (session) {
        const int code = zemlo::cli::run_session(host);
        std::fflush(nullptr);
        std::_Exit(code);
    }
    auto app = zemlo::shell::headless::HeadlessApp::create();
    zemlo::cli::compose_headless(host, app);
    auto outcome = zemlo::shell::headless::invoke_and_wait(app, host, argv[2],
                                                           zemlo::InvokePayload(args.take()));
    std::fwrite(outcome.payload.data(), 1, outcome.payload.size(), stdout);
    std::fputc('\n', stdout);
    // Background work a command started may still run; end without static destructors under it.
    std::fflush(nullptr);
    std::_Exit(outcome.ok ? 0 : 1);
}
