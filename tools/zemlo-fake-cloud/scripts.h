#pragma once

#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "core/result.h"
#include "support/loopback_http_server.h"

namespace zemlo::fake_cloud {

struct Script {
    std::string method;  // empty: any method
    std::string path;
    test::HttpReply reply;
    std::optional<int> times;  // uses left; none: until replaced
};

// Reads {"method","path","status","body","headers","delayMs","drop","times"}; a body that is
// not a JSON string is sent as its JSON text.
Result<Script> parse_script(const nlohmann::json& value);

// Scripted replies. Counted scripts serve in the order they were added, ahead of the standing
// script of the same path; a new standing script replaces the old one for its method and path.
class ScriptBook {
public:
    void add(Script script);
    void clear();
    std::optional<test::HttpReply> take(const std::string& method, const std::string& path);

private:
    std::mutex mu_;
    std::vector<Script> counted_;
    std::vector<Script> standing_;
};

}  // namespace zemlo::fake_cloud
