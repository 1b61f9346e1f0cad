/*
 * Builds the page's half of the bridge: a script text with two gaps, filled with the handler name
 * and the run's key. In the page, `invoke` posts a call as JSON text and parks its promise under a
 * number until `__resolve` settles it; an answer for an unknown or already settled number is
 * dropped. `__emit` picks the listeners before calling the first, so one that adds or removes
 * listeners doesn't disturb the round, and one that throws is logged without stopping the others.
 * Payloads arrive as JSON text, parsed anew for each listener.
 */
#include "shell/gtk/bridge_script.h"

#include <openssl/rand.h>

#include <array>

#include <fmt/format.h>

namespace zemlo::shell::gtk {
namespace {

// Promises reject with plain strings: the page compares and shows the text itself.
// `key` is read from a closure, so other frames (which can reach the message handler) cannot
// forge calls, and page code cannot rewrite the bridge's globals.
constexpr std::string_view kScript = R"JS((function () {
  'use strict';
  if (location.protocol !== 'zemlo:') return;
  var handlers = window.webkit && window.webkit.messageHandlers;
  var channel = handlers && handlers[@HANDLER@];
  var key = @KEY@;
  var stringify = JSON.stringify, parse = JSON.parse;
  var pending = new Map();
  var listeners = new Map();
  var nextCall = 1, nextListener = 1;

  // A lone UTF-16 surrogate cannot cross to the native side as text: each becomes U+FFFD, in
  // member names as well as values, so the call is read and answered like any other.
  var surrogate = /[\uD800-\uDFFF]/;
  function wellFormed(s) {
    if (!surrogate.test(s)) return s;
    var out = '';
    for (var i = 0; i < s.length; i++) {
      var c = s.charCodeAt(i);
      if (c >= 0xD800 && c <= 0xDBFF && i + 1 < s.length) {
        var d = s.charCodeAt(i + 1);
        if (d >= 0xDC00 && d <= 0xDFFF) { out += s[i] + s[i + 1]; i++; continue; }
      }
      out += c >= 0xD800 && c <= 0xDFFF ? '\uFFFD' : s[i];
    }
    return out;
  }
  function wellFormedMembers(name, value) {
    if (typeof value === 'string') return wellFormed(value);
    if (value === null || typeof value !== 'object' || Array.isArray(value)) return value;
    var names = Object.keys(value);
    if (!names.some(function (n) { return surrogate.test(n); })) return value;
    var copy = {};
    names.forEach(function (n) { copy[wellFormed(n)] = value[n]; });
    return copy;
  }

  function text(reason) {
    if (typeof reason === 'string') return reason;
    if (reason && typeof reason.message === 'string') return reason.message;
    return String(reason);
  }

  function invoke(cmd, args) {
    return new Promise(function (resolve, reject) {
      if (!channel) { reject('the native bridge is not available'); return; }
      var id = nextCall++;
      var message = { key: key, id: id, cmd: String(cmd) };
      if (args instanceof ArrayBuffer) message.bytes = Array.from(new Uint8Array(args));
      else if (ArrayBuffer.isView(args))
        message.bytes = Array.from(new Uint8Array(args.buffer, args.byteOffset, args.byteLength));
      else if (args !== undefined) message.args = args;
      var body;
      try { body = stringify(message, wellFormedMembers); } catch (e) { reject(text(e)); return; }
      pending.set(id, { resolve: resolve, reject: reject });
      try { channel.postMessage(body); } catch (e) { pending.delete(id); reject(text(e)); }
    });
  }

  function listen(event, handler) {
    if (typeof handler !== 'function') throw new TypeError('listen: handler is not a function');
    var id = nextListener++;
    listeners.set(id, { event: String(event), handler: handler });
    return id;
  }

  function unlisten(id) { listeners.delete(id); }

  function settle(id, ok, payload) {
    var call = pending.get(id);
    if (!call) return;
    pending.delete(id);
    if (!ok) { call.reject(String(payload)); return; }
    var value;
    try { value = parse(payload); } catch (e) { call.reject(text(e)); return; }
    call.resolve(value);
  }

  function deliver(event, payload) {
    var targets = [];
    listeners.forEach(function (l) { if (l.event === event) targets.push(l.handler); });
    targets.forEach(function (handler) {
      try { handler(parse(payload)); } catch (e) { console.error(e); }
    });
  }

  var ipc = Object.freeze({
    invoke: invoke, listen: listen, unlisten: unlisten, __resolve: settle, __emit: deliver
  });
  Object.defineProperty(window, '__ZEMLO_SHELL__', { value: true, enumerable: true });
  Object.defineProperty(window, '__zemloIpc', { value: ipc, enumerable: true });
})();
)JS";

// Fills the first occurrence only and leaves the text unchanged when the marker is absent. A
// marker must therefore stand exactly once in the script and be spelled there as in
// `bridge_script`.
void replace(std::string& text, std::string_view marker, std::string_view with) {
    const auto at = text.find(marker);
    if (at != std::string::npos) text.replace(at, marker.size(), with);
}

}  // namespace

// Makes the key from 32 random bytes written as 64 hex digits. That alphabet has no quote or
// backslash, which `bridge_script` relies on when it puts the key into a JavaScript string
// literal.
Result<std::string> new_bridge_key() {
    std::array<unsigned char, 32> raw{};
    // OpenSSL reports success with 1 only; 0 and -1 are both failures. Without this test a failed
    // call could yield a key of the zeros `raw` starts with.
    if (RAND_bytes(raw.data(), static_cast<int>(raw.size())) != 1)
        return make_error("no random bytes for the bridge key");
    std::string hex;
    // Two digits per byte, with a leading zero: 10 gives "0a". Without the padding, the bytes 01
    // 23 and 12 03 would both read "123".
    for (unsigned char b : raw) hex += fmt::format("{:02x}", b);
    return hex;
}

// The key must be the one the native side compares calls with, since `invoke` puts it into each
// message. Any other text passed here needs to be free of quotes, backslashes and line breaks,
// because nothing is escaped.
std::string bridge_script(std::string_view key) {
    // A copy, because the template is a read-only constant and each call fills its own.
    std::string script(kScript);
    // Both are plain ASCII ([0-9a-f] and a fixed name), so quoting is enough.
    replace(script, "@HANDLER@", fmt::format("'{}'", kMessageHandler));
    replace(script, "@KEY@", fmt::format("'{}'", key));
    return script;
}

}  // namespace zemlo::shell::gtk
