#pragma once

// The wire format between the bridge script injected into the page and the native side.
// The page posts {key, id, cmd, args?} (or {key, id, cmd, bytes: [0..255, ...]} for a raw-bytes
// call) as JSON text; the native side answers with scripts that call back into the bridge.

#include <cstdint>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "core/args.h"

namespace zemlo::shell::page_ipc {

enum class MessageKind {
    Foreign,  // not from our bridge (wrong key, unreadable, no id): dropped without an answer
    Invalid,  // from our bridge but unusable: answered with `error`
    Call,
};

struct Message {
    MessageKind kind = MessageKind::Foreign;
    std::int64_t id = 0;
    std::string command;
    InvokePayload payload;  // missing args are an empty object
    std::string error;
};

// `key` is the secret the injected script carries; frames that cannot see it cannot invoke.
Message read_message(std::string_view text, std::string_view key);

// Settles the page's promise `id`: with the JSON text `payload` when ok, else with the error
// text. Both travel as string literals, so nothing a command returns is ever run as code.
std::string resolve_script(std::int64_t id, bool ok, std::string_view payload);

// Hands an event to every listener of the page.
std::string emit_script(std::string_view event, const nlohmann::json& payload);

}  // namespace zemlo::shell::page_ipc
