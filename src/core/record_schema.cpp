/*
 * Supplies the non-template part of record reading: the paths that errors carry, and the lookup
 * that decides what a missing or null member means. The header's read_at opens an ObjectReader on
 * a value, then reads each member through locate, whose answer is converted or, when nullptr,
 * leaves the member none or at its initialiser.
 */
#include "core/record_schema.h"

#include <iterator>

#include <fmt/format.h>

namespace zemlo::record {

Place Place::member(std::string_view name) const {
    // With paths off, a child is a copy of this root, so deeper errors carry at most the root's
    // own text.
    if (!named_) return *this;
    Place out;
    out.parent_ = this;
    out.name_ = name;
    return out;
}

Place Place::element(std::size_t index) const {
    if (!named_) return *this;
    Place out;
    out.parent_ = this;
    out.index_ = index;
    out.is_element_ = true;
    return out;
}

void Place::append_path(std::string& out) const {
    if (parent_ == nullptr) {
        out += root_;
        return;
    }
    // Ancestors write first: root "items", element 2, member "url" grows as "items", "items[2]",
    // "items[2].url".
    parent_->append_path(out);
    if (is_element_) {
        fmt::format_to(std::back_inserter(out), "[{}]", index_);
    } else {
        // Under an empty root the first member gives "id", not ".id".
        if (!out.empty()) out += '.';
        out += name_;
    }
}

std::string Place::path() const {
    std::string out;
    append_path(out);
    return out;
}

Error Place::frame(std::string_view error) const {
    const std::string path = this->path();
    if (path.empty()) return make_error(std::string(error));
    return make_error(fmt::format("{}: {}", path, error));
}

Result<ObjectReader> ObjectReader::open(const nlohmann::json& value, std::string_view record_name,
                                        Place place) {
    if (!value.is_object()) {
        return place.frame(json::invalid_type(value, fmt::format("struct {}", record_name)).text);
    }
    return ObjectReader(value, record_name, std::move(place));
}

Result<const nlohmann::json*> ObjectReader::locate(FieldNames names, Rule rule) const {
    auto found = reader_.find(names);
    if (!found.ok()) return place_.frame(found.error());
    const nlohmann::json* value = found.value();
    if (value == nullptr && rule == Rule::Required) {
        return place_.frame(fmt::format("missing field `{}`", names.first()));
    }
    const bool null_is_none = rule == Rule::Optional || rule == Rule::WhenPresent;
    // Under the other rules null stays a value, so the type conversion gets to judge it.
    if (value != nullptr && value->is_null() && null_is_none) value = nullptr;
    return value;
}

Result<nlohmann::json> object_from_array(const nlohmann::json& value,
                                         std::span<const std::string_view> names,
                                         std::string_view record_name) {
    // Both length checks must precede the loop, which indexes without bounds checks.
    if (value.size() < names.size()) {
        return make_error(fmt::format("invalid length {}, expected struct {} with {} elements",
                                      value.size(), record_name, names.size()));
    }
    if (value.size() > names.size()) {
        return make_error(
            fmt::format("invalid length {}, expected fewer elements in array", value.size()));
    }
    nlohmann::json object = nlohmann::json::object();
    // Elements are copied, so moving texts out of the result later leaves the source array intact.
    for (std::size_t i = 0; i < names.size(); ++i) object[std::string(names[i])] = value[i];
    return object;
}

}  // namespace zemlo::record
