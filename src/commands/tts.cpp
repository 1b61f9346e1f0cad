/*
 * Prepares speech audio in a cache and answers the speak and preload commands. preload_tts answers
 * at once with the hash and leaves synthesis to a runtime task, which reports through the
 * tts:ready or tts:error event. speak_cached and speak_url fill the cache within the call and then
 * end with an error saying that this system cannot read aloud. PRELOAD_IN_FLIGHT keeps one text
 * from being synthesized by two preloads at once, and SPEAK_GENERATION lets stop_speaking cancel
 * speak calls already under way.
 */
#include "commands/tts.h"

#include <exception>
#include <optional>
#include <utility>

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include "core/log.h"
#include "core/runtime.h"
#include "core/text.h"
#include "tts/cache.h"
#include "tts/synthesis.h"

namespace zemlo::commands {

// Goes up by one with a stop; a speak call compares it with the value it noted earlier.
std::atomic<std::uint64_t> SPEAK_GENERATION{0};
PreloadInFlight PRELOAD_IN_FLIGHT;

bool PreloadInFlight::insert(const std::string& hash) {
    std::lock_guard lock(mu_);
    // False when the hash was already there; testing and adding under one lock lets just one of
    // two racing callers win.
    return hashes_.insert(hash).second;
}

void PreloadInFlight::remove(const std::string& hash) {
    std::lock_guard lock(mu_);
    hashes_.erase(hash);
}

bool PreloadInFlight::contains(const std::string& hash) const {
    std::lock_guard lock(mu_);
    return hashes_.count(hash) != 0;
}

namespace {

std::atomic<Synthesis> g_synthesis{nullptr};

Result<std::string> synthesize(std::string_view text) {
    // Loaded once, so a change by set_synthesis between the test and the call cannot make it null.
    const Synthesis chosen = g_synthesis.load();
    if (chosen != nullptr) return chosen(text);
    return tts::synthesize_speech(text);
}

// A hash's place in PRELOAD_IN_FLIGHT, given up on every path: when the task is done with it,
// when the task throws, and when the task is dropped without running.
class InFlightMark {
public:
    // Only takes over a hash that is already in the set; it inserts nothing itself.
    explicit InFlightMark(std::string hash) : hash_(std::move(hash)) {}
    // Clears the source's flag, so the moved-from mark removes nothing when destroyed.
    InFlightMark(InFlightMark&& other) noexcept
        : hash_(std::move(other.hash_)), held_(std::exchange(other.held_, false)) {}
    InFlightMark(const InFlightMark&) = delete;
    InFlightMark& operator=(const InFlightMark&) = delete;
    InFlightMark& operator=(InFlightMark&&) = delete;
    ~InFlightMark() { release(); }

    const std::string& hash() const { return hash_; }

