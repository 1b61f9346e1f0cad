#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "core/record.h"
#include "core/result.h"

// Reading and writing the records of cloud replies. Readers follow one rule set: unknown
// members are skipped, a field present under two of its names is a duplicate, optional fields
// take JSON null as none, defaulted fields refuse null. Errors name where they happened
// ("items[2].url: invalid type: null, expected a string"), so a refused reply says which member
// broke it.
namespace zemlo::cloud {

using OrderedJson = nlohmann::ordered_json;

class FieldReader {
public:
    // `path` locates the object inside the reply ("" for the reply itself).
    [[nodiscard]] static Result<FieldReader> open(const nlohmann::json& value,
                                                  std::string_view record_name,
                                                  std::string path = {});

    [[nodiscard]] Result<std::optional<std::string>> text(FieldNames names) const;
    [[nodiscard]] Result<std::string> text_or(FieldNames names, std::string_view fallback) const;
    [[nodiscard]] Result<std::string> required_text(FieldNames names) const;
    [[nodiscard]] Result<std::optional<bool>> boolean(FieldNames names) const;
    [[nodiscard]] Result<bool> boolean_or(FieldNames names, bool fallback) const;
    [[nodiscard]] Result<bool> required_boolean(FieldNames names) const;
    [[nodiscard]] Result<std::optional<std::int32_t>> i32(FieldNames names) const;
    [[nodiscard]] Result<std::optional<double>> number(FieldNames names) const;
    [[nodiscard]] Result<double> number_or(FieldNames names, double fallback) const;
    [[nodiscard]] Result<std::optional<std::vector<std::string>>> text_list(FieldNames names) const;
    [[nodiscard]] Result<std::vector<std::string>> text_list_or_empty(FieldNames names) const;
    // An array whose elements are kept as they are.
    [[nodiscard]] Result<std::optional<std::vector<nlohmann::json>>> list(FieldNames names) const;
    // Any JSON value, null included; missing fails.
    [[nodiscard]] Result<nlohmann::json> required_value(FieldNames names) const;

    // A nested record: `Record::read(value, path)` with the path of the field.
    template <class Record>
    [[nodiscard]] Result<std::optional<Record>> record(FieldNames names) const {
        const nlohmann::json* v = ZTRY(located(names, reader_.find(names)));
        if (v == nullptr || v->is_null()) return std::optional<Record>{};
        return std::optional<Record>{ZTRY(Record::read(*v, child_path(names.first())))};
    }
    template <class Record>
    [[nodiscard]] Result<Record> required_record(FieldNames names) const {
        const nlohmann::json* v = ZTRY(located(names, reader_.find(names)));
        if (v == nullptr) return missing(names);
        return Record::read(*v, child_path(names.first()));
    }

    // Lists of nested records: optional (null is none), empty when missing, or required; null is
    // a type error for the last two.
    template <class Record>
    [[nodiscard]] Result<std::optional<std::vector<Record>>> record_list(FieldNames names) const {
        const auto items = ZTRY(list(names));
        if (!items) return std::optional<std::vector<Record>>{};
        return std::optional<std::vector<Record>>{ZTRY(read_each<Record>(names, *items))};
    }
    template <class Record>
    [[nodiscard]] Result<std::vector<Record>> record_list_or_empty(FieldNames names) const {
        const nlohmann::json* v = ZTRY(located(names, reader_.find(names)));
        if (v == nullptr) return std::vector<Record>{};
        if (!v->is_array()) return type_error(names, *v, "a sequence");
        return read_each<Record>(names, v->get<std::vector<nlohmann::json>>());
    }
    template <class Record>
    [[nodiscard]] Result<std::vector<Record>> required_record_list(FieldNames names) const {
        const nlohmann::json* v = ZTRY(located(names, reader_.find(names)));
        if (v == nullptr) return missing(names);
        if (!v->is_array()) return type_error(names, *v, "a sequence");
        return read_each<Record>(names, v->get<std::vector<nlohmann::json>>());
    }

private:
    FieldReader(RecordReader reader, std::string path) : reader_(reader), path_(std::move(path)) {}

    std::string child_path(std::string_view field) const;
    // Frames a field's error with the place it refers to.
    template <class T>
    Result<T> located(FieldNames names, Result<T> r) const {
        if (r.ok()) return r;
        return frame(names, r.error());
    }
    Error frame(FieldNames names, const std::string& error) const;
    Error missing(FieldNames names) const;
    Error type_error(FieldNames names, const nlohmann::json& found,
                     std::string_view expected) const;

    template <class Record>
    Result<std::vector<Record>> read_each(FieldNames names,
                                          const std::vector<nlohmann::json>& items) const {
        std::vector<Record> out;
        out.reserve(items.size());
        for (std::size_t i = 0; i < items.size(); ++i) {
            out.push_back(ZTRY(
                Record::read(items[i], child_path(names.first()) + "[" + std::to_string(i) + "]")));
        }
        return out;
    }

    RecordReader reader_;
    std::string path_;
};

// Writers: none becomes JSON null.
OrderedJson or_null(const std::optional<std::string>& v);
OrderedJson or_null(const std::optional<bool>& v);
OrderedJson or_null(const std::optional<std::int32_t>& v);
OrderedJson or_null(const std::optional<double>& v);
OrderedJson or_null(const std::optional<std::vector<std::string>>& v);
OrderedJson or_null(const std::optional<nlohmann::json>& v);
OrderedJson to_ordered(const nlohmann::json& v);

template <class Record>
OrderedJson list_to_json(const std::vector<Record>& items) {
    OrderedJson out = OrderedJson::array();
    for (const auto& item : items) out.push_back(item.to_json());
    return out;
}
template <class Record>
OrderedJson list_to_json(const std::optional<std::vector<Record>>& items) {
    return items ? list_to_json(*items) : OrderedJson(nullptr);
}

}  // namespace zemlo::cloud
