#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <initializer_list>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <tuple>
#include <type_traits>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "core/json.h"
#include "core/record.h"
#include "core/result.h"

// Records declared once. A record names each member in one table, and one generic reader and
// one generic writer follow that table (`required` and the other rules are brought into the
// records' namespace with using-declarations):
//
//     struct Review {
//         std::string id;
//         std::optional<std::string> goal_id;
//         std::string period_type = "week";  // a default is the member's initialiser
//
//         static constexpr auto schema() {
//             using R = Review;
//             return record::Schema{
//                 "Review",  // type errors say "expected struct Review"
//                 required("id", &R::id),
//                 optional("goalId", &R::goal_id),
//                 defaulted({"periodType", "period_type"}, &R::period_type),
//             };
//         }
//     };
//
//     Result<Review> r = record::read<Review>(value);  // "items[0].id: invalid type: …"
//     nlohmann::ordered_json j = record::write(review);  // members in table order
//
// Reading. Members are matched by their name or an alias; other members are skipped; a member
// given under two of its names is "duplicate field `{name}`". Members are read in table order
// and the first fault ends the reading, so of several missing members the first in the table is
// named. Each member has one rule:
//   required      missing: "missing field `{name}`"; null is a type error
//   defaulted     missing: the member keeps its initialiser; null is a type error
//   optional      a std::optional member; missing or null: none; written as null
//   when_present  as optional, but left out of what is written (request bodies)
// A member of type nlohmann::json takes any value and keeps null as null under every rule.
// The kind follows the member's type: std::string, bool, std::int32_t (strictly 32-bit),
// std::int64_t, double (any number), std::vector<std::string>, nlohmann::json,
// std::vector<nlohmann::json>, a nested record (one with a schema(), or one that reads itself
// with `static Result<R> read(const nlohmann::json&, std::string path)`), or a std::vector of
// nested records. Errors say where: a wrong type names the value's path
// ("items[2].url: invalid type: null, expected a string"), a missing or duplicate member the
// object's ("items[2]: missing field `url`").
//
// Writing. Every member under its first name, in table order or in the order given by
// `.written_in({...})`; none as null, except `when_present` members, which are left out; JSON
// values with their objects' members in ascending byte order, as nlohmann::json holds them.
// `write_sorted` gives the whole record in ascending byte order at every depth.
//
// `.with(Style{...})` changes how a record is read: also from an array of its members in table
// order, errors without paths (as the sign-in service's records are read).
//
// Hooks, for what a table cannot say: a record may define `Result<void> after_read()` (normalise
// or check once every member is read; its error is framed with the record's path) and
// `void after_write(nlohmann::ordered_json&) const` (change what was written).
namespace zemlo::record {

struct Style {
    bool array_form = false;   // also read from an array of one value per member, in table order
    bool member_paths = true;  // errors name the path of the member they concern
};

namespace detail {

// Reached only while a schema is being checked at compile time, where it stops the build.
inline void invalid_schema(const char* /*why*/) {
    std::abort();
}

template <class T>
inline constexpr bool kIsOptional = false;
template <class T>
inline constexpr bool kIsOptional<std::optional<T>> = true;

template <class T>
inline constexpr bool kIsVector = false;
template <class T>
inline constexpr bool kIsVector<std::vector<T>> = true;

template <class T>
inline constexpr bool kUnsupported = false;

}  // namespace detail

// A member's own name, then up to two aliases.
class Names {
public:
    static constexpr std::size_t kMost = 3;

    // NOLINTBEGIN(google-explicit-constructor): tables pass plain literals or braced lists
    constexpr Names(const char* name) : list_{std::string_view(name)}, count_(1) {}
    constexpr Names(std::initializer_list<std::string_view> names) : count_(names.size()) {
        if (names.size() == 0 || names.size() > kMost) {
            detail::invalid_schema("a member has one to three names");
        }
        std::size_t i = 0;
        for (const std::string_view name : names) list_[i++] = name;
    }
    // NOLINTEND(google-explicit-constructor)

