#include "core/record.h"

#include <fmt/format.h>

#include "core/json.h"

namespace zemlo {
namespace {

Result<nlohmann::json> read_any(const nlohmann::json& v) {
    return v;
}

Result<nlohmann::json> read_object(const nlohmann::json& v) {
    if (!v.is_object()) return json::invalid_type(v, json::kExpectMap);
    return v;
}

Result<std::vector<nlohmann::json>> read_list(const nlohmann::json& v) {
    if (!v.is_array()) return json::invalid_type(v, json::kExpectList);
    return v.get<std::vector<nlohmann::json>>();
}

}  // namespace

RecordReader::RecordReader(const nlohmann::json& obj, std::string_view record_name)
    : obj_(&obj), record_name_(record_name) {}

Result<RecordReader> RecordReader::open(const nlohmann::json& value, std::string_view record_name) {
    if (!value.is_object()) {
        return json::invalid_type(value, fmt::format("struct {}", record_name));
    }
    return RecordReader(value, record_name);
}

Result<const nlohmann::json*> RecordReader::find(FieldNames names) const {
    if (!obj_->is_object()) {
        return json::invalid_type(*obj_, fmt::format("struct {}", record_name_));
    }
    const nlohmann::json* found = nullptr;
    for (const std::string_view name : names) {
        const auto it = obj_->find(name);
        if (it == obj_->end()) continue;
        if (found != nullptr) return make_error(fmt::format("duplicate field `{}`", names.first()));
        found = &*it;
    }
    return found;
}

Presence RecordReader::presence(FieldNames names) const {
    if (!obj_->is_object()) return Presence::Missing;
    for (const std::string_view name : names) {
        const auto it = obj_->find(name);
        if (it != obj_->end()) return it->is_null() ? Presence::Null : Presence::Present;
    }
    return Presence::Missing;
}

template <class T, class Read>
Result<std::optional<T>> RecordReader::optional_of(FieldNames names, Read read) const {
    const nlohmann::json* v = ZTRY(find(names));
    if (v == nullptr || v->is_null()) return std::optional<T>{};
    return std::optional<T>{ZTRY(read(*v))};
}

template <class T, class Read>
Result<T> RecordReader::or_default(FieldNames names, Read read, T fallback) const {
    const nlohmann::json* v = ZTRY(find(names));
    if (v == nullptr) return fallback;
    return read(*v);
}

template <class T, class Read>
Result<T> RecordReader::required(FieldNames names, Read read) const {
    const nlohmann::json* v = ZTRY(find(names));
    if (v == nullptr) return make_error(fmt::format("missing field `{}`", names.first()));
    return read(*v);
}

Result<std::optional<std::string>> RecordReader::text(FieldNames names) const {
    return optional_of<std::string>(names, json::read_text);
}

Result<std::string> RecordReader::text_or(FieldNames names, std::string_view fallback) const {
    return or_default<std::string>(names, json::read_text, std::string(fallback));
}

Result<std::string> RecordReader::required_text(FieldNames names) const {
    return required<std::string>(names, json::read_text);
}

Result<std::optional<bool>> RecordReader::boolean(FieldNames names) const {
    return optional_of<bool>(names, json::read_bool);
}

Result<bool> RecordReader::boolean_or(FieldNames names, bool fallback) const {
    return or_default<bool>(names, json::read_bool, fallback);
}

Result<std::optional<std::int64_t>> RecordReader::i64(FieldNames names) const {
    return optional_of<std::int64_t>(names, json::read_i64);
}

Result<std::int64_t> RecordReader::i64_or(FieldNames names, std::int64_t fallback) const {
    return or_default<std::int64_t>(names, json::read_i64, fallback);
}

Result<std::int64_t> RecordReader::required_i64(FieldNames names) const {
    return required<std::int64_t>(names, json::read_i64);
}

Result<std::optional<std::int32_t>> RecordReader::i32(FieldNames names) const {
    return optional_of<std::int32_t>(names, json::read_i32);
}

Result<std::int32_t> RecordReader::i32_or(FieldNames names, std::int32_t fallback) const {
    return or_default<std::int32_t>(names, json::read_i32, fallback);
}

Result<std::optional<double>> RecordReader::number(FieldNames names) const {
    return optional_of<double>(names, json::read_f64);
}

Result<double> RecordReader::number_or(FieldNames names, double fallback) const {
    return or_default<double>(names, json::read_f64, fallback);
}

Result<std::optional<nlohmann::json>> RecordReader::value(FieldNames names) const {
    return optional_of<nlohmann::json>(names, read_any);
}

Result<std::optional<std::vector<std::string>>> RecordReader::text_list(FieldNames names) const {
    return optional_of<std::vector<std::string>>(names, json::read_text_list);
}

Result<std::vector<std::string>> RecordReader::text_list_or_empty(FieldNames names) const {
    return or_default<std::vector<std::string>>(names, json::read_text_list, {});
}

Result<std::optional<nlohmann::json>> RecordReader::object(FieldNames names) const {
    return optional_of<nlohmann::json>(names, read_object);
}

Result<std::optional<std::vector<nlohmann::json>>> RecordReader::list(FieldNames names) const {
    return optional_of<std::vector<nlohmann::json>>(names, read_list);
}

Result<std::vector<nlohmann::json>> RecordReader::list_or_empty(FieldNames names) const {
    return or_default<std::vector<nlohmann::json>>(names, read_list, {});
}

}  // namespace zemlo
