/*
 * Exercises the embedded page assets end to end: the keyed hash, the packer that turns files into
 * a table, the lookup that unpacks one file from it, and the protocol that maps a request path to
 * a response. Tables come from two places. The build's own table is compared with the page build
 * directory and the manifest, while OwnedTable packs files in memory and lends out a view that can
 * be damaged on purpose. Lookup answers exact keys, and fallbacks, content types and the security
 * policy belong to the protocol above it. A view borrows its table's storage, so after a block
 * changes, relink() must run before the next view is taken.
 */
#include <sys/stat.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <random>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include <fmt/format.h>
#include <gtest/gtest.h>
#include <openssl/evp.h>
#include <nlohmann/json.hpp>

#include "core/siphash.h"
#include "page/assets.h"
#include "page/page_protocol.h"
#include "support/scoped_env.h"
#include "tools/asset-pack/pack_core.h"

namespace zemlo {
namespace {

namespace fs = std::filesystem;
using asset_pack::SourceFile;

// Builds the message 00 01 02 .. that the hash vectors below are computed over. Values would wrap
// after 256 bytes; the longest case uses 63.
std::string bytes_0_to(size_t len) {
    std::string s;
    for (size_t i = 0; i < len; ++i) s.push_back(static_cast<char>(i));
    return s;
}

// Prints each word from its lowest byte up, h1 before h2, so h1 = 0xe6a825ba047f81a3 comes out as
// a3817f04ba25a8e6. Printing the words as plain numbers would reverse the bytes and match no
// vector.
std::string hex_le(const Hash128& h) {
    std::string out;
    for (uint64_t word : {h.h1, h.h2})
        for (int i = 0; i < 8; ++i) out += fmt::format("{:02x}", (word >> (8 * i)) & 0xff);
    return out;
}

// EVP_Digest sets len to the digest size, 32 bytes here, which gives 64 lower-case digits, the
// form the manifest is compared in.
std::string sha256_hex(std::string_view data) {
    unsigned char md[EVP_MAX_MD_SIZE];
    unsigned int len = 0;
    EVP_Digest(data.data(), data.size(), md, &len, EVP_sha256(), nullptr);
    std::string out;
    for (unsigned int i = 0; i < len; ++i) out += fmt::format("{:02x}", md[i]);
    return out;
}

// Binary mode keeps the bytes unchanged. A file that cannot be opened reads as an empty string, so
// callers notice it through their own comparisons.
std::string read_bytes(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// Each half is eight key bytes read little-endian, which puts byte 00 in the lowest bits of k0 and
// byte 08 in the lowest bits of k1.
constexpr uint64_t kRefK0 = 0x0706050403020100ULL;  // the reference key 00 01 .. 0f
constexpr uint64_t kRefK1 = 0x0f0e0d0c0b0a0908ULL;

// The lengths sit around SipHash's 8-byte words. Seven bytes still share the last word with the
// length byte, eight fill a word and leave an empty tail, and 15 and 63 repeat the edge after one
// and seven full words.
TEST(SipHash, MatchesPublishedVectors) {
    struct Case64 {
        // Compression and finalization rounds, as in SipHash-c-d.
        int c, d;
        uint64_t k0, k1;
        size_t len;
        uint64_t expected;
    };
    // 2-4 from the reference implementation; 1-3 from the reference implementation run with
    // a zero key and with k0 = 1.
    const Case64 cases64[] = {
        {2, 4, kRefK0, kRefK1, 0, 0x726fdb47dd0e0e31ULL},
        {2, 4, kRefK0, kRefK1, 7, 0xab0200f58b01d137ULL},
        {2, 4, kRefK0, kRefK1, 8, 0x93f5f5799a932462ULL},
        {2, 4, kRefK0, kRefK1, 15, 0xa129ca6149be45e5ULL},
        {2, 4, kRefK0, kRefK1, 63, 0x958a324ceb064572ULL},
        {1, 3, 0, 0, 0, 0xd1fba762150c532cULL},
        {1, 3, 0, 0, 1, 0x68a914128e01e473ULL},
        {1, 3, 0, 0, 7, 0x2f098ab0c751325aULL},
        {1, 3, 0, 0, 8, 0xead411e67ebe2eeaULL},
        {1, 3, 0, 0, 9, 0x75927f9d95124362ULL},
        {1, 3, 0, 0, 63, 0x385d3e39e5f37359ULL},
        {1, 3, 1, 0, 0, 0xc44a0ebf4e962581ULL},
        {1, 3, 1, 0, 63, 0xa35bf11b84b78be0ULL},
    };
    for (const auto& c : cases64)
        EXPECT_EQ(siphash_64(c.c, c.d, c.k0, c.k1, bytes_0_to(c.len)), c.expected)
            << c.c << "-" << c.d << " len " << c.len;

    // 128-bit output bytes, h1 then h2 little-endian, reference key.
    const std::pair<size_t, const char*> cases24[] = {
        {0, "a3817f04ba25a8e66df67214c7550293"},  {1, "da87c1d86b99af44347659119b22fc45"},
        {8, "3b62a9ba6258f5610f83e264f31497b4"},  {15, "5493e99933b0a8117e08ec0f97cfc3d9"},
        {63, "5150d1772f50834a503e069a973fbd7c"},
    };
    for (const auto& [len, expected] : cases24)
        EXPECT_EQ(hex_le(siphash_128(2, 4, kRefK0, kRefK1, bytes_0_to(len))), expected)
            << "len " << len;
    // The 1-3 variant with 128-bit output has its own entry point, so it needs a vector apart from
    // the general function above.
    EXPECT_EQ(hex_le(siphash13_128(kRefK0, kRefK1, "")), "e77ebcb22788a5befd62db6add303001");
}

// A table built in memory by the generator's own core, with views the lookup can read.
class OwnedTable {
public:
    // A failed pack is recorded as a test failure and leaves packed_ as default-constructed. The
    // check is EXPECT because googletest's fatal assertions cannot be used in a constructor.
    explicit OwnedTable(const std::vector<SourceFile>& files) {
        auto packed = asset_pack::pack(files);
        EXPECT_TRUE(packed.ok()) << (packed.ok() ? "" : packed.error());
        if (packed.ok()) packed_ = packed.take();
        relink();
    }
    // entries_ points into the strings of packed_. A member-wise copy would keep pointing into the
    // table it was copied from.
    OwnedTable(const OwnedTable&) = delete;
    OwnedTable& operator=(const OwnedTable&) = delete;

    // The stored bytes of `key`'s block, for tests that damage them; call relink() after.
    std::string& block_of(std::string_view key) {
        // Slots refer to blocks by index, so keys of identical files return the same string, and
        // damage done through one key shows under the others too.
        for (const auto& e : packed_.slots)
            if (e.key == key) return packed_.blocks[e.block];
        ADD_FAILURE() << "no entry " << key;
        // Static, so that a reference can still be returned once the missing key has been
        // reported.
        static std::string none;
        return none;
    }

    // Rebuilds the entries from the current blocks. It is needed after each change to a block,
    // because resizing a string can move its data and the old entry would keep the old length.
    // Slot order must be kept: the lookup computes a position, and an entry elsewhere would not be
    // found.
    void relink() {
        entries_.clear();
        for (const auto& e : packed_.slots) {
            const std::string& b = packed_.blocks[e.block];
            entries_.push_back(
                EmbeddedAsset{e.key, reinterpret_cast<const unsigned char*>(b.data()), b.size()});
        }
    }

    // Borrows everything, so it is valid only while this table lives and must be taken again after
    // relink(). The displacements and the hash key have to come from the same pack as the entries,
    // since together they decide which slot a key hashes to.
    EmbeddedAssets view() const {
        return EmbeddedAssets{entries_.data(), entries_.size(), packed_.disps.data(),
                              packed_.disps.size(), packed_.hash_key};
    }
    const asset_pack::PackedTable& packed() const { return packed_; }

private:
    asset_pack::PackedTable packed_;
    std::vector<EmbeddedAsset> entries_;
};

// The standard fixes the output of mt19937 for a given seed, so each run gets the same bytes. Such
// bytes hardly compress, which keeps the stored block about as long as the input.
std::string noise(size_t n, uint32_t seed) {
    std::mt19937 rng(seed);
    std::string s(n, '\0');
    for (auto& c : s) c = static_cast<char>(rng());
    return s;
}

std::string fixture_dir() {
    return std::string(ZEMLO_TEST_FIXTURES) + "/page-min";
}

// ---- the build's own table, generated from the page build it embeds ----------------------

struct DistFile {
    std::string key;
    std::string bytes;
};

// Lists the page build the way the packer is expected to: keys are relative to the root, with a
// leading slash and forward slashes, so <root>/assets/a.js becomes "/assets/a.js".
std::vector<DistFile> dist_files() {
    std::vector<DistFile> out;
    const fs::path root = ZEMLO_TEST_WEB_DIST;
    for (const auto& e : fs::recursive_directory_iterator(root)) {
        // symlink_status() looks at the link itself, so links are skipped. read_dist() skips them
        // as well; if the two differed, the file counts compared below would too.
        if (e.symlink_status().type() == fs::file_type::regular)
            out.push_back(
                {"/" + e.path().lexically_relative(root).generic_string(), read_bytes(e.path())});
    }
    return out;
}

// Finds an entry by plain scan, without hashing, so tests can inspect the table independently of
// the lookup they are checking. Returns null for an absent key.
const EmbeddedAsset* entry_for(const EmbeddedAssets& t, std::string_view key) {
    for (size_t i = 0; i < t.count; ++i)
        if (t.entries[i].key == key) return &t.entries[i];
    return nullptr;
}

// Ties three sources together: the files on disk, the manifest and the compiled-in table. Equal
// counts plus a check for each file on disk mean that no source can hold an extra or a missing
// key.
TEST(EmbeddedAssets, EveryPageFileRoundTripsAndMatchesTheManifest) {
    const auto files = dist_files();
    ASSERT_FALSE(files.empty());
    const auto manifest = nlohmann::json::parse(read_bytes(ZEMLO_TEST_MANIFEST));
    std::map<std::string, nlohmann::json> by_key;
    // Repeated keys would collapse in this map and then show up as a wrong count below.
    for (const auto& m : manifest) by_key[m.at("key").get<std::string>()] = m;

    const EmbeddedAssets& table = embedded_assets();
    EXPECT_EQ(table.count, files.size());
    EXPECT_EQ(by_key.size(), files.size());
    // One displacement serves five keys, rounded up: 11 files give (11 + 4) / 5 = 3.
    EXPECT_EQ(table.disp_count, (files.size() + 4) / 5);
    std::set<unsigned char> stored_byte_values;
    for (const auto& f : files) {
        SCOPED_TRACE(f.key);
        const auto plain = lookup_asset(f.key);
        ASSERT_TRUE(plain.has_value());
        // Comparing inside EXPECT_TRUE keeps a mismatch from printing two whole files.
        EXPECT_TRUE(*plain == f.bytes);
        // Has to come before by_key[f.key], which would otherwise insert an empty value for a
        // missing key.
        ASSERT_TRUE(by_key.count(f.key));
        EXPECT_EQ(by_key[f.key].at("size").get<size_t>(), f.bytes.size());
        EXPECT_EQ(by_key[f.key].at("sha256").get<std::string>(), sha256_hex(f.bytes));
        const EmbeddedAsset* entry = entry_for(table, f.key);
        ASSERT_NE(entry, nullptr);
        // "stored" is the length of the block in the table, while "size" above is the length of
        // the unpacked file.
        EXPECT_EQ(by_key[f.key].at("stored").get<size_t>(), entry->size);
        stored_byte_values.insert(entry->data, entry->data + entry->size);
    }
    // Keeps the round trip meaningful: the generated source spelled every possible byte.
    EXPECT_EQ(stored_byte_values.size(), 256u);
}

// Groups block addresses by content hash and checks both directions: files with equal content must
// lead to one address, and files with different content must not share one.
TEST(EmbeddedAssets, IdenticalFilesShareOneDataBlock) {
    const EmbeddedAssets& table = embedded_assets();
    std::map<std::string, std::set<const unsigned char*>> blocks_by_content;
    for (const auto& f : dist_files())
        blocks_by_content[sha256_hex(f.bytes)].insert(entry_for(table, f.key)->data);
    std::set<const unsigned char*> seen;
    for (const auto& [sha, blocks] : blocks_by_content) {
        EXPECT_EQ(blocks.size(), 1u) << sha;
        // insert() reports false when an earlier group already claimed this address.
        EXPECT_TRUE(seen.insert(*blocks.begin()).second) << "different files share a block";
    }
    // The page build may lack these icons, and then nothing is checked. If one is present, the
    // other must be too, with the same bytes.
    const auto a = lookup_asset("/favicon.png");
    const auto b = lookup_asset("/favicon-32.png");
    if (a || b) {
        EXPECT_TRUE(a && b && *a == *b);
    }
}

// The hash leads any string to some slot of a filled table, so a near miss is turned away only by
// comparing the key found there. The variants change the case or add or drop one character at
// either end.
TEST(EmbeddedAssets, OnlyExactKeysAreFound) {
    const EmbeddedAssets& table = embedded_assets();
    for (size_t i = 0; i < table.count; ++i) {
        const std::string key(table.entries[i].key);
        std::string upper = key, lower = key;
        // Going through unsigned char matters for non-ASCII keys, because toupper() and tolower()
        // are undefined for negative values other than EOF.
        for (auto& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
        for (auto& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        for (const std::string& near :
             {upper, lower, key + "x", key.substr(0, key.size() - 1), key.substr(1), key + "/"}) {
            // A variant can equal the key itself, as the lower-case form of "/index.html" does, or
            // be another real key. Neither is a near miss.
            if (near != key && !entry_for(table, near)) {
                EXPECT_FALSE(lookup_asset(near).has_value()) << near;
            }
        }
    }
    // Neither the empty string nor "/" is a key. Turning them into the entry document is the work
    // of serve_page_path(), tested next.
    EXPECT_FALSE(lookup_asset("").has_value());
    EXPECT_FALSE(lookup_asset("/").has_value());
}

// Unknown routes answer 200 with the entry document rather than 404. A query string is dropped,
// and a path without its leading slash is accepted.
TEST(EmbeddedAssets, RootAndUnknownPathsServeTheEntryDocument) {
    const auto index = lookup_asset("/index.html");
    ASSERT_TRUE(index.has_value());
    for (const char* path : {"/", "", "/no/such/page", "/index.html?v=1", "settings/panel"}) {
        const PageResponse r = serve_page_path(embedded_assets(), path);
        EXPECT_EQ(r.status, 200) << path;
        EXPECT_EQ(r.content_type, "text/html") << path;
        EXPECT_TRUE(*r.body == *index) << path;
    }
}

// ---- lookup and decompression over tables built here ---------------------------------------

TEST(AssetLookup, RoundTripsEmptySmallAndMultiPieceFiles) {
    std::string text;
    // Adds lines such as "export const value2 = 14;" until the text reaches 300000 bytes, which is
    // repetitive enough to compress well and long when unpacked.
    for (int i = 0; text.size() < 300000; ++i)
        text += fmt::format("export const value{} = {};\n", i, i * 7);
    const std::vector<SourceFile> files = {
        {"/index.html", "<!doctype html><div id=root></div>"},
        {"/empty.txt", ""},
        {"/noise.bin", noise(200000, 7)},  // stored bytes span many 4 KiB pieces
        {"/bundle.js", text},              // output spans many 4 KiB pieces
        {"/copy.js", text},
    };
    OwnedTable t(files);
    for (const auto& f : files) {
        const auto plain = lookup_asset(t.view(), f.key);
        ASSERT_TRUE(plain.has_value()) << f.key;
        EXPECT_TRUE(*plain == f.plain) << f.key;
    }
    // Five files but four blocks, because /bundle.js and /copy.js have the same content.
    EXPECT_EQ(t.packed().blocks.size(), 4u);
    // Confirms that the noise stayed large once stored, above 40960 bytes. Had it compressed well,
    // the case would no longer feed the decoder many input pieces.
    EXPECT_GT(t.block_of("/noise.bin").size(), 4096u * 10);
}

// A damaged block must yield nothing, not the part that could be unpacked. That covers a stream
// with bytes left over after its end and a block of zero length, which is different from a packed
// empty file.
TEST(AssetLookup, DamagedDataGivesNothingAndTheProtocolFallsBack) {
    const std::string js = noise(50000, 3);
    const std::vector<std::pair<const char*, void (*)(std::string&)>> damages = {
        {"truncated", [](std::string& b) { b.resize(b.size() / 2); }},
        {"last byte missing", [](std::string& b) { b.pop_back(); }},
        {"empty", [](std::string& b) { b.clear(); }},
        {"trailing bytes", [](std::string& b) { b += "extra"; }},
        {"not brotli", [](std::string& b) { b.assign(64, '\xff'); }},
    };
    for (const auto& [name, damage] : damages) {
        SCOPED_TRACE(name);
        // Each damage gets a fresh table, and /index.html stays intact so that the fallback has
        // something to serve.
        OwnedTable t({{"/index.html", "entry"}, {"/app.js", js}});
        damage(t.block_of("/app.js"));
        // The damage changed the string's length and maybe its address, which the entries do not
        // know until they are rebuilt.
        t.relink();
        EXPECT_FALSE(lookup_asset(t.view(), "/app.js").has_value());
        // The protocol treats an unreadable file like a missing one: status 200 with the entry
        // document.
        const PageResponse r = serve_page_path(t.view(), "/app.js");
        EXPECT_EQ(r.status, 200);
        EXPECT_EQ(*r.body, "entry");
    }
}

TEST(AssetLookup, EmptyTableFindsNothing) {
    // Null pointers and zero counts. The lookup must stop before it reads an entry or takes a
    // remainder by the displacement count.
    const EmbeddedAssets empty{nullptr, 0, nullptr, 0, 0};
    EXPECT_FALSE(lookup_asset(empty, "/index.html").has_value());
    EXPECT_EQ(serve_page_path(empty, "/").status, 500);
}

// ---- the page protocol ---------------------------------------------------------------------

TEST(PageProtocol, ResolvesRequestPathsWithFallbacks) {
    // Where several candidates exist, the earlier one in the fallback order must win.
    OwnedTable t({{"/index.html", "root"},
                  {"/about.html", "about"},
                  {"/about/index.html", "about folder"},
                  {"/guide/index.html", "guide"},
                  {"/a/b.txt", "ab"},
                  {"/a/b.txt.html", "ab page"},
                  {"/Case.txt", "case"}});
    const std::pair<const char*, const char*> cases[] = {
        {"/", "root"},
        {"", "root"},
        {"index.html", "root"},
        {"/about", "about"},  // key + ".html"
        {"/about/", "about"},
        {"/about.html", "about"},
        {"/about/index.html", "about folder"},
        {"/guide", "guide"},  // key + "/index.html"
        {"/guide/", "guide"},
        {"/a/b.txt", "ab"},
        {"a/b.txt", "ab"},
        {"/a\\b.txt", "ab"},
        {"//a//b.txt", "ab"},
        {"/a/./b.txt", "ab"},
        {"/a/b.txt?v=1#top", "ab"},
        {"/a/b.txt#top", "ab"},
        {"/case.txt", "root"},
        {"/Case.txt", "case"},
        {"/missing/route", "root"},
    };
    for (const auto& [path, body] : cases) {
        const PageResponse r = serve_page_path(t.view(), path);
        EXPECT_EQ(r.status, 200) << path;
        EXPECT_EQ(*r.body, body) << path;
    }
    // The type follows the file that is served, not the path that was asked for.
    EXPECT_EQ(serve_page_path(t.view(), "/missing/route").content_type, "text/html");
}

// The extra origin comes from the /site-origin.txt entry of the table. Surrounding whitespace such
// as the final newline is ignored, but a value that is not purely an http or https origin adds
// nothing, so text in that file cannot append directives of its own.
TEST(PageProtocol, EveryAnswerCarriesThePolicyWithTheRecordedSiteOrigin) {
    const std::vector<std::pair<std::string, std::string>> origins = {
        {"https://site.example\n", "https://site.example"},
        {"http://127.0.0.1:8123", "http://127.0.0.1:8123"},
        {"https://site.example; script-src *", ""},  // anything but an origin is dropped
        {"javascript:alert(1)", ""},
    };
    for (const auto& [recorded, origin] : origins) {
        SCOPED_TRACE(recorded);
        OwnedTable t({{"/index.html", "root"}, {"/app.js", "js"}, {"/site-origin.txt", recorded}});
        // The closing semicolon is part of the expectation, so a further source after the origin
        // would fail the search. With a dropped origin, 'self' must stand alone.
        const std::string connect =
            origin.empty() ? "connect-src 'self';" : "connect-src 'self' " + origin + ";";
        for (const char* path : {"/", "/app.js", "/missing"}) {
            const std::string policy = serve_page_path(t.view(), path).content_security_policy;
            EXPECT_NE(policy.find("script-src 'self';"), std::string::npos) << policy;
            EXPECT_NE(policy.find(connect), std::string::npos) << policy;
            // Covers 'unsafe-inline' and 'unsafe-eval' in any directive.
            EXPECT_EQ(policy.find("unsafe"), std::string::npos) << policy;
        }
    }
    // With no entry document the answer is an error, and it must carry the policy as well.
    const EmbeddedAssets empty{nullptr, 0, nullptr, 0, 0};
    EXPECT_NE(serve_page_path(empty, "/").content_security_policy.find("object-src 'none'"),
              std::string::npos);
}

// The URL in ZEMLO_CATALOG_URL adds its origin to connect-src, without the path. Whatever follows
// the slash after the host is cut off, so odd characters there do no harm, but a host part that
// holds ";" or "?" or a scheme such as file: makes the whole value count for nothing.
TEST(PageProtocol, ACatalogueMovedAtRunTimeMayBeFetched) {
    const std::vector<std::pair<const char*, std::string>> moved = {
        {"http://127.0.0.1:41234/catalog.json", "connect-src 'self' http://127.0.0.1:41234;"},
        {" https://demo.example ", "connect-src 'self' https://demo.example;"},
        {"http://127.0.0.1:9/c.json?'\"; script-src *", "connect-src 'self' http://127.0.0.1:9;"},
        {"http://a.example; script-src *", "connect-src 'self';"},
        {"http://a.example?x", "connect-src 'self';"},
        {"file:///etc/passwd", "connect-src 'self';"},
    };
    // An empty table records no site origin, so a source beyond 'self' can come only from the
    // environment.
    const EmbeddedAssets empty{nullptr, 0, nullptr, 0, 0};
    for (const auto& [url, connect] : moved) {
        SCOPED_TRACE(url);
        // Set before the request, since the policy is worked out from the environment while
        // serving.
        test::ScopedEnv env{{"ZEMLO_CATALOG_URL", url}};
        const std::string policy = serve_page_path(empty, "/").content_security_policy;
        EXPECT_NE(policy.find(connect), std::string::npos) << policy;
        EXPECT_EQ(policy.find("script-src *"), std::string::npos) << policy;
    }
}

// The built page needs no exception to that policy: no inline script or style in its document.
TEST(EmbeddedAssets, TheEntryDocumentHoldsNoInlineScriptOrStyle) {
    const auto index = lookup_asset("/index.html");
    ASSERT_TRUE(index.has_value());
    EXPECT_EQ(index->find("<style"), std::string::npos) << *index;
    EXPECT_EQ(index->find(" style="), std::string::npos) << *index;
    // Visits each opening script tag and takes its text up to, but not including, the closing
    // bracket. The tag must name a src, which is what script-src 'self' allows; starting again at
    // at + 1 moves past the current match.
    for (size_t at = index->find("<script"); at != std::string::npos;
         at = index->find("<script", at + 1)) {
        const std::string tag = index->substr(at, index->find('>', at) - at);
        EXPECT_NE(tag.find(" src="), std::string::npos) << tag;
    }
    // The policy reads the site's origin from this key, so the page build has to ship it.
    EXPECT_TRUE(lookup_asset("/site-origin.txt").has_value());
}

// A file that exists is served even when there is no entry document. The 500 appears only when a
// request has to fall back to it, and it brings a plain-text body rather than an empty one.
TEST(PageProtocol, MissingEntryDocumentGives500) {
    OwnedTable t(std::vector<SourceFile>{{"/app.js", "x"}});
    EXPECT_EQ(serve_page_path(t.view(), "/app.js").status, 200);
    for (const char* path : {"/", "/nope"}) {
        const PageResponse r = serve_page_path(t.view(), path);
        EXPECT_EQ(r.status, 500);
        EXPECT_EQ(r.content_type, "text/plain");
        EXPECT_FALSE(r.body->empty());
    }
}

// Compares body addresses, not contents, to show that a file is unpacked once and then shared.
// `first` keeps its body alive throughout, so a second copy could not turn up at the same address
// by chance.
TEST(PageProtocol, KeepsEachFileFromItsFirstRequestAcrossThreads) {
    OwnedTable t({{"/index.html", "entry"}, {"/app.js", noise(50000, 5)}});
    PageFiles files(t.view());
    const PageResponse first = files.serve("/app.js");
    ASSERT_EQ(first.status, 200);
    std::vector<std::thread> threads;
    // Sized before the threads start, so each thread writes its own element without a lock, and
    // the results are read only after every join.
    std::vector<const std::string*> seen(8);
    // i is captured by value because the loop goes on changing it. The query string shows that
    // copies are kept per resolved file rather than per request path.
    for (size_t i = 0; i < seen.size(); ++i)
        threads.emplace_back([&, i] { seen[i] = files.serve("/app.js?v=2").body.get(); });
    for (auto& th : threads) th.join();
    for (const std::string* body : seen) EXPECT_EQ(body, first.body.get());
    // The entry document stands in for unknown routes from the same kept copy.
    EXPECT_EQ(files.serve("/a/route").body.get(), files.serve("/").body.get());
}

TEST(PageProtocol, ServesTheFixturePageWithItsContentTypes) {
    auto files = asset_pack::read_dist(fixture_dir());
    ASSERT_TRUE(files.ok()) << files.error();
    OwnedTable t(files.value());
    const std::pair<const char*, const char*> cases[] = {
        {"/", "text/html"},
        {"/assets/app-abc123.js", "text/javascript"},
        {"/assets/style.css", "text/css"},
        {"/assets/mark-Zx9Yw8Vu.svg", "image/svg+xml"},
        {"/assets/ding-Q1w2E3r4.m4a", "audio/m4a"},
        {"/favicon.png", "image/png"},
        {"/favicon-32.png", "image/png"},
    };
    for (const auto& [path, type] : cases) {
        const PageResponse r = serve_page_path(t.view(), path);
        EXPECT_EQ(r.status, 200) << path;
        EXPECT_EQ(r.content_type, type) << path;
    }
    // The two icons have identical bytes and are stored once.
    EXPECT_EQ(&t.block_of("/favicon.png"), &t.block_of("/favicon-32.png"));
    // One duplicate pair saves exactly one block. Adding another file to the fixture with bytes
    // already present there would change this count.
    EXPECT_EQ(t.packed().blocks.size(), files.value().size() - 1);
}

// A name ending in .svg decides first, then the leading bytes, then the extension, and
// application/octet-stream is what remains.
TEST(PageProtocol, ContentTypeFromNameBytesAndExtension) {
    using namespace std::string_literals;
    // The s suffix keeps the embedded zero bytes; converted from a plain literal, the string would
    // end at the first one.
    const std::string png = "\x89PNG\r\n\x1a\n\0\0\0\rIHDR"s;
    // The literal is split because a hex escape takes every hex digit after it, and the "f" of
    // "ftyp" would be read as part of \x20. The brand after "ftyp" settles the type: "M4A " is
    // recognized, while "isom" below says nothing and leaves the choice to the extension.
    const std::string m4a =
        "\0\0\0\x20"
        "ftypM4A \0\0\0\0"s;
    const std::string mp4 =
        "\0\0\0\x20"
        "ftypisom\0\0\0\0"s;
    // Rows with empty or meaningless bytes test the extension alone, which is matched without
    // regard to case ("/A.PNG"). A dot in a folder name is not an extension, so "/v1.2/readme" has
    // none.
    const struct {
        const char* key;
        std::string bytes;
        const char* type;
    } cases[] = {
        {"/x.bin", png, "image/png"},            // bytes before extension
        {"/x.svg", png, "image/svg+xml"},        // the name ".svg" before bytes
        {"/x.png", "plain words", "image/png"},  // extension when bytes say nothing
        {"/x.dat", m4a, "audio/m4a"},
        {"/x.m4a", mp4, "audio/m4a"},
        {"/x.mp4", mp4, "application/octet-stream"},
        {"/x", "\xff\xd8\xff\xe0", "image/jpeg"},
        {"/x", "GIF89a", "image/gif"},
        {"/x", "RIFF\x10\0\0\0WEBPVP8 "s, "image/webp"},
        {"/x", "RIFF\x10\0\0\0WAVEfmt "s, "audio/wav"},
        {"/x", "wOF2\0\1\0\0"s, "font/woff2"},
        {"/x", "ID3\x04", "audio/mpeg"},
        {"/x", "\0\0\1\0\1\0"s, "image/x-icon"},
        {"/x", "\0asm\1\0\0\0"s, "application/wasm"},
        {"/index.html", "<!doctype html>", "text/html"},
        {"/a.js", "export {}", "text/javascript"},
        {"/a.mjs", "export {}", "text/javascript"},
        {"/a.css", "a{}", "text/css"},
        {"/a.json", "{}", "application/json"},
        {"/a.jpg", "", "image/jpeg"},
        {"/a.webp", "", "image/webp"},
        {"/a.ico", "", "image/x-icon"},
        {"/a.woff2", "", "font/woff2"},
        {"/a.mp3", "", "audio/mpeg"},
        {"/a.wav", "", "audio/wav"},
        {"/a.txt", "hello", "text/plain"},
        {"/a.wasm", "", "application/wasm"},
        {"/A.PNG", "", "image/png"},
        {"/a.unknown", "hello", "application/octet-stream"},
        {"/v1.2/readme", "hello", "application/octet-stream"},
        {"/noext", "", "application/octet-stream"},
    };
    for (const auto& c : cases) EXPECT_EQ(page_content_type(c.key, c.bytes), c.type) << c.key;
}

// ---- the generator -------------------------------------------------------------------------

TEST(AssetPack, PlacesEveryKeyInASlotOfItsOwn) {
    for (size_t n : {1, 2, 5, 6, 21, 100, 1000}) {
        std::vector<std::string> keys;
        for (size_t i = 0; i < n; ++i) keys.push_back(fmt::format("/assets/chunk-{}.js", i));
        auto placed = asset_pack::place_keys(keys);
        ASSERT_TRUE(placed.ok()) << n;
        const auto& p = placed.value();
        EXPECT_EQ(p.disps.size(), (n + 4) / 5) << n;
        // n distinct slots with the largest below n means that each position from 0 to n - 1 is
        // used exactly once.
        std::set<uint32_t> slots(p.slot_of.begin(), p.slot_of.end());
        EXPECT_EQ(slots.size(), n);
        EXPECT_LT(*slots.rbegin(), n);
        for (size_t i = 0; i < n; ++i) {
            // Repeats the steps of a lookup: hash the key, let g pick a displacement, and derive
            // the slot from it. The result must agree with the slot the generator recorded.
            const AssetHashes h = asset_hashes(p.hash_key, keys[i]);
            ASSERT_EQ(displaced_slot(h, p.disps[h.g % p.disps.size()], n), p.slot_of[i]);
        }
    }
    // No keys is a valid input with no displacements. A repeated key is an error, since equal keys
    // hash alike and no displacement could separate them.
    EXPECT_TRUE(asset_pack::place_keys({}).value().disps.empty());
    EXPECT_FALSE(asset_pack::place_keys({"/a", "/b", "/a"}).ok());
}

// The same files in reverse order must give the same source and manifest text, so neither the
// order of input nor anything that varies between runs may reach the output.
TEST(AssetPack, OutputIsDeterministic) {
    std::vector<SourceFile> files = {{"/index.html", "<p>hi</p>"},
                                     {"/b.png", noise(3000, 1)},
                                     {"/q\"uote\\.txt", "escaped key"},
                                     {"/\xe4\xb8\xad.txt", "utf-8 key"}};
    auto first = asset_pack::pack(files);
    ASSERT_TRUE(first.ok());
    std::reverse(files.begin(), files.end());
    auto second = asset_pack::pack(files);
    ASSERT_TRUE(second.ok());
    EXPECT_EQ(asset_pack::render_source(first.value()), asset_pack::render_source(second.value()));
    EXPECT_EQ(asset_pack::render_manifest(first.value()),
              asset_pack::render_manifest(second.value()));

    // Parsing the manifest back shows that quotes, backslashes and UTF-8 in keys survive the
    // escaping.
    const auto manifest = nlohmann::json::parse(asset_pack::render_manifest(first.value()));
    ASSERT_EQ(manifest.size(), 4u);
    EXPECT_EQ(manifest[0].at("key"), "/b.png");  // sorted by key
    EXPECT_EQ(manifest[2].at("key"), "/q\"uote\\.txt");
    // Last because keys sort by unsigned byte value; compared as signed, 0xe4 would be negative
    // and come ahead of the letters.
    EXPECT_EQ(manifest[3].at("key"), "/\xe4\xb8\xad.txt");
}

class TempDir {
public:
    TempDir() {
        // mkdtemp() writes the final name over the X's, so it needs a writable string of its own.
        std::string tmpl = (fs::temp_directory_path() / "zemlo-assets-XXXXXX").string();
        path_ = ::mkdtemp(tmpl.data());
    }
    ~TempDir() {
        // The error_code overload keeps a failed removal from throwing out of the destructor.
        std::error_code ec;
        fs::remove_all(path_, ec);
    }
    const fs::path& path() const { return path_; }

private:
    fs::path path_;
};

// The temporary stream closes at the end of its statement, so the content is in the file before
// the caller goes on.
void write_file(const fs::path& p, std::string_view content) {
    fs::create_directories(p.parent_path());
    std::ofstream(p, std::ios::binary) << content;
}

TEST(AssetPack, ReadsRegularFilesSortedWithoutFollowingLinks) {
    TempDir dir;
    write_file(dir.path() / "b.txt", "b");
    write_file(dir.path() / "a" / "c.txt", "c");
    // The length is given because the content begins with a zero byte.
    write_file(dir.path() / "a" / "d" / "e.bin", std::string("\0e", 2));
    write_file(dir.path() / "outside" / "secret.txt", "s");
    // Both links sit inside the folder being read and point to real targets outside it. A reader
    // that followed them would return extra keys and fail the comparison below.
    fs::create_symlink(dir.path() / "b.txt", dir.path() / "a" / "link.txt");
    fs::create_directory_symlink(dir.path() / "outside", dir.path() / "a" / "linked-dir");
    auto files = asset_pack::read_dist(dir.path() / "a");
    ASSERT_TRUE(files.ok()) << files.error();
    std::vector<std::string> keys;
    for (const auto& f : files.value()) keys.push_back(f.key);
    EXPECT_EQ(keys, (std::vector<std::string>{"/c.txt", "/d/e.bin"}));
    EXPECT_EQ(files.value()[1].plain, std::string("\0e", 2));

    // The root must exist and be a directory; a regular file in its place is an error too.
    EXPECT_FALSE(asset_pack::read_dist(dir.path() / "missing").ok());
    EXPECT_FALSE(asset_pack::read_dist(dir.path() / "b.txt").ok());
}

TEST(AssetPack, RewritesOutputOnlyWhenItChanges) {
    TempDir dir;
    const fs::path out = dir.path() / "gen" / "out.cpp";
    // The missing "gen" folder is created on the way, and true means that the file was written.
    EXPECT_TRUE(asset_pack::write_if_changed(out, "one").value());
    // Moves the timestamp an hour back so that a needless rewrite is sure to show, even on a file
    // system with coarse times.
    const auto old_time = fs::file_time_type::clock::now() - std::chrono::hours(1);
    fs::last_write_time(out, old_time);

    EXPECT_FALSE(asset_pack::write_if_changed(out, "one").value());
    EXPECT_EQ(fs::last_write_time(out), old_time);

    EXPECT_TRUE(asset_pack::write_if_changed(out, "two").value());
    EXPECT_EQ(read_bytes(out), "two");
    // Mode 0644: the rewritten file must be readable by others than its owner.
    EXPECT_EQ(fs::status(out).permissions() & fs::perms::all,
              fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read |
                  fs::perms::others_read);
    EXPECT_EQ(std::distance(fs::directory_iterator(out.parent_path()), {}), 1);  // no temp left
}

}  // namespace
}  // namespace zemlo
