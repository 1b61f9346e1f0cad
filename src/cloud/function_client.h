#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include <nlohmann/json.hpp>

#include "core/record_schema.h"
#include "core/result.h"
#include "net/http.h"
#include "net/redact.h"

// The one way the native side calls a cloud function: POST one JSON object to
// "{base}/{name}", then check transport, status, JSON and the reply envelope in that order and
// read the reply as the caller's record. Configuration is read at every call; nothing is kept
// between calls, nothing is logged or retried; a reply that stops moving ends at the HTTP
// client's stall limit, and every call ends within its overall limit. Error texts quote the reply
// through net::quote_reply: the secrets the call sent never come back in them, and a long body is
// cut.
namespace zemlo::cloud {

// Trims the value, drops its trailing "/" and returns what is left; a value that ends up empty
// falls back to the trimmed fallback without its trailing "/" (which may then be empty).
std::optional<std::string> trim_base_url(std::optional<std::string_view> value,
                                         std::optional<std::string_view> fallback = std::nullopt);

// CLOUDBASE_FUNCTION_BASE_URL normalised, or the built-in base when it is unset or blank.
std::string cloud_function_base_url();

// Content-Type, plus "Authorization: Bearer <token>" when CLOUDBASE_HTTP_ACCESS_TOKEN holds one.
[[nodiscard]] Result<net::HeaderList> cloud_function_headers();

// A reply object whose `body` member is a string holding JSON stands for that JSON; any other
// reply stays as it is.
nlohmann::json unwrap_body_envelope(nlohmann::json reply);

// The envelope every cloud function answers with; only a JSON true `ok` is success.
struct CloudFunctionReply {
    bool ok = false;
    std::string code = "UNKNOWN";
    std::string error = "云函数返回失败";

    static CloudFunctionReply read(const nlohmann::json& reply);
};

// "云函数响应反序列化失败 ({name}): {reader_error}; body={body}", the reader's message and the
// body quoted with `secrets` hidden.
Error cloud_result_decode_error(std::string_view name, std::string_view reader_error,
                                std::string_view body, const net::SecretValues& secrets = {});

// A successful reply (envelope checked, body unwrapped), before the typed reading.
struct SuccessfulReply {
    nlohmann::json value;
    std::string body_text;  // the body as received, invalid UTF-8 replaced
    // Set when the reply names a member twice; the typed reading then fails with it.
    std::optional<std::string> duplicate;
    net::SecretValues secrets;  // what the call sent, for the texts that quote the reply
};

// Every step of a call except the typed reading.
[[nodiscard]] Result<SuccessfulReply> post_cloud_function(std::string_view name,
                                                          const nlohmann::ordered_json& body);

// `Record` is declared with a schema() or reads itself (core/record_schema.h).
template <record::Nested Record>
[[nodiscard]] Result<Record> call_cloud_function(std::string_view name,
                                                 const nlohmann::ordered_json& body) {
    SuccessfulReply reply = ZTRY(post_cloud_function(name, body));
    if (reply.duplicate)
        return cloud_result_decode_error(name, *reply.duplicate, reply.body_text, reply.secrets);
    auto decoded = record::read<Record>(std::move(reply.value));
    if (!decoded.ok())
        return cloud_result_decode_error(name, decoded.error(), reply.body_text, reply.secrets);
    return decoded.take();
}

}  // namespace zemlo::cloud