    void release() {
        // The flag makes a second release do nothing: by then another preload may have put the
        // same hash back.
        if (held_) PRELOAD_IN_FLIGHT.remove(hash_);
        held_ = false;
    }

private:
    std::string hash_;
    bool held_ = true;
};

// The text read aloud: trimmed and cut; nothing left is refused.
Result<std::string> spoken_text(const std::string& text) {
    // Callers hash the cut text, so inputs that differ only in outer whitespace or past the cut
    // share one cache entry.
    std::string cut = tts::truncate_tts_text(text::trim(text));
    if (cut.empty()) return make_error("朗读内容为空");
    return cut;
}

bool cancelled_since(std::uint64_t noted) {
    return SPEAK_GENERATION.load() != noted;
}

std::string json_text(const std::string& value) {
    return json::compact(nlohmann::json(value));
}

Result<void> emit(const shell::AppHandle& app, std::string_view event,
                  const nlohmann::json& payload) {
    if (!app) return make_error("no application to send the event through");
    return app->emit(event, payload);
}

void report_preload(const shell::AppHandle& app, const std::string& hash,
                    const Result<std::string>& outcome) {
    if (outcome.ok()) {
        logf("[tts] preload 完成, hash={}", hash);
        (void)emit_tts_ready(app, hash);
    } else {
        logf("[tts] preload 失败, hash={}, err={}", hash, outcome.error());
        (void)emit(app, "tts:error", {{"textHash", hash}, {"message", outcome.error()}});
    }
}

Result<std::string> synthesize_and_cache(const std::string& text, const std::string& hash) {
    const std::string audio = ZTRY(synthesize(text));
    return tts::write_tts_cache(hash, audio);
}

// Every failure, a thrown one included, is reported with its text; the hash leaves the set
// before anything is reported.
void run_preload(const shell::AppHandle& app, const std::string& text, InFlightMark mark) {
    const std::string hash = mark.hash();
    Result<std::string> outcome = make_error("");
    try {
        outcome = synthesize_and_cache(text, hash);
    } catch (const std::exception& e) {
        outcome = make_error(e.what());
    } catch (...) {
        outcome = make_error("unknown exception");
    }
    // Freed before reporting, so a page that answers tts:error with a new preload is not turned
    // away as still in progress.
    mark.release();
    report_preload(app, hash, outcome);
}

}  // namespace

void set_synthesis(Synthesis synthesis) {
    g_synthesis.store(synthesis);
}

Result<void> emit_tts_ready(const shell::AppHandle& app, const std::string& hash) {
    return emit(app, "tts:ready", {{"textHash", hash}});
}

void preload_synthesis_task(const shell::AppHandle& app, const std::string& text,
                            const std::string& hash) {
    run_preload(app, text, InFlightMark(hash));
}

Result<std::string> speak_url(const InvokeCall& call) {
    const auto args = args_of(call, "speak_url");
    const std::string url = ZTRY(args.required_text("url"));
    const std::optional<std::string> text_hash = ZTRY(args.optional_text("textHash"));
    const tts::AudioUrlKey target = ZTRY(tts::audio_url_key(url, text_hash));
    // Noted before the download, so a stop during it is seen below.
    const std::uint64_t noted = SPEAK_GENERATION.load();
    logf("[tts] speak_url key={}, generation={}", target.key, noted);
    ZTRY(tts::download_to_cache(target.key, target.url));
    if (cancelled_since(noted)) {
        logf("[tts] speak_url 下载后已取消，跳过播放 key={}", target.key);
        return make_error("朗读已取消");
    }
    return make_error("当前系统暂不支持朗读");
}

Result<std::string> speak_cached(const InvokeCall& call) {
    const std::string text = ZTRY(args_of(call, "speak_cached").required_text("text"));
    const std::string cut = ZTRY(spoken_text(text));
    // Same trimming, cut and hash as in preload_tts, which is how a preloaded file is found here.
    const std::string hash = tts::tts_text_hash(cut);
    const std::string path = tts::tts_cache_path(hash);
    const std::uint64_t noted = SPEAK_GENERATION.load();
    logf("[tts] speak_cached hash={}, exists={}, generation={}", hash, tts::is_cached(path), noted);
    if (!tts::is_cached(path)) {
        logf("[tts] 缓存未命中，点听时同步合成 hash={}", hash);
        const std::string audio = ZTRY(synthesize(cut));
        // Checked before the write, so audio of a cancelled call is not cached.
        if (cancelled_since(noted)) {
            logf("[tts] speak_cached 合成后已取消，跳过播放 hash={}", hash);
            return make_error("朗读已取消");
        }
        ZTRY(tts::write_tts_cache(hash, audio));
    }
    // Covers a stop during the cache write or, on a cache hit, since the generation was noted.
    if (cancelled_since(noted)) {
        logf("[tts] speak_cached 播放前已取消，跳过播放 hash={}", hash);
        return make_error("朗读已取消");
    }
    return make_error("当前系统暂不支持朗读");
}

Result<std::string> preload_url(const InvokeCall& call) {
    const auto args = args_of(call, "preload_url");
    const std::string url = ZTRY(args.required_text("url"));
    const std::optional<std::string> text_hash = ZTRY(args.optional_text("textHash"));
    const tts::AudioUrlKey target = ZTRY(tts::audio_url_key(url, text_hash));
    logf("[tts] preload_url key={}", target.key);
    ZTRY(tts::download_to_cache(target.key, target.url));
    logf("[tts] preload_url done key={}", target.key);
    return json_text(target.key);
}

Result<std::string> preload_tts(const InvokeCall& call) {
    const std::string text = ZTRY(args_of(call, "preload_tts").required_text("text"));
    std::string cut = ZTRY(spoken_text(text));
    const std::string hash = tts::tts_text_hash(cut);
    const std::string path = tts::tts_cache_path(hash);
    logf("[tts] preload hash={}, cached={}", hash, tts::is_cached(path));
    // The event is sent on a hit too, so a page waiting for tts:ready needs no separate case.
    if (tts::is_cached(path)) {
        (void)emit_tts_ready(call.app, hash);
        return json_text(hash);
    }
    // A duplicate gets the same answer and no second task; the running one sends the event.
    if (!PRELOAD_IN_FLIGHT.insert(hash)) {
        logf("[tts] preload 已在进行中, hash={}", hash);
        return json_text(hash);
    }
    // A task that cannot start drops its mark, so a later preload of the text may try again.
    auto spawned =
        runtime::spawn([app = call.app, cut = std::move(cut), mark = InFlightMark(hash)]() mutable {
            run_preload(app, cut, std::move(mark));
        });
    if (!spawned) return spawned.take_error();
    return json_text(hash);
}

Result<std::string> stop_speaking(const InvokeCall&) {
    log_line("[tts] stop_speaking");
    // Speak calls that noted an older value stop at their next check; later calls note the new one
    // and go on. Preloads do not look at it.
    SPEAK_GENERATION.fetch_add(1);
    return std::string("null");
}

}  // namespace zemlo::commands
