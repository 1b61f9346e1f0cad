/*
 * Opens JSON objects for hand-written reading and converts free-form values for output.
 */
#include "cloud/record_fields.h"

namespace zemlo::cloud {

Result<FieldReader> FieldReader::open(const nlohmann::json& value, std::string_view record_name,
                                      std::string path) {
    return FieldReader(
        ZTRY(record::ObjectReader::open(value, record_name, record::Place(std::move(path)))));
}

OrderedJson to_ordered(const nlohmann::json& v) {
    // Plain json iterates its members by key, so insertion order here is byte order.
    return OrderedJson(v);
}

}  // namespace zemlo::cloud
