#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "core/result.h"

// The recognition service's reply: {"Response": {"Result", "RequestId", "Error": {"Code",
// "Message"}}}. Names match exactly, unknown members are skipped, null counts as absent and every
// member but Response is optional. A refusal names where it happened (" at line L column C").
namespace zemlo::asr {

struct AsrErrorBody {
    std::optional<std::string> code;
    std::optional<std::string> message;
};

struct AsrResponse {
    std::optional<std::string> result;
    std::optional<std::string> request_id;
    std::optional<AsrErrorBody> error;
};

struct AsrEnvelope {
    AsrResponse response;

    [[nodiscard]] static Result<AsrEnvelope> read(std::string_view body);
};

}  // namespace zemlo::asr
