/*
 * Changes the process environment through one private step that first records the old value, then
 * undoes the recorded changes when the object goes.
 */
#pragma once

#include <cstdlib>
#include <initializer_list>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace zemlo::test {

// Sets or unsets environment variables for one scope and puts the old values back afterwards.
class ScopedEnv {
public:
    using Setting = std::pair<std::string, std::optional<std::string>>;

    ScopedEnv() = default;
    ScopedEnv(std::initializer_list<Setting> values) {
        for (const auto& [name, value] : values) put(name, value);
    }
    explicit ScopedEnv(const std::vector<Setting>& values) {
        for (const auto& [name, value] : values) put(name, value);
    }
    ScopedEnv(const ScopedEnv&) = delete;
    ScopedEnv& operator=(const ScopedEnv&) = delete;
    ~ScopedEnv() {
        // Newest first, so a name changed twice ends at its first value: with HOME=/h set to a and
        // then b, the saved values are /h and a, and undoing applies a, then /h.
        for (auto it = saved_.rbegin(); it != saved_.rend(); ++it) apply(it->first, it->second);
    }

    void set(const std::string& name, const std::string& value) { put(name, value); }
    void unset(const std::string& name) { put(name, std::nullopt); }

private:
    void put(const std::string& name, const std::optional<std::string>& value) {
        const char* old = std::getenv(name.c_str());
        // The old value is copied before the change, since setenv or unsetenv may invalidate the
        // pointer from getenv. A null pointer is saved as nullopt, which keeps unset apart from
        // empty.
        saved_.emplace_back(name, old ? std::optional<std::string>(old) : std::nullopt);
        apply(name, value);
    }
    static void apply(const std::string& name, const std::optional<std::string>& value) {
        if (value) {
            ::setenv(name.c_str(), value->c_str(), 1);
        } else {
            ::unsetenv(name.c_str());
        }
    }
    std::vector<Setting> saved_;
};

}  // namespace zemlo::test
