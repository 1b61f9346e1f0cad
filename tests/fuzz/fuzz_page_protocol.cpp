// What the page sends and asks for: bridge messages and page-protocol paths.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "fuzz/fuzz_check.h"
#include "page/assets.h"
#include "page/page_protocol.h"
#include "shell/page_ipc.h"

// Feeds the same bytes to the bridge message reader, to the script that answers a call, and to the
// page server as a path.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace zemlo;
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    constexpr std::string_view kKey = "k3y";
    const auto message = shell::page_ipc::read_message(text, kKey);
    if (message.kind == shell::page_ipc::MessageKind::Call) {
        FUZZ_CHECK(!message.command.empty());
        // A Call has to carry the key, so input without "k3y" in it can never become one.
        FUZZ_CHECK(text.find(kKey) != std::string_view::npos);
    }
    const std::string script = shell::page_ipc::resolve_script(message.id, false, text);
    FUZZ_CHECK(script.find('\n') == std::string::npos);

    const PageResponse page = serve_page_path(embedded_assets(), text);
    // Holds for a path that matches no asset as well.
    FUZZ_CHECK(page.status == 200);
    FUZZ_CHECK(page.content_security_policy.find("script-src 'self'") != std::string::npos);
    return 0;
}
