/*
 * Answers each lookup with nothing, whatever is asked: no registry value, no environment variable,
 * a missing path. A browser search through this probe therefore gives the same result on any
 * machine.
 */
#pragma once

#include <optional>
#include <string>

#include "shell/browsers.h"

namespace zemlo::test {

// A system without any installed browser.
class NoBrowsers final : public shell::BrowserProbe {
public:
    std::optional<shell::RegistryValue> read_default_value(shell::RegistryRoot,
                                                           const std::string&) override {
        return std::nullopt;
    }
    std::optional<std::string> env(const char*) override { return std::nullopt; }
    shell::PathKind path_kind(const std::string&) override { return shell::PathKind::Missing; }
};

}  // namespace zemlo::test
