/*
 * Routes each request to a control endpoint, a scripted reply, a path handler, a prefix handler or
 * a 404, in that order, and keeps what tests ask about later: the requests seen and the
 * credentials they or their replies carried. Control requests return before anything is recorded,
 * so reading the log does not change it. One mutex guards the log and the secrets and is free
 * while a handler runs, so a handler may call handle again. The handler tables have no lock and
 * must be filled before serving.
 */
#include "fake_cloud.h"

#include <nlohmann/json.hpp>

#include "core/log.h"
#include "core/text.h"

namespace zemlo::fake_cloud {

namespace {

using nlohmann::ordered_json;
using test::HttpReply;
using test::HttpRequest;

constexpr std::string_view kControl = "/__control/";

HttpReply json_reply(int status, const ordered_json& value) {
    return HttpReply::json(status, value.dump());
}

HttpReply failure(int status, std::string_view code, std::string_view error) {
    return json_reply(status, {{"ok", false}, {"code", code}, {"error", error}});
}

// Header names are lower-cased so that a test finds them whatever case the client used. Text is
// made valid UTF-8 first, because nlohmann's dump throws on invalid bytes.
ordered_json describe(const HttpRequest& r) {
    ordered_json headers = ordered_json::object();
    for (const auto& [name, value] : r.headers) {
        std::string key = text::ascii_lower(name);
        std::string v = text::lossy_utf8(value);
        // A repeated header becomes one entry: "Accept: a" and "accept: b" give "accept" with the
        // value "a, b".
        if (headers.contains(key))
            headers[key] = headers[key].get<std::string>() + ", " + v;
        else
            headers[key] = v;
    }
    return {{"method", r.method},
            {"path", text::lossy_utf8(r.target)},
            {"headers", std::move(headers)},
            {"body", text::lossy_utf8(r.body)}};
}

// Part of a name is enough for the first three words, so access_token counts, but the code needs
// its full name: the plain "code" key of an error envelope is not taken for a secret.
bool secret_name(std::string_view name) {
    const std::string lower = text::ascii_lower(name);
    return lower.find("token") != std::string::npos || lower.find("secret") != std::string::npos ||
           lower.find("password") != std::string::npos || lower == "verification_code";
}

// The flag is handed down, so in {"tokens": {"a": "x"}} the x is collected although its own key
// says nothing. Numbers are kept as their JSON text, booleans and nulls are passed over.
void collect_secrets(const nlohmann::json& value, bool secret, std::set<std::string>& out) {
    if (value.is_object()) {
        for (const auto& [name, member] : value.items())
            collect_secrets(member, secret || secret_name(name), out);
    } else if (value.is_array()) {
        for (const auto& item : value) collect_secrets(item, secret, out);
    } else if (secret && value.is_string()) {
        out.insert(value.get<std::string>());
    } else if (secret && value.is_number()) {
        out.insert(value.dump());
    }
}

}  // namespace

void FakeCloud::note_secrets(const HttpRequest& request, const HttpReply& reply) {
    std::lock_guard lock(log_mu_);
    for (const auto& [name, value] : request.headers) {
        // 7 is the length of "Bearer ", so the bare token is stored, in the form in which it could
        // turn up in a log.
        if (text::ascii_lower(name) == "authorization" && value.starts_with("Bearer "))
            secrets_.insert(value.substr(7));
    }
    for (const std::string* body : {&request.body, &reply.body}) {
        // The last argument turns exceptions off: an empty or non-JSON body gives a discarded
        // value and is skipped.
        auto parsed = nlohmann::json::parse(*body, nullptr, false);
        if (!parsed.is_discarded()) collect_secrets(parsed, false, secrets_);
    }
}

void FakeCloud::add_handler(std::string path, Handler handler) {
    handlers_.insert_or_assign(std::move(path), std::move(handler));
}

void FakeCloud::add_prefix_handler(std::string prefix, Handler handler) {
    prefix_handlers_.emplace_back(std::move(prefix), std::move(handler));
}

void FakeCloud::add_control(std::string name, Handler handler) {
    controls_.insert_or_assign(std::move(name), std::move(handler));
}

HttpReply FakeCloud::handle(const HttpRequest& request) {
    std::string path = request.path();
    if (path.starts_with(kControl)) return control(request);

    record(request);
    HttpReply reply;
    // When a script answers, the stateful handler does not run, so its state stays as it was.
    if (auto scripted = scripts_.take(request.method, path))
        reply = std::move(*scripted);
    else if (auto it = handlers_.find(path); it != handlers_.end())
        reply = it->second(request);
    else
        reply = by_prefix(request, path);
    note_secrets(request, reply);
    logf("[fake-cloud] {} {} -> {}{}", request.method, text::lossy_utf8(path), reply.status,
         reply.mode == test::ReplyMode::Drop ? " (dropped)" : "");
    return reply;
}

HttpReply FakeCloud::by_prefix(const HttpRequest& request, const std::string& path) {
    // The first registered match wins, not the longest: with /a added before /a/b, a request for
    // /a/b/c goes to /a.
    for (const auto& [prefix, handler] : prefix_handlers_)
        if (path.starts_with(prefix)) return handler(request);
    return failure(404, "NOT_FOUND", "no such function");
}

void FakeCloud::record(const HttpRequest& request) {
    std::lock_guard lock(log_mu_);
    log_.push_back(request);
}

HttpReply FakeCloud::control(const HttpRequest& request) {
    std::string name = request.path().substr(kControl.size());
    const std::string& method = request.method;

    if (name == "health") {
        return method == "GET" ? HttpReply::text(200, "ok")
                               : failure(405, "METHOD_NOT_ALLOWED", "use GET");
    }
    if (name == "requests") {
        if (method != "GET") return failure(405, "METHOD_NOT_ALLOWED", "use GET");
        ordered_json list = ordered_json::array();
        std::lock_guard lock(log_mu_);
        for (const auto& r : log_) list.push_back(describe(r));
        return json_reply(200, list);
    }
    if (name == "secrets") {
        if (method != "GET") return failure(405, "METHOD_NOT_ALLOWED", "use GET");
        std::lock_guard lock(log_mu_);
        return json_reply(200, ordered_json(secrets_));
    }
    if (name == "reset") {
        if (method != "POST") return failure(405, "METHOD_NOT_ALLOWED", "use POST");
        // Handlers keep their own state through a reset; just the scripts and the request log are
        // emptied.
        scripts_.clear();
        std::lock_guard lock(log_mu_);
        log_.clear();
        return json_reply(200, {{"ok", true}});
    }
    if (name == "script") {
        if (method != "POST") return failure(405, "METHOD_NOT_ALLOWED", "use POST");
        auto value = nlohmann::json::parse(request.body, nullptr, false);
        if (value.is_discarded()) return failure(400, "BAD_INPUT", "script is not JSON");
        // The script is queued only once it has parsed in full, so a refused one adds nothing.
        auto script = parse_script(value);
        if (!script.ok()) return failure(400, "BAD_INPUT", script.error());
        scripts_.add(script.take());
        return json_reply(200, {{"ok", true}});
    }
    // Looked up after the built-in names, so a control registered as "reset" or "health" would not
    // be reached.
    if (auto it = controls_.find(name); it != controls_.end()) return it->second(request);
    return failure(404, "NOT_FOUND", "no such control");
}

}  // namespace zemlo::fake_cloud
