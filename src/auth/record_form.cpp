/*
 * Turns a record given as an array into an object by pairing values with field names by position,
 * and returns an object as it came, without checking its members.
 */
#include "auth/record_form.h"

#include <fmt/format.h>

#include "core/json.h"

namespace zemlo::auth {

Result<nlohmann::json> record_object(const nlohmann::json& value,
                                     std::initializer_list<std::string_view> fields,
                                     std::string_view record) {
    if (value.is_object()) return value;
    if (!value.is_array()) return json::invalid_type(value, fmt::format("struct {}", record));
    if (value.size() < fields.size()) {
        return make_error(fmt::format("invalid length {}, expected struct {} with {} elements",
                                      value.size(), record, fields.size()));
    }
    if (value.size() > fields.size()) {
        return make_error(
            fmt::format("invalid length {}, expected fewer elements in array", value.size()));
    }
    nlohmann::json object = nlohmann::json::object();
    std::size_t i = 0;
    // Both sizes are equal here, so i stays in range: fields a and b with [1,null] give
    // {"a":1,"b":null}.
    for (std::string_view field : fields) object[std::string(field)] = value[i++];
    return object;
}

}  // namespace zemlo::auth
