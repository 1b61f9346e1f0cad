#pragma once

#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include "core/json.h"
#include "core/record_list.h"
#include "core/record_schema.h"
#include "core/result.h"
#include "net/form.h"
#include "net/redact.h"

// The read-only client of the cloud database's REST interface: one GET per call for the rows of
// one table, filtered, ordered and paged by the caller's query pairs. Configuration is read at
// every call; nothing is kept, logged or retried. A read ends within the overall limit and its
// reply is cut off at net::kMaxReplyBytes while it arrives; error texts quote the reply through
// net::quote_reply.
namespace zemlo::cloud {

using net::QueryPairs;

// CLOUDBASE_REST_BASE_URL without blanks and trailing "/", or else the gateway address of the
// environment id (CLOUDBASE_ENV_ID, or the built-in one).
std::string rest_base_url();

// CLOUDBASE_APIKEY, else CLOUDBASE_API_KEY, else the built-in key, trimmed; a set variable is
// taken even when blank. Fails when the key is empty or not shaped like a long JWT.
[[nodiscard]] Result<std::string> rest_api_key();

// Trims the name, drops its leading "/" and any repeated "public/" prefix; "" when nothing is left.
std::string normalize_table_name(std::string_view table);

// A read's reply before its rows are decoded.
struct RestReply {
    std::string table;          // normalised
    std::string body;           // the body as text
    net::SecretValues secrets;  // what the read sent, for the texts that quote the reply
};

// Every step of a read up to a successful status.
[[nodiscard]] Result<RestReply> rest_fetch(std::string_view table, const QueryPairs& pairs);

// "PostgREST 响应反序列化失败 ({table}): {reader_error}; body={body}".
Error rest_decode_error(const RestReply& reply, std::string_view reader_error);

// The rows of `table` selected by `pairs`, each read as a `Row`; all or nothing.
template <record::Nested Row>
[[nodiscard]] Result<std::vector<Row>> rest_get(std::string_view table, const QueryPairs& pairs) {
    const RestReply reply = ZTRY(rest_fetch(table, pairs));
    if constexpr (record::Flat<Row>) {
        if (auto rows = record::read_flat_list<Row>(reply.body)) return std::move(*rows);
    }
    auto parsed = json::parse_strict(reply.body);
    if (!parsed.ok()) return rest_decode_error(reply, parsed.error());
    nlohmann::json rows = parsed.take();
    if (!rows.is_array()) {
        return rest_decode_error(reply, json::invalid_type(rows, json::kExpectList).text);
    }
    std::vector<Row> out;
    out.reserve(rows.size());
    const record::Place list;
    for (std::size_t i = 0; i < rows.size(); ++i) {
        // The rows are read once: their texts move into the records.
        auto row = record::read_at<Row, true>(rows[i], list.element(i));
        if (!row.ok()) return rest_decode_error(reply, row.error());
        out.push_back(row.take());
    }
    return out;
}

}  // namespace zemlo::cloud
