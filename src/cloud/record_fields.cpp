#include "cloud/record_fields.h"

#include <fmt/format.h>

#include "core/json.h"

namespace zemlo::cloud {
namespace {

Error at(std::string_view path, const std::string& error) {
    if (path.empty()) return make_error(error);
    return make_error(fmt::format("{}: {}", path, error));
}

}  // namespace

Result<FieldReader> FieldReader::open(const nlohmann::json& value, std::string_view record_name,
                                      std::string path) {
    auto reader = RecordReader::open(value, record_name);
    if (!reader.ok()) return at(path, reader.error());
    return FieldReader(reader.take(), std::move(path));
}

std::string FieldReader::child_path(std::string_view field) const {
    return path_.empty() ? std::string(field) : fmt::format("{}.{}", path_, field);
}

Error FieldReader::frame(FieldNames names, const std::string& error) const {
    // Missing and duplicate members are faults of the object; anything else of the member.
    if (error.starts_with("missing field `") || error.starts_with("duplicate field `")) {
        return at(path_, error);
    }
    return at(child_path(names.first()), error);
}

Error FieldReader::missing(FieldNames names) const {
    return at(path_, fmt::format("missing field `{}`", names.first()));
}

Error FieldReader::type_error(FieldNames names, const nlohmann::json& found,
                              std::string_view expected) const {
    return frame(names, json::invalid_type(found, expected).text);
}

Result<std::optional<std::string>> FieldReader::text(FieldNames names) const {
    return located(names, reader_.text(names));
}

Result<std::string> FieldReader::text_or(FieldNames names, std::string_view fallback) const {
    return located(names, reader_.text_or(names, fallback));
}

Result<std::string> FieldReader::required_text(FieldNames names) const {
    return located(names, reader_.required_text(names));
}

Result<std::optional<bool>> FieldReader::boolean(FieldNames names) const {
    return located(names, reader_.boolean(names));
}

Result<bool> FieldReader::boolean_or(FieldNames names, bool fallback) const {
    return located(names, reader_.boolean_or(names, fallback));
}

Result<bool> FieldReader::required_boolean(FieldNames names) const {
    const nlohmann::json* v = ZTRY(located(names, reader_.find(names)));
    if (v == nullptr) return missing(names);
    return located(names, json::read_bool(*v));
}

Result<std::optional<std::int32_t>> FieldReader::i32(FieldNames names) const {
    return located(names, reader_.i32(names));
}

Result<std::optional<double>> FieldReader::number(FieldNames names) const {
    return located(names, reader_.number(names));
}

Result<double> FieldReader::number_or(FieldNames names, double fallback) const {
    return located(names, reader_.number_or(names, fallback));
}

Result<std::optional<std::vector<std::string>>> FieldReader::text_list(FieldNames names) const {
    return located(names, reader_.text_list(names));
}

Result<std::vector<std::string>> FieldReader::text_list_or_empty(FieldNames names) const {
    return located(names, reader_.text_list_or_empty(names));
}

Result<std::optional<std::vector<nlohmann::json>>> FieldReader::list(FieldNames names) const {
    return located(names, reader_.list(names));
}

Result<nlohmann::json> FieldReader::required_value(FieldNames names) const {
    const nlohmann::json* v = ZTRY(located(names, reader_.find(names)));
    if (v == nullptr) return missing(names);
    return *v;
}

OrderedJson or_null(const std::optional<std::string>& v) {
    return v ? OrderedJson(*v) : OrderedJson(nullptr);
}

OrderedJson or_null(const std::optional<bool>& v) {
    return v ? OrderedJson(*v) : OrderedJson(nullptr);
}

OrderedJson or_null(const std::optional<std::int32_t>& v) {
    return v ? OrderedJson(*v) : OrderedJson(nullptr);
}

OrderedJson or_null(const std::optional<double>& v) {
    return v ? OrderedJson(*v) : OrderedJson(nullptr);
}

OrderedJson or_null(const std::optional<std::vector<std::string>>& v) {
    return v ? OrderedJson(*v) : OrderedJson(nullptr);
}

OrderedJson or_null(const std::optional<nlohmann::json>& v) {
    return v ? to_ordered(*v) : OrderedJson(nullptr);
}

OrderedJson to_ordered(const nlohmann::json& v) {
    return OrderedJson(v);
}

}  // namespace zemlo::cloud