    constexpr std::string_view first() const { return list_[0]; }
    constexpr std::span<const std::string_view> all() const { return {list_.data(), count_}; }

private:
    std::array<std::string_view, kMost> list_{};
    std::size_t count_ = 0;
};

template <class R, class T>
struct Member {
    using Record = R;
    Names names;
    T R::*field;
    Rule rule;
};

template <class R, class T>
constexpr Member<R, T> required(Names names, T R::*field) {
    static_assert(!detail::kIsOptional<T>, "a required member is never none");
    return {names, field, Rule::Required};
}

template <class R, class T>
constexpr Member<R, T> defaulted(Names names, T R::*field) {
    static_assert(!detail::kIsOptional<T>, "a defaulted member is never none");
    return {names, field, Rule::Defaulted};
}

template <class R, class T>
constexpr Member<R, std::optional<T>> optional(Names names, std::optional<T> R::*field) {
    return {names, field, Rule::Optional};
}

template <class R, class T>
constexpr Member<R, std::optional<T>> when_present(Names names, std::optional<T> R::*field) {
    return {names, field, Rule::WhenPresent};
}

// One record's table: its name (for "expected struct {name}") and its members in table order.
template <class... Ms>
struct Schema {
    static constexpr std::size_t kSize = sizeof...(Ms);

    std::string_view name;
    std::tuple<Ms...> members;
    std::array<std::string_view, kSize> first_names{};
    std::array<std::size_t, kSize> write_order{};
    std::array<std::size_t, kSize> sorted_order{};  // the members by ascending byte order of name
    Style style{};

    constexpr Schema(std::string_view record_name, Ms... ms) : name(record_name), members(ms...) {
        const std::array<Names, kSize> names{ms.names...};
        for (std::size_t i = 0; i < kSize; ++i) {
            first_names[i] = names[i].first();
            write_order[i] = i;
            for (std::size_t j = 0; j < i; ++j) {
                for (const std::string_view a : names[i].all()) {
                    for (const std::string_view b : names[j].all()) {
                        if (a == b) detail::invalid_schema("two members share a name");
                    }
                }
            }
        }
        for (std::size_t i = 0; i < kSize; ++i) {
            std::size_t j = i;
            for (; j > 0 && first_names[i] < first_names[sorted_order[j - 1]]; --j) {
                sorted_order[j] = sorted_order[j - 1];
            }
            sorted_order[j] = i;
        }
    }

    constexpr Schema with(Style s) const {
        Schema out = *this;
        out.style = s;
        return out;
    }

    // Writes the members in this order (each member's first name, every member once).
    constexpr Schema written_in(const std::array<std::string_view, kSize>& order) const {
        Schema out = *this;
        std::array<bool, kSize> placed{};
        for (std::size_t i = 0; i < kSize; ++i) {
            std::size_t j = 0;
            while (j < kSize && (placed[j] || first_names[j] != order[i])) ++j;
            if (j == kSize) detail::invalid_schema("the write order names every member once");
            placed[j] = true;
            out.write_order[i] = j;
        }
        return out;
    }
};

template <class... Ms>
Schema(std::string_view, Ms...) -> Schema<Ms...>;

template <class R>
concept Declared = requires {
    R::schema();
};

// A record that reads itself (no table).
template <class R>
concept SelfRead = requires(const nlohmann::json& value, std::string path) {
    { R::read(value, path) } -> std::same_as<Result<R>>;
};

template <class R>
concept Nested = Declared<R> || SelfRead<R>;

namespace detail {

template <class R, class Members>
inline constexpr bool kAllOf = false;
template <class R, class... Ms>
inline constexpr bool kAllOf<R, std::tuple<Ms...>> =
    std::conjunction_v<std::is_same<typename Ms::Record, R>...>;

}  // namespace detail

template <Declared R>
inline constexpr auto kSchema = R::schema();

// Where a value being read stands in the whole value read ("" for the whole, "items[2].url"),
// and whether errors say so. A member's or element's place refers to its parent's and is used
// only while the parent lives; the path is spelled out only when an error needs it.
class Place {
public:
    Place() = default;
    explicit Place(std::string path, bool named = true) : root_(std::move(path)), named_(named) {}

    Place member(std::string_view name) const;
    Place element(std::size_t index) const;
    // "{path}: {error}", or the error alone for the whole value.
    Error frame(std::string_view error) const;

    std::string path() const;

private:
    void append_path(std::string& out) const;

    const Place* parent_ = nullptr;  // set for a member or an element
    std::string_view name_;          // a member's name
    std::size_t index_ = 0;          // an element's index
    bool is_element_ = false;
    std::string root_;  // the whole path of a place without a parent
    bool named_ = true;
};

// One JSON object being read as a record: the member lookup and the error framing that every
// record's reading shares.
class ObjectReader {
public:
    // Fails with "invalid type: {found}, expected struct {record_name}" for a non-object.
    [[nodiscard]] static Result<ObjectReader> open(const nlohmann::json& value,
                                                   std::string_view record_name, Place place);

