#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include <nlohmann/json.hpp>

#include "core/record.h"
#include "core/record_schema.h"
#include "core/result.h"

// The records of cloud replies are declared with core/record_schema.h: unknown members skipped,
// a member given under two of its names a duplicate, optional members taking JSON null as none,
// defaulted ones refusing it, errors naming where they happened
// ("items[2].url: invalid type: null, expected a string").
namespace zemlo::cloud {

using OrderedJson = nlohmann::ordered_json;

using record::defaulted;
using record::optional;
using record::required;
using record::when_present;

// Reads a record by hand, for one whose reading a table cannot declare; the rules and error texts
// are those of the declared records.
class FieldReader {
public:
    // `path` locates the object inside the reply ("" for the reply itself).
    [[nodiscard]] static Result<FieldReader> open(const nlohmann::json& value,
                                                  std::string_view record_name,
                                                  std::string path = {});

    // The member by `rule`, as a T (a std::optional for the optional rules); `fallback` is what
    // a defaulted member missing from the object gives.
    template <class T>
    [[nodiscard]] Result<T> get(FieldNames names, record::Rule rule, T fallback = {}) const {
        ZTRY(object_.read(names, rule, fallback));
        return fallback;
    }

    [[nodiscard]] Result<std::optional<std::string>> text(FieldNames names) const {
        return get<std::optional<std::string>>(names, record::Rule::Optional);
    }

private:
    explicit FieldReader(record::ObjectReader object) : object_(std::move(object)) {}

    record::ObjectReader object_;
};

// A free-form value as it goes out: object members in ascending byte order at every depth.
OrderedJson to_ordered(const nlohmann::json& v);

}  // namespace zemlo::cloud
