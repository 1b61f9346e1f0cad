#pragma once

// The shell's services the page reaches as "plugin:<service>|<command>", and the registry that
// holds them.

#include <map>
#include <memory>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "core/result.h"
#include "shell/gate.h"
#include "shell/invoke.h"

namespace zemlo::shell {

class Service {
public:
    virtual ~Service() = default;
    virtual std::string_view name() const = 0;
    // Takes the call and answers it, now or later; false when the service has no such command.
    virtual bool handle(std::string_view command, InvokeCall& call, const Scopes& scopes) = 0;
};

// A service that declares its commands in one table: `Self::commands()` gives the rows, each with
// a `name`, and `Self::run(row, call, scopes)` carries out the row asked for and answers the call.
template <class Self>
class TableService : public Service {
public:
    bool handle(std::string_view command, InvokeCall& call, const Scopes& scopes) final {
        for (const auto& row : Self::commands()) {
            if (row.name != command) continue;
            static_cast<Self&>(*this).run(row, call, scopes);
            return true;
        }
        return false;
    }
};

// What most commands give: the JSON value of the answer, or the error text.
using Answer = Result<nlohmann::ordered_json>;

// Resolves the call with the answer as compact JSON text, or rejects it with the error text.
void answer(const Resolver& resolver, Answer result);
void answer(const InvokeCall& call, Answer result);
// Null for a step that gives nothing.
Answer done(Result<void> result);

class ServiceRegistry {
public:
    void add(std::unique_ptr<Service> service);
    Service* find(std::string_view name) const;

private:
    std::map<std::string, std::unique_ptr<Service>, std::less<>> services_;
};

}  // namespace zemlo::shell