    // Reads the member into `member` by `rule`; the member's type gives the kind. With `Take`,
    // texts and JSON values are moved out of the object (see read_at).
    template <class T, bool Take = false>
    [[nodiscard]] Result<void> read(FieldNames names, Rule rule, T& member) const;

private:
    ObjectReader(const nlohmann::json& object, std::string_view record_name, Place place)
        : reader_(object, record_name), place_(std::move(place)) {}

    // The member's value; nullptr when it is missing, or null where null means none.
    [[nodiscard]] Result<const nlohmann::json*> locate(FieldNames names, Rule rule) const;

    RecordReader reader_;
    Place place_;
};

// The object form of an array of one value per member ("invalid length …" when the count is off).
[[nodiscard]] Result<nlohmann::json> object_from_array(const nlohmann::json& value,
                                                       std::span<const std::string_view> names,
                                                       std::string_view record_name);

// With `Take`, texts and JSON values are moved out of `value`: the caller owns it (it is not
// const) and has no further use for it.
template <Nested R, bool Take = false>
[[nodiscard]] Result<R> read_at(const nlohmann::json& value, const Place& place);

namespace detail {

// The value as the caller's own, which it gives up (see read_at).
inline nlohmann::json& taken(const nlohmann::json& value) {
    return const_cast<nlohmann::json&>(value);  // NOLINT(cppcoreguidelines-pro-type-const-cast)
}

template <class T, bool Take>
Result<T> read_scalar(const nlohmann::json& value) {
    if constexpr (std::is_same_v<T, std::string>) {
        if constexpr (Take) {
            if (value.is_string()) return std::move(taken(value).get_ref<std::string&>());
        }
        return json::read_text(value);
    } else if constexpr (std::is_same_v<T, bool>) {
        return json::read_bool(value);
    } else if constexpr (std::is_same_v<T, std::int32_t>) {
        return json::read_i32(value);
    } else if constexpr (std::is_same_v<T, std::int64_t>) {
        return json::read_i64(value);
    } else if constexpr (std::is_same_v<T, double>) {
        return json::read_f64(value);
    } else if constexpr (std::is_same_v<T, std::vector<std::string>>) {
        return json::read_text_list(value);
    } else {
        static_assert(kUnsupported<T>, "no JSON kind for this member type");
    }
}

// The value of member `name` of the object at `parent`.
template <class T, bool Take>
Result<T> read_value(const nlohmann::json& value, const Place& parent, std::string_view name) {
    if constexpr (std::is_same_v<T, nlohmann::json>) {
        if constexpr (Take) return std::move(taken(value));
        return value;
    } else if constexpr (Nested<T>) {
        return read_at<T, Take>(value, parent.member(name));
    } else if constexpr (kIsVector<T> && !std::is_same_v<T, std::vector<std::string>>) {
        using Element = typename T::value_type;
        if (!value.is_array()) {
            return parent.member(name).frame(json::invalid_type(value, json::kExpectList).text);
        }
        T out;
        out.reserve(value.size());
        if constexpr (std::is_same_v<Element, nlohmann::json> && Take) {
            for (auto& element : taken(value)) out.push_back(std::move(element));
        } else if constexpr (std::is_same_v<Element, nlohmann::json>) {
            for (const auto& element : value) out.push_back(element);
        } else {
            static_assert(Nested<Element>, "a list holds texts, JSON values or records");
            const Place list = parent.member(name);
            for (std::size_t i = 0; i < value.size(); ++i) {
                out.push_back(ZTRY((read_at<Element, Take>(value[i], list.element(i)))));
            }
        }
        return out;
    } else {
        auto read = read_scalar<T, Take>(value);
        if (!read.ok()) return parent.member(name).frame(read.error());
        return read;
    }
}

template <bool Take, class R, class T>
Result<void> read_member(const ObjectReader& object, const Member<R, T>& member, R& out) {
    return object.read<T, Take>(member.names.all(), member.rule, out.*(member.field));
}

}  // namespace detail

template <class T, bool Take>
Result<void> ObjectReader::read(FieldNames names, Rule rule, T& member) const {
    const nlohmann::json* value = ZTRY(locate(names, rule));
    if constexpr (detail::kIsOptional<T>) {
        if (value == nullptr) {
            member.reset();
            return {};
        }
        member =
            ZTRY((detail::read_value<typename T::value_type, Take>(*value, place_, names.first())));
    } else {
        if (value == nullptr) return {};
        member = ZTRY((detail::read_value<T, Take>(*value, place_, names.first())));
    }
    return {};
}

template <Nested R, bool Take>
Result<R> read_at(const nlohmann::json& value, const Place& place) {
    if constexpr (Declared<R>) {
        static_assert(detail::kAllOf<R, decltype(kSchema<R>.members)>,
                      "a schema lists members of its own record");
        const nlohmann::json* source = &value;
        nlohmann::json from_array;
        if (kSchema<R>.style.array_form && value.is_array()) {
            auto object = object_from_array(value, kSchema<R>.first_names, kSchema<R>.name);
            if (!object.ok()) return place.frame(object.error());
            from_array = object.take();
            source = &from_array;
        }
        const ObjectReader object = ZTRY(ObjectReader::open(*source, kSchema<R>.name, place));
        R out{};
        Result<void> status;
        std::apply(
            [&](const auto&... member) {
                (((status = detail::read_member<Take>(object, member, out)).ok()) && ...);
            },
            kSchema<R>.members);
        if (!status.ok()) return status.take_error();
        if constexpr (requires { out.after_read(); }) {
            auto checked = out.after_read();
            if (!checked.ok()) return place.frame(checked.error());
        }
        return out;
    } else {
        return R::read(value, place.path());
    }
}

// Reads a record from a JSON value; `path` places it inside a larger value for error texts.
template <Nested R>
[[nodiscard]] Result<R> read(const nlohmann::json& value, std::string path = {}) {
    if constexpr (Declared<R>) {
        return read_at<R>(value, Place(std::move(path), kSchema<R>.style.member_paths));
    } else {
        return R::read(value, std::move(path));
    }
}

// As above, moving texts and JSON values out of `value` instead of copying them.
template <Nested R>
[[nodiscard]] Result<R> read(nlohmann::json&& value, std::string path = {}) {
    if constexpr (Declared<R>) {
        return read_at<R, true>(value, Place(std::move(path), kSchema<R>.style.member_paths));
    } else {
        return R::read(value, std::move(path));
    }
}

// Reads a record from JSON text (strictly parsed: a member named twice anywhere fails).
template <Nested R>
[[nodiscard]] Result<R> parse(std::string_view text) {
    return read<R>(ZTRY(json::parse_strict(text)));
}

template <class R>
nlohmann::ordered_json write(const R& record);
template <class R>
requires(!std::is_reference_v<R>) nlohmann::ordered_json write(R&& record);

namespace detail {

// `value` is copied when it is an lvalue and moved from when it is an rvalue.
template <class T>
nlohmann::ordered_json write_value(T&& value) {
    using V = std::remove_cvref_t<T>;
    if constexpr (kIsOptional<V>) {
        return value ? write_value(*std::forward<T>(value)) : nlohmann::ordered_json(nullptr);
    } else if constexpr (Declared<V> || requires { value.to_json(); }) {
        return write(std::forward<T>(value));
    } else if constexpr (kIsVector<V> && !std::is_same_v<V, std::vector<std::string>>) {
        nlohmann::ordered_json out = nlohmann::ordered_json::array();
        out.get_ref<nlohmann::ordered_json::array_t&>().reserve(value.size());
        if constexpr (std::is_lvalue_reference_v<T>) {
            for (const auto& element : value) out.push_back(write_value(element));
        } else {
            for (auto& element : value) out.push_back(write_value(std::move(element)));
        }
        return out;
    } else {
        return nlohmann::ordered_json(std::forward<T>(value));
    }
}

using ObjectMembers = nlohmann::ordered_json::object_t;

template <class R, class T, class Source>
void write_member(ObjectMembers& out, const Member<R, T>& member, Source&& record) {
    auto&& value = std::forward<Source>(record).*(member.field);
    if constexpr (kIsOptional<T>) {
        if (member.rule == Rule::WhenPresent && !value) return;
    }
    // A schema's names are distinct, so members are appended without a lookup.
    out.ObjectMembers::Container::emplace_back(std::string(member.names.first()),
                                               write_value(std::forward<decltype(value)>(value)));
}

template <class Source, std::size_t... K>
void write_members(nlohmann::ordered_json& out, Source&& record, std::index_sequence<K...>) {
    using R = std::remove_cvref_t<Source>;
    auto& members = out.get_ref<ObjectMembers&>();
    members.reserve(sizeof...(K));
    // Each member is read once, so moving from one leaves the others intact.
    (write_member(members, std::get<kSchema<R>.write_order[K]>(kSchema<R>.members),
                  std::forward<Source>(record)),
     ...);
}

}  // namespace detail

// The record as a JSON object (see the top of this file).
template <class R>
nlohmann::ordered_json write(const R& record) {
    if constexpr (Declared<R>) {
        nlohmann::ordered_json out = nlohmann::ordered_json::object();
        detail::write_members(out, record, std::make_index_sequence<kSchema<R>.kSize>{});
        if constexpr (requires { record.after_write(out); }) record.after_write(out);
        return out;
    } else {
        return record.to_json();
    }
}

// As above, moving the record's texts and values into the answer instead of copying them.
template <class R>
requires(!std::is_reference_v<R>) nlohmann::ordered_json write(R&& record) {
    if constexpr (Declared<R> &&
                  !requires(nlohmann::ordered_json & out) { record.after_write(out); }) {
        nlohmann::ordered_json out = nlohmann::ordered_json::object();
        detail::write_members(out, std::forward<R>(record),
                              std::make_index_sequence<kSchema<R>.kSize>{});
        return out;
    } else {
        // after_write may read the record, so it is written from an intact one.
        return write(std::as_const(record));
    }
}

namespace detail {

template <class R>
inline constexpr bool kWrittenByHook =
    !Declared<R> || requires(const R& record, nlohmann::ordered_json& out) {
    record.after_write(out);
};

template <bool Sorted, class T>
void write_text_value(std::string& out, const T& value);

template <bool Sorted, class R, class T>
void write_text_member(std::string& out, const Member<R, T>& member, const R& record) {
    const T& value = record.*(member.field);
    if constexpr (kIsOptional<T>) {
        if (member.rule == Rule::WhenPresent && !value) return;
    }
    if (out.back() != '{') out += ',';
    json::append_text(out, member.names.first());
    out += ':';
    write_text_value<Sorted>(out, value);
}

template <bool Sorted, class R, std::size_t... K>
void write_text_members(std::string& out, const R& record, std::index_sequence<K...>) {
    static constexpr auto kOrder = Sorted ? kSchema<R>.sorted_order : kSchema<R>.write_order;
    out += '{';
    (write_text_member<Sorted>(out, std::get<kOrder[K]>(kSchema<R>.members), record), ...);
    out += '}';
}

template <bool Sorted, class T>
void write_text_value(std::string& out, const T& value) {
    if constexpr (kIsOptional<T>) {
        if (value) {
            write_text_value<Sorted>(out, *value);
        } else {
            out += "null";
        }
    } else if constexpr (Declared<T> && !kWrittenByHook<T>) {
        write_text_members<Sorted>(out, value, std::make_index_sequence<kSchema<T>.kSize>{});
    } else if constexpr (Declared<T> || requires { value.to_json(); }) {
        nlohmann::ordered_json written = write(value);
        if constexpr (Sorted) json::sort_members(written);
        out += json::compact(written);
    } else if constexpr (kIsVector<T>) {
        out += '[';
        for (const auto& element : value) {
            if (out.back() != '[') out += ',';
            write_text_value<Sorted>(out, element);
        }
        out += ']';
    } else if constexpr (std::is_same_v<T, std::string>) {
        json::append_text(out, value);
    } else if constexpr (std::is_same_v<T, bool>) {
        json::append_bool(out, value);
    } else if constexpr (std::is_same_v<T, std::int32_t> || std::is_same_v<T, std::int64_t>) {
        json::append_integer(out, value);
    } else if constexpr (std::is_same_v<T, double>) {
        json::append_float(out, value);
    } else if constexpr (std::is_same_v<T, nlohmann::json>) {
        // Its objects already hold their members in byte order.
        out += json::compact(value);
    } else {
        static_assert(kUnsupported<T>, "no JSON kind for this member type");
    }
}

}  // namespace detail

// json::compact(write(record)), or with `Sorted` what json::sort_members makes of it, written
// straight to text: a long list is answered without building its value first.
template <bool Sorted = false, class R>
std::string write_text(const R& record) {
    std::string out;
    detail::write_text_value<Sorted>(out, record);
    return out;
}

// The record with every object's members in ascending byte order, at every depth.
template <class R>
nlohmann::json write_sorted(const R& record) {
    return nlohmann::json(write(record));
}

// Calls `visit(name, value)` for every member, in table order.
template <Declared R, class Visit>
void for_each_member(const R& record, Visit&& visit) {
    std::apply(
        [&](const auto&... member) { (visit(member.names.first(), record.*(member.field)), ...); },
        kSchema<R>.members);
}

}  // namespace zemlo::record
