/*
 * Tests the audio cache on real files and against a loopback TLS server. The first tests cover the
 * pure parts: how a key comes from a URL and optional hash, how texts are shortened, and where the
 * folder lies. The later ones write or download into a temporary folder, then compare the returned
 * result, the file content and the list of names left in the folder, so a stray temporary file
 * shows up as a failure. Several also count the server's requests to prove that a refusal or a
 * cache hit stayed off the network.
 */
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <fmt/format.h>
#include <gtest/gtest.h>

#include "support/private_files.h"
#include "support/tts_env.h"
#include "tts/cache.h"

namespace zemlo {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using test::HttpReply;
using test::TtsEnv;

// A file that cannot be opened also reads as an empty string, so comparing with text that is not
// empty proves that the file exists too.
std::string read_file(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

// An empty trimmed_url marks a case that must fail, and key_or_error then holds the message
// instead of the key.
TEST(TtsCache, AudioUrlKeys) {
    struct Case {
        std::string url;
        std::optional<std::string> hash;
        std::string key_or_error;
        std::string trimmed_url = {};
    };
    // The key of a URL without a usable hash is the MD5 of the trimmed URL as 32 hex digits. A
    // hash of blanks counts as no hash, so the first two cases share this key.
    const std::string md5_plain = tts::md5_hex("http://host/a.mp3");
    const std::vector<Case> cases = {
        {"  http://host/a.mp3  ", std::nullopt, md5_plain, "http://host/a.mp3"},
        {"http://host/a.mp3", std::string("   "), md5_plain, "http://host/a.mp3"},
        {"https://host/a.mp3", std::nullopt, tts::md5_hex("https://host/a.mp3"),
         "https://host/a.mp3"},
        {"https://host/a.mp3", std::string(" abc "), "abc", "https://host/a.mp3"},
        {"https://h/x", std::string("0123456789abcdef0123456789ABCDEF"),
         "0123456789abcdef0123456789ABCDEF", "https://h/x"},
        {"https://h/x", std::string("hash-news_01"), "hash-news_01", "https://h/x"},
        {"", std::nullopt, "云端音频地址为空"},
        {" \t ", std::string("abc"), "云端音频地址为空"},
        {"HTTPS://host/a.mp3", std::nullopt, "云端音频地址无效"},
        {"Http://host/a.mp3", std::nullopt, "云端音频地址无效"},
        {"ftp://host/a.mp3", std::nullopt, "云端音频地址无效"},
        {"https://h/x", std::string("../../etc/passwd"), "云端音频缓存键无效"},
        {"https://h/x", std::string("a/b"), "云端音频缓存键无效"},
        {"https://h/x", std::string("a.b"), "云端音频缓存键无效"},
        {"https://h/x", std::string("朗读"), "云端音频缓存键无效"},
    };
    for (const auto& c : cases) {
        // The scheme must be lower-case http or https. A given hash is trimmed and becomes part of
        // a file name, so a slash, a dot or a character outside ASCII is refused, while letters,
        // digits, hyphen and underscore pass with their case kept.
        auto got = tts::audio_url_key(c.url, c.hash);
        if (c.trimmed_url.empty()) {
            ASSERT_FALSE(got.ok()) << c.url;
            EXPECT_EQ(got.error(), c.key_or_error) << c.url;
        } else {
            ASSERT_TRUE(got.ok()) << c.url << ": " << got.error();
            EXPECT_EQ(got.value().key, c.key_or_error) << c.url;
            EXPECT_EQ(got.value().url, c.trimmed_url) << c.url;
        }
    }
    EXPECT_EQ(md5_plain.size(), 32u);
    EXPECT_EQ(tts::md5_hex("abc"), "900150983cd24fb0d6963f7d28e17f72");
}

TEST(TtsCache, TextHelpers) {
    const std::vector<std::pair<std::string, std::string>> urls = {
        {"http://host/a.mp3", "https://host/a.mp3"},
        {"https://host/a.mp3", "https://host/a.mp3"},
        {"HTTP://host/a.mp3", "HTTP://host/a.mp3"},
        {"http://", "https://"},
    };
    // Just the lower-case http scheme is rewritten; an upper-case one passes through unchanged.
    for (const auto& [in, out] : urls) EXPECT_EQ(tts::normalize_audio_url(in), out) << in;

    // The limit counts characters, not bytes: two of the four Chinese characters take six bytes in
    // UTF-8, yet a limit of 2 keeps both whole. The ellipsis is added on top of the limit, and
    // only when something was cut.
    EXPECT_EQ(tts::preview_text("abc", 3), "abc");
    EXPECT_EQ(tts::preview_text("abcd", 3), "abc…");
    EXPECT_EQ(tts::preview_text("朗读内容", 2), "朗读…");
    EXPECT_EQ(tts::preview_text("", 0), "");

    // The largest unit that gives at least 1 is chosen and trailing zeros are dropped, so
    // 812034000 ns gives 812.034ms. Seconds are not turned into minutes, and a negative time shows
    // as 0ns.
    const std::vector<std::pair<std::chrono::nanoseconds, std::string>> times = {
        {0ns, "0ns"},
        {999ns, "999ns"},
        {1000ns, "1µs"},
        {1500ns, "1.5µs"},
        {812'034'000ns, "812.034ms"},
        {1'500'000'000ns, "1.5s"},
        {1'000'000'001ns, "1.000000001s"},
        {12s, "12s"},
        {-5ns, "0ns"},
    };
    for (const auto& [d, text] : times) EXPECT_EQ(tts::format_elapsed(d), text) << d.count();
}

// Walks down the order of choice. The program's own variable wins and names the folder itself,
// after trimming; next come XDG_CACHE_HOME and then HOME with .cache, both with a zemlo-tts folder
// below.
TEST(TtsCache, PathsAreInTheUsersOwnCacheFolder) {
    test::ScopedEnv env{
        {"ZEMLO_TTS_CACHE_DIR", std::nullopt}, {"XDG_CACHE_HOME", "/c"}, {"HOME", "/h"}};
    EXPECT_EQ(tts::tts_cache_path("abc"), "/c/zemlo-tts/cache_abc.mp3");
    env.unset("XDG_CACHE_HOME");
    EXPECT_EQ(tts::tts_cache_path("abc"), "/h/.cache/zemlo-tts/cache_abc.mp3");
    env.set("ZEMLO_TTS_CACHE_DIR", " /var/tmp/x ");
    EXPECT_EQ(tts::tts_cache_path("abc"), "/var/tmp/x/cache_abc.mp3");

    // XDG_CACHE_HOME is already unset here, so no base is left. The path is then empty, which
    // counts as not cached, and a write reports the missing folder instead of using a relative
    // path.
    env.unset("ZEMLO_TTS_CACHE_DIR");
    env.unset("HOME");
    EXPECT_EQ(tts::tts_cache_path("abc"), "");
    EXPECT_FALSE(tts::is_cached(tts::tts_cache_path("abc")));
    EXPECT_EQ(tts::write_tts_cache("abc", "x").error(),
              "创建缓存目录失败: 没有用户缓存目录（HOME 未设置）");
}

// Another user who made the folder first, or planted a file under a name we would ask for (the
// names of newspaper texts are predictable), gets neither our audio nor theirs played as ours.
TEST(TtsCache, OnlyFilesOfOursInAFolderOfOursCountAsCached) {
    TtsEnv env;
    fs::create_directories(env.cache());
    std::ofstream(env.cache() / "cache_planted.mp3") << "their audio";
    env.server().reply("/audio/p.mp3", HttpReply::text(200, "our audio"));
    {
        // For the length of this block the folder counts as someone else's. The planted file is
        // then not accepted, and both ways of storing audio fail at the folder check.
        test::AsAnotherUser theirs;
        EXPECT_FALSE(tts::is_cached(tts::tts_cache_path("planted")));
        auto got = tts::download_to_cache("planted", env.tls_url("/audio/p.mp3"));
        ASSERT_FALSE(got.ok());
        EXPECT_EQ(got.error(),
                  "创建缓存目录失败: 文件夹 " + env.cache().string() + " 属于其他用户");
        EXPECT_FALSE(tts::write_tts_cache("planted", "x").ok());
    }
    EXPECT_EQ(read_file(env.cache() / "cache_planted.mp3"), "their audio");
    // The reply was ready on the server, so a count of zero shows that the folder is checked
    // before anything is fetched.
    EXPECT_EQ(env.server().request_count(), 0u);

    // In our folder, a link or a FIFO under the name is no cached file either.
    fs::create_symlink(env.cache() / "cache_planted.mp3", env.cache() / "cache_link.mp3");
    ASSERT_EQ(::mkfifo((env.cache() / "cache_fifo.mp3").c_str(), 0600), 0);
    // The same planted file counts once the folder and the file are ours again, so the refusal
    // above came from ownership and not from the name or the content.
    EXPECT_TRUE(tts::is_cached(tts::tts_cache_path("planted")));
    EXPECT_FALSE(tts::is_cached(tts::tts_cache_path("link")));
    EXPECT_FALSE(tts::is_cached(tts::tts_cache_path("fifo")));
    // The download replaces the link itself and does not write through it: cache_link.mp3 then
    // holds our audio while its former target keeps its old content.
    auto replaced = tts::download_to_cache("link", env.tls_url("/audio/p.mp3"));
    ASSERT_TRUE(replaced.ok()) << replaced.error();
    EXPECT_EQ(read_file(env.cache() / "cache_link.mp3"), "our audio");
    EXPECT_EQ(read_file(env.cache() / "cache_planted.mp3"), "their audio");
}

// Writes cut short by a kill leave temporaries; the first use of the folder in a run sweeps those
// of ended processes and the ".partial" files of earlier versions.
TEST(TtsCache, TheFirstUseSweepsLeftovers) {
    TtsEnv env;
    fs::create_directories(env.cache());
    // The process id inside a temporary's name decides its fate. The parent of this test is still
    // running, so its file must stay, while the file of the ended process must go.
    const pid_t ended = test::ended_process_id();
    const std::string dead = fmt::format(".cache_a.mp3.{}.0.tmp", ended);
    const std::string live = fmt::format(".cache_b.mp3.{}.0.tmp", ::getppid());
    // The last two names must survive: a finished cache file, and a .partial file without the
    // cache_ beginning, which shows that the suffix alone does not get a file removed.
    for (const auto& name : {dead, live, std::string("cache_c.Xy12zQ.partial"),
                             std::string("cache_d.mp3"), std::string("notes.partial")})
        std::ofstream(env.cache() / name) << "x";
    ASSERT_TRUE(tts::write_tts_cache("e", "audio").ok());
    // The list is sorted by byte, so the name that starts with a dot comes first.
    EXPECT_EQ(env.cached_files(),
              (std::vector<std::string>{live, "cache_d.mp3", "cache_e.mp3", "notes.partial"}));
}

TEST(TtsCache, WritePublishesWholeFilesInAPrivateFolder) {
    TtsEnv env;
    auto first = tts::write_tts_cache("k1", "first audio");
    ASSERT_TRUE(first.ok()) << first.error();
    EXPECT_EQ(first.value(), (env.cache() / "cache_k1.mp3").string());
    EXPECT_EQ(read_file(first.value()), "first audio");
    struct stat st {};
    ASSERT_EQ(::lstat(env.cache().c_str(), &st), 0);
    // The mask keeps the permission bits alone; the folder that the write created must be closed
    // to group and others.
    EXPECT_EQ(st.st_mode & 0777, 0700u);

    auto second = tts::write_tts_cache("k1", "second");
    ASSERT_TRUE(second.ok()) << second.error();
    EXPECT_EQ(read_file(second.value()), "second");
    // One name after two writes shows that the second replaced the first and left no temporary
    // beside it.
    EXPECT_EQ(env.cached_files(), std::vector<std::string>{"cache_k1.mp3"});

    EXPECT_EQ(tts::write_tts_cache("../k", "x").error(), "云端音频缓存键无效");
}

TEST(TtsCache, WriteFailuresLeaveNothingBehind) {
    TtsEnv env;
    // A cache file that is a folder with content cannot be replaced.
    fs::create_directories(env.cache() / "cache_busy.mp3" / "inside");
    // A file cannot be renamed over a folder, so this write gets as far as the last step and fails
    // there.
    auto busy = tts::write_tts_cache("busy", "audio");
    ASSERT_FALSE(busy.ok());
    EXPECT_TRUE(busy.error().starts_with("提交缓存失败: ")) << busy.error();
    // The listing does not tell files from folders, so the blocking folder appears in it; a
    // temporary left by the failed write would appear too.
    EXPECT_EQ(env.cached_files(), std::vector<std::string>{"cache_busy.mp3"});

    // A folder that is a link, or below a file, is refused.
    const fs::path real = env.cache().parent_path() / "elsewhere";
    fs::create_directories(real);
    const fs::path link = env.cache().parent_path() / "linked";
    fs::create_directory_symlink(real, link);
    env.env().set("ZEMLO_TTS_CACHE_DIR", link.string());
    auto linked = tts::write_tts_cache("k", "audio");
    ASSERT_FALSE(linked.ok());
    EXPECT_TRUE(linked.error().starts_with("创建缓存目录失败: ")) << linked.error();
    // The link leads to a usable folder, so its staying empty shows that the link was refused and
    // not followed.
    EXPECT_TRUE(fs::is_empty(real));

    std::ofstream(env.cache().parent_path() / "plain") << "x";
    // A folder cannot be made below a regular file, so creating the path fails.
    env.env().set("ZEMLO_TTS_CACHE_DIR", (env.cache().parent_path() / "plain" / "sub").string());
    auto below_file = tts::write_tts_cache("k", "audio");
    ASSERT_FALSE(below_file.ok());
    EXPECT_TRUE(below_file.error().starts_with("创建缓存目录失败: ")) << below_file.error();
}

TEST(TtsCache, OverlappingWritersOfOneKeyLeaveOneCompleteCopy) {
    TtsEnv env;
    constexpr int kWriters = 8;
    std::vector<std::string> payloads;
    // Each payload is 1 MiB of one letter. A file mixed from two writers, or one cut short, would
    // equal none of them.
    for (int i = 0; i < kWriters; ++i) payloads.emplace_back(std::size_t{1} << 20, char('a' + i));
    std::vector<std::thread> threads;
    // The elements are int because each thread writes its own without a lock; vector<bool> packs
    // its elements into shared bytes, which would be a data race.
    std::vector<int> failures(kWriters, 0);
    for (int i = 0; i < kWriters; ++i)
        threads.emplace_back(
            [&, i] { failures[i] = tts::write_tts_cache("same", payloads[i]).ok() ? 0 : 1; });
    for (auto& t : threads) t.join();
    EXPECT_EQ(failures, std::vector<int>(kWriters, 0));
    const std::string content = read_file(env.cache() / "cache_same.mp3");
    // Which writer comes last is left open, so any one complete payload is accepted.
    EXPECT_NE(std::find(payloads.begin(), payloads.end(), content), payloads.end());
    EXPECT_EQ(env.cached_files(), std::vector<std::string>{"cache_same.mp3"});
}

TEST(TtsCache, DownloadPublishesTheBodyAndLogs) {
    TtsEnv env;
    // The 120 letters push the URL past the 96 characters that the log shows before its ellipsis.
    const std::string long_path = "/audio/" + std::string(120, 'p') + ".mp3";
    env.server().reply(long_path, HttpReply::text(200, "ID3-bytes"));
    // Signed links carry their keys in the query, which the log leaves out.
    const std::string long_url = env.plain_url(long_path);
    testing::internal::CaptureStderr();
    auto path = tts::download_to_cache("k", long_url + "?Signature=S1GNED");
    const std::string log = testing::internal::GetCapturedStderr();
    ASSERT_TRUE(path.ok()) << path.error();
    EXPECT_EQ(read_file(path.value()), "ID3-bytes");
    EXPECT_NE(log.find("[tts] 下载云端音频, key=k, url=" + long_url.substr(0, 96) + "…\n"),
              std::string::npos)
        << log;
    EXPECT_EQ(log.find("S1GNED"), std::string::npos) << log;
    // The count is that of the body: ID3-bytes has 9 bytes. The elapsed time differs from run to
    // run, so the check stops at its label.
    EXPECT_NE(log.find("[tts] 云端音频已缓存, key=k, bytes=9, t="), std::string::npos) << log;

    // Cached: no request, even for an empty file.
    std::ofstream(env.cache() / "cache_empty.mp3").close();
    // The download above made a request, so the count has to start afresh for the check below.
    env.server().reset();
    testing::internal::CaptureStderr();
    auto cached = tts::download_to_cache("empty", env.tls_url("/audio/a.mp3"));
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "[tts] 云端音频本地已缓存, key=empty\n");
    ASSERT_TRUE(cached.ok());
    EXPECT_EQ(cached.value(), (env.cache() / "cache_empty.mp3").string());
    EXPECT_EQ(env.server().request_count(), 0u);
}

TEST(TtsCache, DownloadFollowsRedirectsOfItsOwnOnlyToHttps) {
    TtsEnv env;
    env.server().reply("/audio/moved", HttpReply::redirect(302, env.tls_url("/audio/real")));
    env.server().reply("/audio/real", HttpReply::text(200, "real audio"));
    auto path = tts::download_to_cache("moved", env.tls_url("/audio/moved"));
    ASSERT_TRUE(path.ok()) << path.error();
    EXPECT_EQ(read_file(path.value()), "real audio");

    // Links are fetched over https (an http one too); a redirect back to http is not followed.
    env.server().reply("/audio/down", HttpReply::redirect(302, env.plain_url("/audio/plain")));
    env.server().reply("/audio/plain", HttpReply::text(200, "plain audio"));
    auto down = tts::download_to_cache("down", env.plain_url("/audio/down"));
    ASSERT_FALSE(down.ok());
    EXPECT_TRUE(down.error().starts_with("云端音频下载失败: ")) << down.error();
    // The target was ready to answer, so no request there shows that the redirect itself was
    // refused.
    EXPECT_TRUE(env.server().requests_to("/audio/plain").empty());

    env.server().reply("/audio/loop", HttpReply::redirect(302, env.tls_url("/audio/loop")));
    auto loop = tts::download_to_cache("loop", env.tls_url("/audio/loop"));
    ASSERT_FALSE(loop.ok());
    EXPECT_TRUE(loop.error().starts_with("云端音频下载失败: ")) << loop.error();
    // The first request and ten followed redirects make 11; the next redirect ends the download
    // with an error.
    EXPECT_EQ(env.server().requests_to("/audio/loop").size(), 11u);
}

TEST(TtsCache, DownloadFailuresWriteNothing) {
    TtsEnv env;
    // Short time-outs only where they are the point, so a loaded machine cannot turn the others
    // into time-outs.
    const tts::Timeouts quick{800ms, 800ms};
    HttpReply slow_head = HttpReply::text(200, "late");
    slow_head.delay = 2500ms;
    HttpReply slow_body = HttpReply::text(200, "late body");
    slow_body.body_delay = 2500ms;
    struct Case {
        std::string name;
        HttpReply reply;
        std::string error;  // whole text, or its beginning when it ends with ": "
    };
    // The message depends on how far the reply got. A bad status or an empty body has its own
    // text, a failure before the reply's head is a failed download, and one after it is a failed
    // read: a late head and a late body therefore expect different errors.
    const std::vector<Case> cases = {
        {"404", HttpReply::text(404, "gone"), "云端音频不可用 (404 Not Found)"},
        {"599", HttpReply::text(599, "odd"), "云端音频不可用 (599 <unknown status code>)"},
        {"empty", HttpReply::text(200, ""), "云端音频为空"},
        {"head-late", slow_head, "云端音频下载超时"},
        {"body-late", slow_body, "读取云端音频失败: "},
        {"dropped", HttpReply::drop(), "云端音频下载失败: "},
        {"cut", HttpReply::truncated(200, std::string(1000, 'x'), 10), "读取云端音频失败: "},
    };
    for (const auto& c : cases) {
        env.server().reply("/audio/" + c.name, c.reply);
        const bool slow = c.name.ends_with("-late");
        auto got = tts::download_to_cache("key_" + c.name, env.tls_url("/audio/" + c.name),
                                          slow ? quick : tts::kDownloadTimeouts);
        ASSERT_FALSE(got.ok()) << c.name;
        if (c.error.ends_with(": ")) {
            EXPECT_TRUE(got.error().starts_with(c.error)) << c.name << ": " << got.error();
        } else {
            EXPECT_EQ(got.error(), c.error) << c.name;
        }
    }
    // Checked once after all the cases, since every case has a key of its own and any file left by
    // one would still be there.
    EXPECT_TRUE(env.cached_files().empty());

    // The bracket of the IPv6 address is not closed, so the URL cannot be parsed; this is reported
    // with the same beginning as a network failure.
    auto bad = tts::download_to_cache("k", "http://[::1");
    ASSERT_FALSE(bad.ok());
    EXPECT_TRUE(bad.error().starts_with("云端音频下载失败: ")) << bad.error();
}

TEST(TtsCache, OverlappingDownloadsOfOneKeyBothSucceed) {
    TtsEnv env;
    env.server().reply("/audio/shared", HttpReply::text(200, std::string(200000, 'm')));
    env.server().gather("/audio/shared", 2);
    // Both slots start as errors, so a thread that stored no result would fail the check. Each
    // thread writes its own slot, and the joins come before the reads.
    std::vector<Result<std::string>> results(2, make_error("not run"));
    std::thread a(
        [&] { results[0] = tts::download_to_cache("shared", env.tls_url("/audio/shared")); });
    std::thread b(
        [&] { results[1] = tts::download_to_cache("shared", env.tls_url("/audio/shared")); });
    a.join();
    b.join();
    for (const auto& r : results) EXPECT_TRUE(r.ok()) << r.error();
    EXPECT_EQ(read_file(env.cache() / "cache_shared.mp3"), std::string(200000, 'm'));
    EXPECT_EQ(env.cached_files(), std::vector<std::string>{"cache_shared.mp3"});
}

}  // namespace
}  // namespace zemlo
