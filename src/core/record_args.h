#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <tuple>
#include <type_traits>
#include <vector>

#include <nlohmann/json.hpp>

#include "core/args.h"
#include "core/record_schema.h"
#include "core/result.h"

// A command whose arguments are its request body: the body's record (core/record_schema.h) is
// read from the page's argument object by the same table, one key after the other in table order,
// so the first bad key in that order ends the reading. A required text member is a required text
// argument; a `when_present` member an optional argument of its type (text, boolean, 32-bit
// integer, list of texts, any JSON value), absent or null meaning not given.
namespace zemlo::record {

namespace detail {

template <class T>
inline constexpr bool kArgKind =
    std::is_same_v<T, std::string> || std::is_same_v<T, bool> || std::is_same_v<T, std::int32_t> ||
    std::is_same_v<T, std::vector<std::string>> || std::is_same_v<T, nlohmann::json>;

template <class T>
Result<std::optional<T>> read_optional_arg(const ArgReader& args, std::string_view key) {
    if constexpr (std::is_same_v<T, std::string>) {
        return args.optional_text(key);
    } else if constexpr (std::is_same_v<T, bool>) {
        return args.optional_bool(key);
    } else if constexpr (std::is_same_v<T, std::int32_t>) {
        return args.optional_i32(key);
    } else if constexpr (std::is_same_v<T, std::vector<std::string>>) {
        return args.optional_text_list(key);
    } else {
        return args.optional_json(key);
    }
}

template <class R, class T>
Result<void> read_arg(const ArgReader& args, const Member<R, T>& member, R& out) {
    const std::string_view key = member.names.first();
    if constexpr (kIsOptional<T>) {
        static_assert(kArgKind<typename T::value_type>, "no argument kind for this member type");
        out.*(member.field) = ZTRY(read_optional_arg<typename T::value_type>(args, key));
    } else {
        static_assert(std::is_same_v<T, std::string>, "a required argument is a text");
        out.*(member.field) = ZTRY(args.required_text(key));
    }
    return {};
}

}  // namespace detail

template <Declared R>
[[nodiscard]] Result<R> read_args(const ArgReader& args) {
    R out{};
    Result<void> status;
    std::apply(
        [&](const auto&... member) {
            (((status = detail::read_arg(args, member, out)).ok()) && ...);
        },
        kSchema<R>.members);
    if (!status.ok()) return status.take_error();
    return out;
}

}  // namespace zemlo::record
