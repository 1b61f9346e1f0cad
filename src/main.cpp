/*
 * Hands the command line to the main routine with a shell chosen at build time: GTK when
 * ZEMLO_WITH_GTK is defined, otherwise headless.
 */
#include <string>
#include <vector>

#include "lib.h"

#ifdef ZEMLO_WITH_GTK
#include "shell/gtk/gtk_shell.h"
#endif
#include "shell/headless/headless_runner.h"

int main(int argc, char** argv) {
    std::vector<std::string> args(argv, argv + argc);
#ifdef ZEMLO_WITH_GTK
    zemlo::run(&zemlo::shell::gtk::run_app, std::move(args));
#else
    zemlo::run(&zemlo::shell::headless::run_app, std::move(args));
#endif
}
