#pragma once

#include <string>

#include "core/args.h"
#include "core/json.h"
#include "core/result.h"
#include "shell/invoke.h"

namespace zemlo::commands {

using shell::InvokeCall;

// The body of an asynchronous command: reads its arguments, does its work and gives the compact
// JSON text of its answer or its error text. It runs on a runtime worker.
using AsyncBody = Result<std::string> (*)(const InvokeCall& call);

inline void answer(const InvokeCall& call, Result<std::string> r) {
    if (r.ok()) {
        call.resolver.resolve_json(r.take());
    } else {
        call.resolver.reject(r.error());
    }
}

inline ArgReader args_of(const InvokeCall& call, std::string_view command) {
    return ArgReader(command, call.payload);
}

}  // namespace zemlo::commands
