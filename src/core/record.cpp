/*
 * Gives typed access to the fields of one JSON object. The typed getters differ only in the type
 * and rule they pass to get(), which hands the reading to record::ObjectReader; object() adds a
 * check of its own on top of value(). find() and presence() search the names themselves and treat
 * duplicates differently.
 */
#include "core/record.h"

#include <fmt/format.h>

#include "core/json.h"
#include "core/record_schema.h"

namespace zemlo {

using record::Rule;

// The name is kept as a view, so its characters must outlive the reader, just as the object must.
RecordReader::RecordReader(const nlohmann::json& obj, std::string_view record_name)
    : obj_(&obj), record_name_(record_name) {}

Result<RecordReader> RecordReader::open(const nlohmann::json& value, std::string_view record_name) {
    if (!value.is_object()) {
        return json::invalid_type(value, fmt::format("struct {}", record_name));
    }
    return RecordReader(value, record_name);
}

Result<const nlohmann::json*> RecordReader::find(FieldNames names) const {
    // The constructor takes any JSON value, so a reader not made by open() may hold a non-object.
    if (!obj_->is_object()) {
        return json::invalid_type(*obj_, fmt::format("struct {}", record_name_));
    }
    const nlohmann::json* found = nullptr;
    for (const std::string_view name : names) {
        const auto it = obj_->find(name);
        if (it == obj_->end()) continue;
        // Goes through all names even after a hit. With names "createdAt" and "created_at" both
        // present, the error names `createdAt`, even if the values are equal. A name listed twice
        // would count as a duplicate too.
        if (found != nullptr) return make_error(fmt::format("duplicate field `{}`", names.first()));
        // Points into the caller's JSON, so it is good only while that value lives and is not
        // changed.
        found = &*it;
    }
    return found;
}

Presence RecordReader::presence(FieldNames names) const {
    if (!obj_->is_object()) return Presence::Missing;
    for (const std::string_view name : names) {
        const auto it = obj_->find(name);
        // Stops at the first name found: with "a" null and "b" 1, asking for "a" then "b" gives
        // Null.
        if (it != obj_->end()) return it->is_null() ? Presence::Null : Presence::Present;
    }
    return Presence::Missing;
}

// The getters are the declared records' member reading, without paths in the errors.
template <class T>
Result<T> RecordReader::get(FieldNames names, Rule rule, T fallback) const {
    const auto object =
        ZTRY(record::ObjectReader::open(*obj_, record_name_, record::Place({}, false)));
    // `fallback` is also the output: a missing field under Rule::Defaulted leaves it as passed in,
    // and errors return before it is used.
    ZTRY(object.read(names, rule, fallback));
    return fallback;
}

Result<std::optional<std::string>> RecordReader::text(FieldNames names) const {
    return get<std::optional<std::string>>(names, Rule::Optional);
}

Result<std::string> RecordReader::text_or(FieldNames names, std::string_view fallback) const {
    // The type to read is deduced from the fallback, so the view has to become a std::string
    // first.
    return get(names, Rule::Defaulted, std::string(fallback));
}

Result<std::string> RecordReader::required_text(FieldNames names) const {
    return get<std::string>(names, Rule::Required);
}

Result<std::optional<bool>> RecordReader::boolean(FieldNames names) const {
    return get<std::optional<bool>>(names, Rule::Optional);
}

Result<bool> RecordReader::boolean_or(FieldNames names, bool fallback) const {
    return get(names, Rule::Defaulted, fallback);
}

Result<std::optional<std::int64_t>> RecordReader::i64(FieldNames names) const {
    return get<std::optional<std::int64_t>>(names, Rule::Optional);
}

Result<std::int64_t> RecordReader::i64_or(FieldNames names, std::int64_t fallback) const {
    return get(names, Rule::Defaulted, fallback);
}

Result<std::int64_t> RecordReader::required_i64(FieldNames names) const {
    return get<std::int64_t>(names, Rule::Required);
}

Result<std::optional<std::int32_t>> RecordReader::i32(FieldNames names) const {
    return get<std::optional<std::int32_t>>(names, Rule::Optional);
}

Result<std::int32_t> RecordReader::i32_or(FieldNames names, std::int32_t fallback) const {
    return get(names, Rule::Defaulted, fallback);
}

Result<std::optional<double>> RecordReader::number(FieldNames names) const {
    return get<std::optional<double>>(names, Rule::Optional);
}

Result<double> RecordReader::number_or(FieldNames names, double fallback) const {
    return get(names, Rule::Defaulted, fallback);
}

Result<std::optional<nlohmann::json>> RecordReader::value(FieldNames names) const {
    return get<std::optional<nlohmann::json>>(names, Rule::Optional);
}

Result<std::optional<std::vector<std::string>>> RecordReader::text_list(FieldNames names) const {
    return get<std::optional<std::vector<std::string>>>(names, Rule::Optional);
}

Result<std::vector<std::string>> RecordReader::text_list_or_empty(FieldNames names) const {
    // With no fallback given, get() starts from an empty vector, which is what a missing field
    // returns. Null is still an error here, unlike in text_list().
    return get<std::vector<std::string>>(names, Rule::Defaulted);
}

Result<std::optional<nlohmann::json>> RecordReader::object(FieldNames names) const {
    auto found = ZTRY(value(names));
    // value() accepts any type and has already turned null into none, so only other non-objects
    // fail here: 5 is an error, null is not.
    if (found && !found->is_object()) return json::invalid_type(*found, json::kExpectMap);
    return found;
}

Result<std::optional<std::vector<nlohmann::json>>> RecordReader::list(FieldNames names) const {
    return get<std::optional<std::vector<nlohmann::json>>>(names, Rule::Optional);
}

Result<std::vector<nlohmann::json>> RecordReader::list_or_empty(FieldNames names) const {
    // As in text_list_or_empty(), only a missing field gives the empty list; use list() where null
    // is allowed.
    return get<std::vector<nlohmann::json>>(names, Rule::Defaulted);
}

}  // namespace zemlo
