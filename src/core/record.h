#pragma once

#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "core/result.h"

namespace zemlo {

namespace record {
// How a member of a record is read (and written, core/record_schema.h): required (missing fails),
// defaulted (missing keeps the default; null is a type error), optional (missing or null is
// none), or optional but left out when written.
enum class Rule { Required, Defaulted, Optional, WhenPresent };
}  // namespace record

// The names a record field answers to: its own name first, then its aliases.
// Pass one name ("id"), a braced list ({"createdAt", "created_at"}) or a span of names; a list or
// span must outlive the call it is passed to, which a braced temporary does.
class FieldNames {
public:
    // NOLINTBEGIN(google-explicit-constructor): names are passed as plain literals or lists
    FieldNames(const char* name) : single_(name) {}
    FieldNames(std::string_view name) : single_(name) {}
    FieldNames(const std::string& name) : single_(name) {}
    FieldNames(std::initializer_list<std::string_view> names)
        : list_(std::data(names), names.size()) {}
    FieldNames(std::span<const std::string_view> names) : list_(names) {}
    // NOLINTEND(google-explicit-constructor)

    const std::string_view* begin() const { return list_.empty() ? &single_ : list_.data(); }
    const std::string_view* end() const { return begin() + (list_.empty() ? 1 : list_.size()); }
    std::string_view first() const { return *begin(); }

private:
    std::string_view single_;
    std::span<const std::string_view> list_;
};

enum class Presence { Missing, Null, Present };

// Reads the fields of one record (a JSON object from a cloud reply or a page input) the way
// a derived deserializer would: members are matched by exact name or alias, unknown members
// are ignored, a field present under two of its names is a duplicate. Errors carry no prefix;
// the caller frames them.
//
// Optional getters (text, boolean, ...) take JSON null as "none". The *_or getters are for
// fields with a default: a missing field gives the default, but null is a type error.
// required_* fail with "missing field `{name}`" when the field is missing.
//
// The reader refers to `obj`, which must outlive it.
class RecordReader {
public:
    // `obj` should be an object; anything else makes every getter fail as open() would.
    RecordReader(const nlohmann::json& obj, std::string_view record_name);

    // Fails with "invalid type: {found}, expected struct {record_name}" for a non-object.
    [[nodiscard]] static Result<RecordReader> open(const nlohmann::json& value,
                                                   std::string_view record_name);

    // Whether the field is missing, null or present (first of its names found; duplicates
    // are reported by the getters).
    Presence presence(FieldNames names) const;

    [[nodiscard]] Result<std::optional<std::string>> text(FieldNames names) const;
    [[nodiscard]] Result<std::string> text_or(FieldNames names, std::string_view fallback) const;
    [[nodiscard]] Result<std::string> required_text(FieldNames names) const;

    [[nodiscard]] Result<std::optional<bool>> boolean(FieldNames names) const;
    [[nodiscard]] Result<bool> boolean_or(FieldNames names, bool fallback) const;

    [[nodiscard]] Result<std::optional<std::int64_t>> i64(FieldNames names) const;
    [[nodiscard]] Result<std::int64_t> i64_or(FieldNames names, std::int64_t fallback) const;
    [[nodiscard]] Result<std::int64_t> required_i64(FieldNames names) const;

    [[nodiscard]] Result<std::optional<std::int32_t>> i32(FieldNames names) const;
    [[nodiscard]] Result<std::int32_t> i32_or(FieldNames names, std::int32_t fallback) const;

    // Any JSON number, as a double.
    [[nodiscard]] Result<std::optional<double>> number(FieldNames names) const;
    [[nodiscard]] Result<double> number_or(FieldNames names, double fallback) const;

    // Any JSON value except null, unchanged.
    [[nodiscard]] Result<std::optional<nlohmann::json>> value(FieldNames names) const;

    [[nodiscard]] Result<std::optional<std::vector<std::string>>> text_list(FieldNames names) const;
    // Missing gives the empty list.
    [[nodiscard]] Result<std::vector<std::string>> text_list_or_empty(FieldNames names) const;

    // A JSON object, unchanged; read it with another RecordReader.
    [[nodiscard]] Result<std::optional<nlohmann::json>> object(FieldNames names) const;

    // A JSON array, its elements unchanged.
    [[nodiscard]] Result<std::optional<std::vector<nlohmann::json>>> list(FieldNames names) const;
    // Missing gives the empty list.
    [[nodiscard]] Result<std::vector<nlohmann::json>> list_or_empty(FieldNames names) const;

    // The field's value (null included), nullptr when missing; fails on a duplicate.
    [[nodiscard]] Result<const nlohmann::json*> find(FieldNames names) const;

private:
    template <class T>
    Result<T> get(FieldNames names, record::Rule rule, T fallback = {}) const;

    const nlohmann::json* obj_;
    std::string_view record_name_;
};

}  // namespace zemlo
