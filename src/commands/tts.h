#pragma once

#include <atomic>
#include <cstdint>
#include <mutex>
#include <set>
#include <string>
#include <string_view>

#include "commands/command.h"

// Read-aloud: prepare speech in the cache (download or synthesis), ahead of time or on demand,
// and cancel what is being prepared. Nothing plays it here, so the two speak commands end with an
// error text once the audio is ready.
namespace zemlo::commands {

// Raised by every stop_speaking; a speak call that sees it change gives up.
extern std::atomic<std::uint64_t> SPEAK_GENERATION;

// Hashes whose background synthesis runs; the lock is held for one test-and-insert or removal.
class PreloadInFlight {
public:
    // True when the hash was not in the set and is now.
    bool insert(const std::string& hash);
    void remove(const std::string& hash);
    bool contains(const std::string& hash) const;

private:
    mutable std::mutex mu_;
    std::set<std::string, std::less<>> hashes_;
};
extern PreloadInFlight PRELOAD_IN_FLIGHT;

Result<std::string> speak_url(const InvokeCall& call);
Result<std::string> speak_cached(const InvokeCall& call);
Result<std::string> preload_url(const InvokeCall& call);
Result<std::string> preload_tts(const InvokeCall& call);
Result<std::string> stop_speaking(const InvokeCall& call);

// Sends "tts:ready" {textHash} to every page.
[[nodiscard]] Result<void> emit_tts_ready(const shell::AppHandle& app, const std::string& hash);

// Synthesises `text` and caches it under `hash`, then leaves PRELOAD_IN_FLIGHT and reports
// "tts:ready" or "tts:error" to the pages.
void preload_synthesis_task(const shell::AppHandle& app, const std::string& text,
                            const std::string& hash);

// The synthesis the read-aloud commands use; tests put their own in place (nullptr restores it).
using Synthesis = Result<std::string> (*)(std::string_view text);
void set_synthesis(Synthesis synthesis);

}  // namespace zemlo::commands
