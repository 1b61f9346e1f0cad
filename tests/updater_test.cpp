/*
 * Exercises the updater from manifest to replaced program file, and the minisign reader and
 * checker beneath it. A fake HTTP server offers a manifest and a package; check remembers the
 * offer, download fetches the package and verifies its signature, and install writes it over a
 * target in a temporary directory. The steps depend on each other in that order, and a refused
 * step must leave the target as it was. Some tests go through the command interface, while others
 * build an Updater directly to give it special settings. The last group compares the signature
 * code with the real minisign program where that is installed.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "support/scoped_env.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "config/app_context.h"
#include "core/base64.h"
#include "net/redact.h"
#include "page/assets.h"
#include "shell/linux/updater.h"
#include "support/fake_http_server.h"
#include "support/invoke_fixture.h"
#include "support/minisign_signer.h"
#include "update/download.h"
#include "update/manifest.h"
#include "update/minisign.h"

namespace zemlo::shell {
namespace {

namespace fs = std::filesystem;
using net::url_for_display;
using test::FakeHttpServer;
using test::HttpReply;
using test::MinisignSigner;
using test::ScopedEnv;
using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::Not;
using ::testing::StartsWith;
using update::compare_versions;

constexpr const char* kTemplatedPath = "/zemlo/updates/linux/x86_64/latest.json";
constexpr const char* kPlainPath = "/zemlo/updates/latest.json";
constexpr const char* kPackagePath = "/zemlo/packages/zemlo-0.2.7";
const std::string kOldProgram = "old program";
// The length is passed because the data holds a zero byte, at which a plain literal would end. 47
// is the 46 written characters plus the closing zero of the literal. "\x7f" stands apart since the
// E and F of "ELF" would otherwise be read as more hex digits.
const std::string kPackage(
    "\x7f"
    "ELF new program\0\x01\x02\xff with bytes of every kind\n",
    47);

// Owns a fresh directory for the life of one object and removes it with all its content at the
// end.
class TempDir {
public:
    TempDir() {
        // mkdtemp writes the real name over the six X in place, so it needs a writable string.
        std::string pattern = (fs::temp_directory_path() / "zemlo-updater-test-XXXXXX").string();
        // ASSERT macros cannot be used in a constructor, and going on without a directory would
        // make later writes land elsewhere.
        if (::mkdtemp(pattern.data()) == nullptr) std::abort();
        path_ = pattern;
    }
    ~TempDir() {
        // With an error_code, remove_all reports a failed removal there and not by a
        // filesystem_error from the destructor.
        std::error_code ec;
        fs::remove_all(path_, ec);
    }
    const fs::path& path() const { return path_; }

private:
    fs::path path_;
};

// Opened as binary so that the bytes stay unchanged. A file that cannot be opened reads as empty
// text, which then fails the caller's comparison.
std::string read_file(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

void write_file(const fs::path& path, const std::string& data, fs::perms mode = fs::perms(0644)) {
    // The stream is a temporary that closes at the end of this statement, so the data is on file
    // before the mode is set or anyone reads it. The explicit mode makes the result independent of
    // the umask.
    std::ofstream(path, std::ios::binary | std::ios::trunc) << data;
    fs::permissions(path, mode);
}

unsigned file_mode(const fs::path& path) {
    // Zeroed first: if stat fails, the expectation records it and the function still returns a
    // defined mode of 0. The mask drops the file type and keeps the permission and special bits.
    struct stat st {};
    EXPECT_EQ(::stat(path.c_str(), &st), 0) << path;
    return st.st_mode & 07777;
}

// The order of directory entries is unspecified. Callers expect exactly one name, which also
// reveals temporary or backup files left behind.
std::vector<std::string> names_in(const fs::path& dir) {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(dir))
        names.push_back(entry.path().filename().string());
    return names;
}

std::string base64(std::string_view text) {
    return minisign::base64_encode(
        {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()});
}

// The common static manifest, with the package under "platforms".
std::string manifest(const std::string& version, const std::string& url,
                     const std::string& signature) {
    nlohmann::ordered_json j;
    j["version"] = version;
    j["notes"] = "fixes";
    j["pub_date"] = "2025-01-02T03:04:05Z";
    // The signature is a whole minisign file of several lines, wrapped in Base64 once more to fit
    // into one JSON string. The lines inside it hold Base64 of their own.
    j["platforms"]["linux-x86_64"] = {{"url", url}, {"signature", base64(signature)}};
    return j.dump();
}

HttpReply bytes_reply(std::string body) {
    HttpReply r;
    r.status = 200;
    r.headers = {{"Content-Type", "application/octet-stream"}};
    r.body = std::move(body);
    return r;
}

// Gives each test its own server, key pair and target directory. The configured version is 0.2.6,
// so the 0.2.7 made by offer() counts as newer.
class UpdaterTest : public test::InvokeFixture {
protected:
    void SetUp() override {
        // The server has to run before config() is called, since the endpoints are built from its
        // address. A failed ASSERT here keeps the test body from running.
        auto started = FakeHttpServer::start();
        ASSERT_TRUE(started.ok()) << started.error();
        server_ = started.take();
        write_file(target(), kOldProgram);
        deps.updater = config();
    }

    FakeHttpServer& server() { return *server_; }
    fs::path target() const { return dir_.path() / "zemlo"; }

    UpdaterConfig config_with_endpoints(std::vector<std::string> endpoints) const {
        UpdaterConfig c;
        c.endpoints = std::move(endpoints);
        c.pubkey = signer_.public_key_base64();
        c.current_version = "0.2.6";
        c.install_target = target();
        return c;
    }
    UpdaterConfig config() const {
        // The placeholders turn the first endpoint into kTemplatedPath. Unless a test sets a reply
        // for it, the server answers 404 and the updater moves on to the plain manifest.
        return config_with_endpoints(
            {server_->url("/zemlo/updates/{{target}}/{{arch}}/latest.json"),
             server_->url(kPlainPath)});
    }

    // Offers `served` as version 0.2.7 through the plain manifest, signed by `signature`.
    void offer(const std::string& served, const std::string& signature) {
        // This only prepares the server; the updater learns of the offer at its next check.
        // `served` and the signed data may differ on purpose, which is how the tests of bad
        // signatures work. A second call replaces the earlier replies.
        server().reply(
            kPlainPath,
            HttpReply::json(200, manifest("0.2.7", server().url(kPackagePath), signature)));
        server().reply(kPackagePath, bytes_reply(served));
    }

    shell::headless::InvokeOutcome run(const std::string& command) {
        return invoke("plugin:updater|" + command);
    }

    // Content, mode and directory listing are checked together: a refused package must not alter
    // the file, make it executable or leave another file beside it.
    void expect_target_untouched() {
        EXPECT_EQ(read_file(target()), kOldProgram);
        EXPECT_EQ(file_mode(target()), 0644u);
        EXPECT_THAT(names_in(dir_.path()), ElementsAre("zemlo"));
    }

    // Unsets both variables so that the settings of the machine running the tests cannot redirect
    // the updater. As the first member it is destroyed last, after the server and the directory.
    ScopedEnv env_{
        {{"ZEMLO_UPDATER_ENDPOINTS", std::nullopt}, {"ZEMLO_UPDATER_PUBKEY", std::nullopt}}};
    TempDir dir_;
    MinisignSigner signer_;
    std::unique_ptr<FakeHttpServer> server_;
};

// ---- check ----------------------------------------------------------------------------------

TEST_F(UpdaterTest, CheckAsksTheTemplatedManifestFirstThenThePlainOne) {
    offer(kPackage, signer_.sign(kPackage));

    auto checked = run("check");

    ASSERT_TRUE(checked.ok) << checked.payload;
    // "date" and "body" come from "pub_date" and "notes" of the manifest.
    EXPECT_EQ(
        checked.payload,
        R"({"version":"0.2.7","currentVersion":"0.2.6","date":"2025-01-02T03:04:05Z","body":"fixes"})");
    std::vector<std::string> asked;
    for (const auto& r : server().requests()) asked.push_back(r.method + " " + r.target);
    // The list is exact, so it also shows that check does not fetch the package.
    EXPECT_THAT(
        asked, ElementsAre(std::string("GET ") + kTemplatedPath, std::string("GET ") + kPlainPath));
}

TEST_F(UpdaterTest, FirstValidManifestDecides) {
    const std::string signature = signer_.sign(kPackage);
    // A templated manifest that answers decides; the plain one is never asked.
    server().reply(kTemplatedPath,
                   HttpReply::json(200, manifest("0.3.0", server().url(kPackagePath), signature)));
    server().reply(kPlainPath,
                   HttpReply::json(200, manifest("0.2.7", server().url(kPackagePath), signature)));
    auto checked = run("check");
    ASSERT_TRUE(checked.ok) << checked.payload;
    EXPECT_THAT(checked.payload, HasSubstr(R"("version":"0.3.0")"));
    EXPECT_TRUE(server().requests_to(kPlainPath).empty());

    // One that answers 200 with something that is not a manifest hands over to the next.
    server().reply(kTemplatedPath, HttpReply::json(200, "<html>maintenance</html>"));
    // The check is repeated on the same updater, so the offer of 0.3.0 must give way to the one
    // found now.
    checked = run("check");
    ASSERT_TRUE(checked.ok) << checked.payload;
    EXPECT_THAT(checked.payload, HasSubstr(R"("version":"0.2.7")"));
}

TEST_F(UpdaterTest, ManifestForms) {
    const std::string signature = signer_.sign(kPackage);
    const std::string url = server().url(kPackagePath);
    struct Case {
        const char* name;
        nlohmann::json manifest;
        std::optional<std::string> error;  // else the offer's url is `url`
    };
    // Top-level url and signature serve as a fallback when "platforms" lacks linux-x86_64. An
    // empty url counts as a missing one. The outer Base64 of the signature is decoded during the
    // check, so bad wrapping is reported before any download.
    const Case cases[] = {
        {"url and signature at the top",
         {{"version", "0.2.7"}, {"url", url}, {"signature", base64(signature)}},
         {}},
        {"other platforms only, top-level package",
         {{"version", "0.2.7"},
          {"url", url},
          {"signature", base64(signature)},
          {"platforms",
           {{"windows-x86_64", {{"url", "https://elsewhere/x.exe"}, {"signature", "AAAA"}}}}}},
         {}},
        {"no package for this platform",
         {{"version", "0.2.7"},
          {"platforms", {{"windows-x86_64", {{"url", url}, {"signature", base64(signature)}}}}}},
         "no url and signature for linux-x86_64"},
        {"empty url",
         {{"version", "0.2.7"}, {"url", ""}, {"signature", base64(signature)}},
         "no url and signature for linux-x86_64"},
        {"signature not Base64",
         {{"version", "0.2.7"}, {"url", url}, {"signature", "not base64!"}},
         "the signature for linux-x86_64 is not Base64"},
        {"version missing", {{"url", url}, {"signature", base64(signature)}}, "no version"},
        {"version not semantic",
         {{"version", "0.2"}, {"url", url}, {"signature", base64(signature)}},
         "invalid version \"0.2\""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        server().reply(kPlainPath, HttpReply::json(200, c.manifest.dump()));
        // A new Updater for each case, so no offer from an earlier manifest can carry over.
        Updater updater(config());
        auto checked = updater.check();
        if (c.error) {
            ASSERT_FALSE(checked.ok());
            // Only a part is compared, because the full message also names the 404 of the
            // templated endpoint.
            EXPECT_THAT(checked.error(), HasSubstr("invalid update manifest from " +
                                                   server().url(kPlainPath) + ": " + *c.error));
        } else {
            ASSERT_TRUE(checked.ok()) << checked.error();
            ASSERT_TRUE(checked.value().has_value());
            EXPECT_EQ(checked.value()->url, url);
            // The offer holds the decoded signature file, not the Base64 text from the manifest.
            EXPECT_EQ(checked.value()->signature, signature);
            EXPECT_EQ(checked.value()->date, std::nullopt);
        }
    }
}

TEST_F(UpdaterTest, NoNewerVersionAnswersNullAndWithdrawsTheOffer) {
    // A real offer is made first; without it the final download would fail even if the later
    // checks withdrew nothing.
    offer(kPackage, signer_.sign(kPackage));
    ASSERT_TRUE(run("check").ok);

    // Manifests that offer nothing newer need no package at all.
    for (const char* version :
         {"0.2.6", "v0.2.6", "0.2.6+build.7", "0.2.6-rc.1", "0.2.5", "0.1.99"}) {
        SCOPED_TRACE(version);
        // A leading "v" and build data after "+" do not change the rank, so these versions equal
        // 0.2.6. "0.2.6-rc.1" ranks below its release, and "0.1.99" loses at the second number,
        // whatever the third is.
        server().reply(kPlainPath,
                       HttpReply::json(200, nlohmann::json{{"version", version}}.dump()));
        auto checked = run("check");
        ASSERT_TRUE(checked.ok) << checked.payload;
        EXPECT_EQ(checked.payload, "null");
    }
    auto downloaded = run("download");
    EXPECT_FALSE(downloaded.ok);
    EXPECT_EQ(downloaded.payload, "no update to download: check for an update first");
}

TEST(UpdaterVersions, CompareAsSemanticVersions) {
    struct Case {
        const char* a;
        const char* b;
        int expected;
    };
    // Number parts compare as numbers: beta.2 is below beta.11 although "11" sorts before "2" as
    // text. A number ranks below a word, and a longer pre-release ranks above its own beginning.
    // The last entry is 2^64 - 1, the largest value a 64-bit unsigned number can hold.
    const Case cases[] = {
        {"0.2.7", "0.2.6", 1},
        {"0.10.0", "0.9.9", 1},
        {"1.0.0", "0.99.99", 1},
        {"0.2.6", "v0.2.6", 0},
        {"0.2.6+a", "0.2.6+b", 0},
        {"0.2.6-rc.1", "0.2.6", -1},
        {"1.0.0-alpha", "1.0.0-alpha.1", -1},
        {"1.0.0-alpha.1", "1.0.0-alpha.beta", -1},
        {"1.0.0-beta.2", "1.0.0-beta.11", -1},
        {"1.0.0-beta.11", "1.0.0-rc.1", -1},
        {"18446744073709551615.0.0", "1.0.0", 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.a) + " vs " + c.b);
        auto forward = compare_versions(c.a, c.b);
        // The swapped call must give the negated result, so that no pair depends on the order of
        // its arguments.
        auto backward = compare_versions(c.b, c.a);
        ASSERT_TRUE(forward.ok() && backward.ok());
        EXPECT_EQ(forward.value(), c.expected);
        EXPECT_EQ(backward.value(), -c.expected);
    }
    // Exactly three numbers without leading zeros are accepted, and parts after "-" or "+" must
    // not be empty. The last entry is 2^64, one more than fits, and must be refused rather than
    // wrap to 0.
    for (const char* bad : {"", "1.2", "1.2.3.4", "01.2.3", "1.2.3-", "1.2.3-a..b", "1.2.x",
                            "1.2.3+", "1.2.3+a\nb", "18446744073709551616.0.0"}) {
        SCOPED_TRACE(bad);
        EXPECT_FALSE(compare_versions(bad, "1.0.0").ok());
    }
}

// ---- download and install -------------------------------------------------------------------

TEST_F(UpdaterTest, VerifiedPackageReplacesTheTargetByteForByte) {
    MinisignSigner::Options legacy;
    legacy.algorithm = minisign::Algorithm::Legacy;
    const std::pair<const char*, std::string> signatures[] = {
        {"prehashed", signer_.sign(kPackage)}, {"legacy", signer_.sign(kPackage, legacy)}};
    for (const auto& [name, signature] : signatures) {
        SCOPED_TRACE(name);
        // The previous round installed the package with mode 0755, so content and mode are put
        // back before the next signature is tried.
        write_file(target(), kOldProgram);
        offer(kPackage, signature);

        ASSERT_TRUE(run("check").ok);
        auto downloaded = run("download");
        ASSERT_TRUE(downloaded.ok) << downloaded.payload;
        EXPECT_EQ(downloaded.payload, R"({"size":47})");
        EXPECT_EQ(read_file(target()), kOldProgram);  // nothing changes before install

        auto installed = run("install");
        ASSERT_TRUE(installed.ok) << installed.payload;
        EXPECT_EQ(installed.payload, "null");
        EXPECT_EQ(read_file(target()), kPackage);
        // The old file had mode 0644; the installed one must be executable.
        EXPECT_EQ(file_mode(target()), 0755u);
        EXPECT_THAT(names_in(dir_.path()), ElementsAre("zemlo"));

        // The package is used up.
        EXPECT_EQ(run("install").payload,
                  "no verified update package to install: download the update first");
    }
}

TEST_F(UpdaterTest, DownloadAndInstallInOneCall) {
    offer(kPackage, signer_.sign(kPackage));
    ASSERT_TRUE(run("check").ok);
    auto done = run("download_and_install");
    ASSERT_TRUE(done.ok) << done.payload;
    EXPECT_EQ(done.payload, "null");
    EXPECT_EQ(read_file(target()), kPackage);
}

TEST_F(UpdaterTest, BadSignaturesAreRefusedAndNothingIsInstalled) {
    // A second key pair. Its id is claimed once by our own signature, and once it signs under our
    // id, which separates the check of the key id from the check of the data.
    const MinisignSigner other;
    MinisignSigner::Options legacy;
    legacy.algorithm = minisign::Algorithm::Legacy;
    MinisignSigner::Options other_id;
    other_id.claimed_key_id = other.key_id();
    MinisignSigner::Options our_id;
    our_id.claimed_key_id = signer_.key_id();
    std::string flipped = kPackage;
    // Byte 20 is the space before "with", so the length stays 47 and only the content differs.
    flipped[20] ^= 0x01;
    std::string tampered_comment = signer_.sign(kPackage);
    // The replaced text is 20 characters long, ten for "timestamp:" and ten digits. The package
    // signature still fits, so only the signature over the trusted comment can expose this change.
    tampered_comment.replace(tampered_comment.find("timestamp:1700000000"), 20,
                             "timestamp:1800000000");

    struct Case {
        const char* name;
        std::string served;
        std::string signature;
        std::string cause;
    };
    // A foreign key id is reported as such, with both ids. A foreign key that claims our id passes
    // that comparison and fails on the data. Dropping the last of the 47 bytes is enough to be
    // refused.
    const Case cases[] = {
        {"flipped byte", flipped, signer_.sign(kPackage), "the data does not match its signature"},
        {"flipped byte, legacy", flipped, signer_.sign(kPackage, legacy),
         "the data does not match its signature"},
        {"truncated package", kPackage.substr(0, 46), signer_.sign(kPackage),
         "the data does not match its signature"},
        {"other key id", kPackage, signer_.sign(kPackage, other_id),
         "signed with key " + minisign::key_id_text(other.key_id()) + ", expected key " +
             minisign::key_id_text(signer_.key_id())},
        {"tampered trusted comment", kPackage, tampered_comment,
         "the trusted comment does not match its signature"},
        {"another key claiming our key id", kPackage, other.sign(kPackage, our_id),
         "the data does not match its signature"},
        {"not a signature file", kPackage, "untrusted comment: x\nRWQ=\n",
         "signature: expected four lines"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        offer(c.served, c.signature);
        // The check still succeeds, even for text that is no signature file: inside its Base64
        // wrapping, the signature is examined only at download.
        ASSERT_TRUE(run("check").ok);

        auto downloaded = run("download");
        EXPECT_FALSE(downloaded.ok);
        EXPECT_EQ(downloaded.payload, "signature verification failed: " + c.cause);
        // A package that failed verification must not be kept, so install has nothing to work
        // with. The combined command has to stop at the same point.
        auto installed = run("install");
        EXPECT_FALSE(installed.ok);
        EXPECT_EQ(installed.payload,
                  "no verified update package to install: download the update first");
        EXPECT_FALSE(run("download_and_install").ok);
        expect_target_untouched();
    }
}

TEST_F(UpdaterTest, NothingToInstallWithoutAVerifiedDownload) {
    auto installed = run("install");
    EXPECT_FALSE(installed.ok);
    EXPECT_EQ(installed.payload,
              "no verified update package to install: download the update first");
    auto downloaded = run("download");
    EXPECT_FALSE(downloaded.ok);
    EXPECT_EQ(downloaded.payload, "no update to download: check for an update first");
    // Both commands refuse from the updater's own state, without asking the server.
    EXPECT_TRUE(server().requests().empty());
    expect_target_untouched();
}

TEST_F(UpdaterTest, NewOfferDropsTheDownloadOfTheOldOne) {
    offer(kPackage, signer_.sign(kPackage));
    ASSERT_TRUE(run("check").ok);
    ASSERT_TRUE(run("download").ok);

    // The new manifest names another version, path and signature. The package already verified
    // belonged to 0.2.7, so installing it now would not match the offer last shown. The new
    // package has no reply set, as nothing should ask for it.
    const std::string newer = kPackage + " and more";
    server().reply(
        kPlainPath,
        HttpReply::json(200, manifest("0.2.8", server().url("/zemlo/packages/zemlo-0.2.8"),
                                      signer_.sign(newer))));
    ASSERT_TRUE(run("check").ok);
    EXPECT_FALSE(run("install").ok);
    expect_target_untouched();
}

// ---- failures the page maps -----------------------------------------------------------------

TEST_F(UpdaterTest, CheckFailuresNameTheirCause) {
    // The causes of all endpoints are joined by "; " in the order they were asked.
    auto checked = run("check");  // both manifests: 404
    EXPECT_FALSE(checked.ok);
    EXPECT_EQ(checked.payload, "update check failed: 404 Not Found from " +
                                   server().url(kTemplatedPath) + "; 404 Not Found from " +
                                   server().url(kPlainPath));

    server().reply(kPlainPath, HttpReply::text(403, "no"));
    EXPECT_THAT(run("check").payload,
                HasSubstr("; 403 Forbidden from " + server().url(kPlainPath)));

    // 1,048,577 bytes, one more than 1 MiB. The size is refused while the body is read, so the
    // blanks never reach the JSON parser.
    server().reply(kPlainPath, HttpReply::json(200, std::string((1 << 20) + 1, ' ')));
    EXPECT_THAT(run("check").payload,
                HasSubstr("; network error fetching " + server().url(kPlainPath) +
                          ": error reading response body: response too large"));

    server().reply(kPlainPath, HttpReply::drop());
    checked = run("check");
    EXPECT_FALSE(checked.ok);
    EXPECT_THAT(checked.payload, HasSubstr("network error fetching " + server().url(kPlainPath)));

    // Nobody listening at all.
    const std::string gone = server().base_url();
    // The address was copied before this, as it comes from the server being destroyed. From here
    // on config() and server() must not be used, since both dereference server_; the next line
    // therefore builds its settings from the saved address.
    server_.reset();
    UpdaterConfig c = config_with_endpoints({gone + kPlainPath});
    auto refused = Updater(c).check();
    ASSERT_FALSE(refused.ok());
    EXPECT_THAT(refused.error(),
                StartsWith("update check failed: network error fetching " + gone + kPlainPath));
}

TEST_F(UpdaterTest, DownloadFailuresNameTheirCause) {
    const std::string signature = signer_.sign(kPackage);
    const std::string url = server().url(kPackagePath);
    struct Case {
        const char* name;
        HttpReply reply;
        std::string error_start;
    };
    // A redirect is not followed but reported as a failure with its status. A body that ends early
    // counts as a network error, not as a bad signature.
    const Case cases[] = {
        {"not found", HttpReply::text(404, "gone"),
         "update download failed: 404 Not Found from " + url},
        {"redirect", HttpReply::redirect(302, "http://127.0.0.1:1/elsewhere"),
         "update download failed: 302 Found from " + url},
        {"dropped", HttpReply::drop(),
         "network error while downloading the update from " + url + ": "},
        {"truncated", HttpReply::truncated(200, kPackage, 10),
         "network error while downloading the update from " + url + ": "},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The query may carry a token: it stays out of the text.
        server().reply(kPlainPath,
                       HttpReply::json(200, manifest("0.2.7", url + "?token=s3cret", signature)));
        server().reply(kPackagePath, c.reply);
        ASSERT_TRUE(run("check").ok);
        auto downloaded = run("download");
        EXPECT_FALSE(downloaded.ok);
        EXPECT_THAT(downloaded.payload, StartsWith(c.error_start));
        // The url in the manifest carries the token, while the message must show the address
        // without its query.
        EXPECT_THAT(downloaded.payload, Not(HasSubstr("s3cret")));
        EXPECT_FALSE(run("install").ok);
        expect_target_untouched();
    }
    // Hiding is for messages only: the request itself still has to carry the full query.
    EXPECT_EQ(server().requests_to(kPackagePath).back().target,
              std::string(kPackagePath) + "?token=s3cret");
}

TEST(UpdaterTexts, UrlsAreShownWithoutSecrets) {
    // User info, query and fragment are dropped. An "@" after the first "/" belongs to the path
    // and stays. A line break is shown as the four characters \x0a, so a message cannot spill onto
    // a second line.
    const std::pair<const char*, const char*> cases[] = {
        {"https://user:pw@releases.test/p/a?token=x#part", "https://releases.test/p/a"},
        {"http://127.0.0.1:8/x@y?k=v", "http://127.0.0.1:8/x@y"},
        {"http://h/a\nb", "http://h/a\\x0ab"},
    };
    for (const auto& [url, shown] : cases) EXPECT_EQ(url_for_display(url), shown);
}

TEST_F(UpdaterTest, OversizedPackageIsCutOff) {
    offer(kPackage, signer_.sign(kPackage));
    UpdaterConfig c = config();
    // One byte less than the 47 of the package, whose signature is valid, so only the size can be
    // the reason for the refusal.
    c.max_package_bytes = 46;
    Updater updater(c);
    ASSERT_TRUE(updater.check().ok());
    auto downloaded = updater.download();
    ASSERT_FALSE(downloaded.ok());
    EXPECT_EQ(downloaded.error(),
              "update package from " + server().url(kPackagePath) + " is larger than 46 bytes");
    EXPECT_FALSE(updater.install().ok());
    expect_target_untouched();
}

TEST_F(UpdaterTest, PlaceholderEndpointsAreNotAsked) {
    // Names under .example and example.com are reserved for documentation. The exact message
    // leaves no room for a network error, and it shows the template already filled in with
    // linux/x86_64.
    UpdaterConfig c = config_with_endpoints(
        {"https://releases.zemlo.example/zemlo/updates/{{target}}/{{arch}}/latest.json",
         "https://updates.example.com/latest.json"});
    auto checked = Updater(c).check();
    ASSERT_FALSE(checked.ok());
    EXPECT_EQ(checked.error(),
              "update check failed: update endpoint is a placeholder: "
              "https://releases.zemlo.example/zemlo/updates/linux/x86_64/latest.json; "
              "update endpoint is a placeholder: https://updates.example.com/latest.json");
}

// ---- configuration --------------------------------------------------------------------------

TEST_F(UpdaterTest, EnvironmentPointsTheUpdaterAtAnotherServerAndKey) {
    // Built-in settings that could never work here: placeholder endpoints, another key.
    const MinisignSigner release_key;
    UpdaterConfig c =
        config_with_endpoints({"https://releases.zemlo.example/zemlo/updates/latest.json"});
    c.pubkey = release_key.public_key_base64();
    // With this setting the environment replaces both built-in values, and the test needs both:
    // the endpoint above is a placeholder, and the package is not signed by release_key.
    c.overrides = UpdateOverrides::Accepted;
    deps.updater = c;
    rewire();
    offer(kPackage, signer_.sign(kPackage));

    // The list is split at commas, entries are trimmed and empty ones skipped. " A ,, B "
    // therefore gives two endpoints, matched by the two requests expected below, in the order
    // listed.
    ScopedEnv env({{"ZEMLO_UPDATER_ENDPOINTS",
                    " " + server().url("/zemlo/updates/{{target}}/{{arch}}/latest.json") + " ,, " +
                        server().url(kPlainPath) + " "},
                   {"ZEMLO_UPDATER_PUBKEY", signer_.public_key_base64()}});
    auto checked = run("check");
    ASSERT_TRUE(checked.ok) << checked.payload;
    ASSERT_EQ(server().requests().size(), 2u);
    EXPECT_EQ(server().requests()[0].target, kTemplatedPath);
    auto done = run("download_and_install");
    ASSERT_TRUE(done.ok) << done.payload;
    EXPECT_EQ(read_file(target()), kPackage);
}

// A release build: a key and a server named by the environment (as a planted `.env` would) count
// for nothing; the package they vouch for is refused and the log says why, once.
TEST_F(UpdaterTest, ReleaseBuildRefusesAPackageSignedByAKeyFromTheEnvironment) {
    const MinisignSigner release_key;
    // The built-in endpoint works here, so the check succeeds and the outcome rests on the key
    // alone: the package is signed by signer_, the key the environment names, but not by
    // release_key.
    UpdaterConfig c = config_with_endpoints({server().url(kPlainPath)});
    c.pubkey = release_key.public_key_base64();
    c.overrides = UpdateOverrides::Ignored;
    offer(kPackage, signer_.sign(kPackage));
    ScopedEnv env({{"ZEMLO_UPDATER_ENDPOINTS", server().url("/planted/latest.json")},
                   {"ZEMLO_UPDATER_PUBKEY", signer_.public_key_base64()}});

    // The capture starts before the constructor, so the notice is caught whichever step writes it
    // first.
    testing::internal::CaptureStderr();
    Updater updater(c);
    auto checked = updater.check();
    auto downloaded = updater.download();
    auto installed = updater.install();
    const std::string log = testing::internal::GetCapturedStderr();

    ASSERT_TRUE(checked.ok()) << checked.error();
    EXPECT_TRUE(server().requests_to("/planted/latest.json").empty());
    ASSERT_FALSE(downloaded.ok());
    EXPECT_THAT(downloaded.error(), StartsWith("signature verification failed"));
    EXPECT_FALSE(installed.ok());
    expect_target_untouched();
    const std::string notice =
        "[updater] ZEMLO_UPDATER_PUBKEY and ZEMLO_UPDATER_ENDPOINTS are ignored";
    ASSERT_THAT(log, HasSubstr(notice));
    // First and last occurrence coincide, so the notice appears once although three operations
    // ran.
    EXPECT_EQ(log.find(notice), log.rfind(notice)) << log;
}

TEST(UpdaterSettings, BuiltInSettingsAreUsable) {
    auto context = config::build_app_context(embedded_assets());
    ASSERT_TRUE(context.ok()) << context.error();
    const UpdaterConfig c = updater_config(context.value());
    // The templated endpoint must come first, because endpoints are asked in order and the first
    // valid manifest decides.
    ASSERT_EQ(c.endpoints.size(), 2u);
    EXPECT_THAT(c.endpoints[0], HasSubstr("/zemlo/updates/{{target}}/{{arch}}/latest.json"));
    EXPECT_THAT(c.endpoints[1], HasSubstr("/zemlo/updates/latest.json"));
    EXPECT_EQ(c.current_version, "0.2.6");
    EXPECT_EQ(c.install_target, std::nullopt);
    auto key = minisign::parse_public_key_base64(c.pubkey);
    EXPECT_TRUE(key.ok()) << key.error();
}

// ---- the signature format -------------------------------------------------------------------

TEST(Minisign, MalformedFilesAreRefused) {
    const MinisignSigner signer;
    const std::string good = signer.sign("data");
    // getline drops the "\n", so the cases below can join the pieces again with one line missing,
    // changed or swapped.
    const auto lines_of = [](const std::string& text) {
        std::vector<std::string> lines;
        std::stringstream s(text);
        for (std::string line; std::getline(s, line);) lines.push_back(line);
        return lines;
    };
    const auto l = lines_of(good);
    ASSERT_EQ(l.size(), 4u);
    ASSERT_TRUE(minisign::parse_signature(good).ok());
    // Windows line ends are read the same.
    ASSERT_TRUE(
        minisign::parse_signature(l[0] + "\r\n" + l[1] + "\r\n" + l[2] + "\r\n" + l[3] + "\r\n")
            .ok());

    // Each case changes one thing in a good file. Cutting four characters from the second line
    // leaves valid Base64 but 71 bytes, not 74 (2 for the algorithm, 8 for the key id, 64 for the
    // signature). Putting that line last gives 74 bytes where 64 belong. "Xy" with 72 more bytes
    // has the right length, so only the algorithm is at fault.
    const std::pair<std::string, std::string> bad_signatures[] = {
        {"", "signature: expected four lines"},
        {l[0] + "\n" + l[1] + "\n" + l[2] + "\n", "signature: expected four lines"},
        {"comment\n" + l[1] + "\n" + l[2] + "\n" + l[3] + "\n",
         "signature: the first line is not an untrusted comment"},
        {l[0] + "\n" + l[1] + "\ncomment: x\n" + l[3] + "\n",
         "signature: the third line is not a trusted comment"},
        {l[0] + "\n" + l[1].substr(4) + "\n" + l[2] + "\n" + l[3] + "\n",
         "signature is not 74 bytes of Base64"},
        {l[0] + "\n" + l[1] + " \n" + l[2] + "\n" + l[3] + "\n",
         "signature is not 74 bytes of Base64"},
        {l[0] + "\n" + l[1] + "\n" + l[2] + "\n" + l[1] + "\n",
         "trusted comment signature is not 64 bytes of Base64"},
        {l[0] + "\n" + base64("Xy" + std::string(72, 'k')) + "\n" + l[2] + "\n" + l[3] + "\n",
         "signature: unsupported algorithm"},
    };
    for (const auto& [text, error] : bad_signatures) {
        SCOPED_TRACE(text);
        auto parsed = minisign::parse_signature(text);
        ASSERT_FALSE(parsed.ok());
        EXPECT_EQ(parsed.error(), error);
    }

    const std::string key = signer.public_key_text();
    const std::string key_line = lines_of(key)[1];
    // A bare key line is accepted without its comment; with two lines, the first must be the
    // comment.
    EXPECT_TRUE(minisign::parse_public_key(key_line).ok());
    // A key has 42 bytes: 2 for the algorithm, 8 for the id and 32 for the key. The first 40
    // characters decode to just 30. "ED" marks a prehashed signature and is not valid for a key.
    const std::pair<std::string, std::string> bad_keys[] = {
        {"", "public key: expected a comment line and a key line"},
        {"comment\n" + key_line + "\n", "public key: the first line is not an untrusted comment"},
        {key + key_line + "\n", "public key: expected a comment line and a key line"},
        {key_line.substr(0, 40), "public key is not 42 bytes of Base64"},
        {base64("ED" + std::string(40, 'k')), "public key: unsupported algorithm"},
    };
    for (const auto& [text, error] : bad_keys) {
        SCOPED_TRACE(text);
        auto parsed = minisign::parse_public_key(text);
        ASSERT_FALSE(parsed.ok());
        EXPECT_EQ(parsed.error(), error);
    }
    EXPECT_EQ(minisign::parse_public_key_base64("@@").error(), "public key: not Base64 text");
    // Bytes outside the alphabet are refused wherever they sit, also those libsodium lets by.
    EXPECT_EQ(base64::decode("QUJD").value(), "ABC");
    for (const std::string bad :
         {"\x80QUJ", "QUJD\xff\xff\xff\xff", "QUJ\xc3\xa9", "QU JD", "QUJD\n"})
        EXPECT_FALSE(base64::decode(bad).ok()) << bad;
    // Printed like minisign does: little-endian, no leading zeros.
    EXPECT_EQ(minisign::key_id_text({0x75, 0xE2, 0x76, 0xE4, 0x02, 0xAB, 0xE9, 0x02}),
              "2E9AB02E476E275");
}

// The minisign program itself writes the files; our reader and checker must agree with it, and it
// must accept what the test signer writes.
class MinisignProgram : public ::testing::Test {
protected:
    void SetUp() override {
        // Skipping in SetUp also skips the test body, so machines without the program report these
        // tests as skipped, not failed.
        if (::access("/usr/bin/minisign", X_OK) != 0)
            GTEST_SKIP() << "/usr/bin/minisign is not installed";
        // -W makes a key pair without a password, so that signing later does not stop to ask for
        // one.
        ASSERT_EQ(minisign("-G -W -p " + at("pub") + " -s " + at("sec")), 0);
        write_file(dir_.path() / "package", kPackage);
    }

    std::string at(const std::string& name) const {
        // Quoted for the shell, since the whole command line goes through std::system.
        return "'" + (dir_.path() / name).string() + "'";
    }
    static int minisign(const std::string& args) {
        // Input comes from /dev/null, so a prompt cannot hang the tests. The result is the status
        // from std::system, which is 0 when the program succeeded.
        return std::system(("/usr/bin/minisign " + args + " </dev/null >/dev/null 2>&1").c_str());
    }

    TempDir dir_;
};

TEST_F(MinisignProgram, ItsKeysAndSignaturesVerify) {
    const std::string pub = read_file(dir_.path() / "pub");
    auto key = minisign::parse_public_key(pub);
    ASSERT_TRUE(key.ok()) << key.error();
    EXPECT_THAT(pub, StartsWith("untrusted comment: minisign public key " +
                                minisign::key_id_text(key.value().key_id)));

    // Without -x the signature goes to package.minisig. The legacy one made by -l therefore needs
    // a name of its own, or it would overwrite the first.
    ASSERT_EQ(minisign("-S -s " + at("sec") + " -m " + at("package") + " -t 'release 0.2.7'"), 0);
    ASSERT_EQ(
        minisign("-S -l -s " + at("sec") + " -m " + at("package") + " -x " + at("legacy.minisig")),
        0);
    const std::pair<const char*, minisign::Algorithm> files[] = {
        {"package.minisig", minisign::Algorithm::Prehashed},
        {"legacy.minisig", minisign::Algorithm::Legacy}};
    const std::span<const std::uint8_t> data(reinterpret_cast<const std::uint8_t*>(kPackage.data()),
                                             kPackage.size());
    std::string other_data = kPackage;
    // Changes the last byte from 0 to 0x20 and keeps the length, so a checker that ignored the end
    // of the data would be caught.
    other_data.back() ^= 0x20;
    for (const auto& [file, algorithm] : files) {
        SCOPED_TRACE(file);
        auto signature = minisign::parse_signature(read_file(dir_.path() / file));
        ASSERT_TRUE(signature.ok()) << signature.error();
        EXPECT_EQ(signature.value().algorithm, algorithm);
        EXPECT_TRUE(minisign::verify(key.value(), signature.value(), data).ok());
        EXPECT_FALSE(minisign::verify(key.value(), signature.value(),
                                      {reinterpret_cast<const std::uint8_t*>(other_data.data()),
                                       other_data.size()})
                         .ok());
    }
    EXPECT_EQ(minisign::parse_signature(read_file(dir_.path() / "package.minisig"))
                  .value()
                  .trusted_comment,
              "release 0.2.7");
}

TEST_F(MinisignProgram, ItAcceptsWhatTheTestSignerWrites) {
    const MinisignSigner signer;
    MinisignSigner::Options legacy;
    legacy.algorithm = minisign::Algorithm::Legacy;
    write_file(dir_.path() / "test.pub", signer.public_key_text());
    write_file(dir_.path() / "prehashed.minisig", signer.sign(kPackage));
    write_file(dir_.path() / "legacy.minisig", signer.sign(kPackage, legacy));
    for (const char* file : {"prehashed.minisig", "legacy.minisig"}) {
        SCOPED_TRACE(file);
        EXPECT_EQ(minisign("-V -p " + at("test.pub") + " -m " + at("package") + " -x " + at(file)),
                  0);
    }
    // One extra byte under an unchanged signature must be refused. This shows that the successes
    // above come from real verification by the program.
    write_file(dir_.path() / "package", kPackage + "!");
    EXPECT_NE(minisign("-V -p " + at("test.pub") + " -m " + at("package") + " -x " +
                       at("prehashed.minisig")),
              0);
}

TEST_F(MinisignProgram, PackageSignedByItInstalls) {
    // From here the path is complete: the real program signs, the manifest carries its file, and
    // the updater verifies and installs. This fixture has no server, so the test starts one.
    ASSERT_EQ(minisign("-S -s " + at("sec") + " -m " + at("package")), 0);
    auto server = FakeHttpServer::start();
    ASSERT_TRUE(server.ok());
    auto& fake = *server.value();
    fake.reply(kPlainPath,
               HttpReply::json(200, manifest("0.2.7", fake.url(kPackagePath),
                                             read_file(dir_.path() / "package.minisig"))));
    fake.reply(kPackagePath, bytes_reply(kPackage));

    UpdaterConfig c;
    c.endpoints = {fake.url(kPlainPath)};
    // The setting expects the whole public key file in Base64, comment line included, not just the
    // key line.
    c.pubkey = base64(read_file(dir_.path() / "pub"));
    c.current_version = "0.2.6";
    c.install_target = dir_.path() / "zemlo";
    write_file(*c.install_target, kOldProgram);
    Updater updater(c);
    ASSERT_TRUE(updater.check().ok());
    auto installed = updater.download_and_install();
    ASSERT_TRUE(installed.ok()) << installed.error();
    EXPECT_EQ(read_file(*c.install_target), kPackage);
}

}  // namespace
}  // namespace zemlo::shell
