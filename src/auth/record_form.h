#pragma once

#include <initializer_list>
#include <string_view>

#include <nlohmann/json.hpp>

#include "core/result.h"

namespace zemlo::auth {

// The records of the sign-in service and the stored session are read as JSON objects, or as an
// array holding exactly one value per field in field order. Gives the object form of `value`;
// errors name the record as "struct <record>".
[[nodiscard]] Result<nlohmann::json> record_object(const nlohmann::json& value,
                                                   std::initializer_list<std::string_view> fields,
                                                   std::string_view record);

}  // namespace zemlo::auth
