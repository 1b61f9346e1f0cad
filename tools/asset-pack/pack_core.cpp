#include "tools/asset-pack/pack_core.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cerrno>
#include <cstring>
#include <optional>
#include <thread>
#include <unordered_map>

#include <brotli/encode.h>
#include <fmt/format.h>
#include <openssl/evp.h>

#include "core/text.h"
#include "page/assets.h"

namespace zemlo::asset_pack {
namespace fs = std::filesystem;

namespace {

constexpr int kQuality = 11;
constexpr int kWindowBits = 22;
constexpr size_t kKeysPerDisp = 5;
constexpr int kMaxHashKeys = 10000;
constexpr size_t kLiteralWidth = 1000;  // source characters per line of a data literal

std::string errno_text() {
    return std::strerror(errno);
}

class Fd {
public:
    explicit Fd(int fd) : fd_(fd) {}
    ~Fd() {
        if (fd_ >= 0) ::close(fd_);
    }
    Fd(const Fd&) = delete;
    Fd& operator=(const Fd&) = delete;
    int get() const { return fd_; }
    int release() { return std::exchange(fd_, -1); }

private:
    int fd_;
};

Result<std::string> read_file(const fs::path& path) {
    Fd fd(::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC));
    if (fd.get() < 0)
        return make_error(fmt::format("cannot open {}: {}", path.string(), errno_text()));
    std::string data;
    char buf[1 << 16];
    for (;;) {
        const ssize_t n = ::read(fd.get(), buf, sizeof buf);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0)
            return make_error(fmt::format("cannot read {}: {}", path.string(), errno_text()));
        if (n == 0) return data;
        data.append(buf, static_cast<size_t>(n));
    }
}

Result<void> write_all(int fd, std::string_view content) {
    while (!content.empty()) {
        const ssize_t n = ::write(fd, content.data(), content.size());
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return make_error(errno_text());
        content.remove_prefix(static_cast<size_t>(n));
    }
    return ok();
}

// The key ends up in generated source and in JSON; names that are not clean UTF-8 text are
// build mistakes, not page files.
bool acceptable_key(std::string_view key) {
    if (!text::is_valid_utf8(key)) return false;
    return std::none_of(key.begin(), key.end(), [](char c) {
        const auto u = static_cast<unsigned char>(c);
        return u < 0x20 || u == 0x7f;
    });
}

std::string sha256_hex(std::string_view data) {
    unsigned char md[EVP_MAX_MD_SIZE];
    unsigned int len = 0;
    EVP_Digest(data.data(), data.size(), md, &len, EVP_sha256(), nullptr);
    std::string hex;
    for (unsigned int i = 0; i < len; ++i) hex += fmt::format("{:02x}", md[i]);
    return hex;
}

uint64_t splitmix64(uint64_t& state) {
    uint64_t z = (state += 0x9e3779b97f4a7c15ULL);
    z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ULL;
    z = (z ^ (z >> 27)) * 0x94d049bb133111ebULL;
    return z ^ (z >> 31);
}

// One compress-hash-displace attempt under `hash_key`: buckets by g, largest first, each given
// the first displacement pair that puts all its keys in free slots.
bool try_place(const std::vector<std::string>& keys, uint64_t hash_key, Placement& out) {
    const size_t n = keys.size();
    const size_t bucket_count = (n + kKeysPerDisp - 1) / kKeysPerDisp;
    std::vector<AssetHashes> hashes;
    hashes.reserve(n);
    std::vector<std::vector<size_t>> buckets(bucket_count);
    for (size_t i = 0; i < n; ++i) {
        hashes.push_back(asset_hashes(hash_key, keys[i]));
        buckets[hashes.back().g % bucket_count].push_back(i);
    }
    std::vector<size_t> order(bucket_count);
    for (size_t b = 0; b < bucket_count; ++b) order[b] = b;
    std::stable_sort(order.begin(), order.end(),
                     [&](size_t a, size_t b) { return buckets[a].size() > buckets[b].size(); });

    std::vector<bool> taken(n, false);
    std::vector<uint64_t> trial_mark(n, 0);
    uint64_t trial = 0;
    out.hash_key = hash_key;
    out.disps.assign(bucket_count, {0, 0});
    out.slot_of.assign(n, 0);
    for (const size_t b : order) {
        const auto& bucket = buckets[b];
        if (bucket.empty()) continue;
        bool placed = false;
        for (uint32_t d1 = 0; d1 < n && !placed; ++d1) {
            for (uint32_t d2 = 0; d2 < n && !placed; ++d2) {
                ++trial;
                bool fits = true;
                for (const size_t i : bucket) {
                    const size_t slot = displaced_slot(hashes[i], {d1, d2}, n);
                    if (taken[slot] || trial_mark[slot] == trial) {
                        fits = false;
                        break;
                    }
                    trial_mark[slot] = trial;
                }
                if (!fits) continue;
                for (const size_t i : bucket) {
                    const size_t slot = displaced_slot(hashes[i], {d1, d2}, n);
                    taken[slot] = true;
                    out.slot_of[i] = static_cast<uint32_t>(slot);
                }
                out.disps[b] = {d1, d2};
                placed = true;
            }
        }
        if (!placed) return false;
    }
    return true;
}

// Each byte's spelling inside a string literal: printable ASCII as itself, everything else as
// a three-digit octal escape (which cannot swallow a following digit, unlike hex escapes).
// '?' is escaped too, so no compiler mode can read "??x" as a trigraph.
const std::array<std::string, 256>& literal_spellings() {
    static const std::array<std::string, 256> table = [] {
        std::array<std::string, 256> t;
        for (int c = 0; c < 256; ++c) {
            if (c >= 0x20 && c < 0x7f && c != '"' && c != '\\' && c != '?')
                t[c] = std::string(1, static_cast<char>(c));
            else
                t[c] = fmt::format("\\{:03o}", c);
        }
        return t;
    }();
    return table;
}

void append_literal(std::string& out, std::string_view bytes) {
    const auto& spell = literal_spellings();
    out += '"';
    for (const char c : bytes) out += spell[static_cast<unsigned char>(c)];
    out += '"';
}

void append_literal_lines(std::string& out, std::string_view bytes) {
    const auto& spell = literal_spellings();
    out += "    \"";
    size_t width = 0;
    for (const char c : bytes) {
        const std::string& s = spell[static_cast<unsigned char>(c)];
        if (width + s.size() > kLiteralWidth) {
            out += "\"\n    \"";
            width = 0;
        }
        out += s;
        width += s.size();
    }
    out += '"';
}

std::string json_string(std::string_view s) {
    std::string out = "\"";
    for (const char c : s) {
        const auto u = static_cast<unsigned char>(c);
        if (c == '"' || c == '\\') {
            out += '\\';
            out += c;
        } else if (u < 0x20) {
            out += fmt::format("\\u{:04x}", u);
        } else {
            out += c;
        }
    }
    return out + '"';
}

}  // namespace

Result<std::vector<SourceFile>> read_dist(const fs::path& dir) {
    std::error_code ec;
    if (!fs::is_directory(dir, ec))
        return make_error(fmt::format("not a directory: {}", dir.string()));
    std::vector<SourceFile> files;
    fs::recursive_directory_iterator it(dir, fs::directory_options::none, ec);
    for (; !ec && it != fs::recursive_directory_iterator(); it.increment(ec)) {
        const fs::file_status st = it->symlink_status(ec);
        if (ec) break;
        if (!fs::is_regular_file(st)) continue;
        std::string key = "/" + it->path().lexically_relative(dir).generic_string();
        if (!acceptable_key(key))
            return make_error(fmt::format("unusable file name: {}", it->path().string()));
        files.push_back(SourceFile{std::move(key), ZTRY(read_file(it->path()))});
    }
    if (ec) return make_error(fmt::format("cannot list {}: {}", dir.string(), ec.message()));
    std::sort(files.begin(), files.end(),
              [](const SourceFile& a, const SourceFile& b) { return a.key < b.key; });
    return files;
}

Result<std::string> brotli_compress(std::string_view plain) {
    size_t size = BrotliEncoderMaxCompressedSize(plain.size());
    if (size == 0) return make_error("input too large to compress");
    std::string out(size, '\0');
    if (!BrotliEncoderCompress(kQuality, kWindowBits, BROTLI_MODE_GENERIC, plain.size(),
                               reinterpret_cast<const uint8_t*>(plain.data()), &size,
                               reinterpret_cast<uint8_t*>(out.data())))
        return make_error("compression failed");
    out.resize(size);
    return out;
}

Result<Placement> place_keys(const std::vector<std::string>& keys) {
    std::vector<std::string_view> sorted(keys.begin(), keys.end());
    std::sort(sorted.begin(), sorted.end());
    if (auto dup = std::adjacent_find(sorted.begin(), sorted.end()); dup != sorted.end())
        return make_error(fmt::format("duplicate key: {}", *dup));
    Placement placement;
    if (keys.empty()) return placement;
    uint64_t seed = 0x7a656d6c6f2d6170ULL;
    for (int attempt = 0; attempt < kMaxHashKeys; ++attempt) {
        if (try_place(keys, splitmix64(seed), placement)) return placement;
    }
    return make_error("no hash key places every key in a slot of its own");
}

Result<PackedTable> pack(const std::vector<SourceFile>& files) {
    std::vector<const SourceFile*> sorted;
    sorted.reserve(files.size());
    for (const auto& f : files) sorted.push_back(&f);
    std::sort(sorted.begin(), sorted.end(),
              [](const SourceFile* a, const SourceFile* b) { return a->key < b->key; });

    std::vector<std::string> keys;
    keys.reserve(sorted.size());
    for (const auto* f : sorted) keys.push_back(f->key);
    Placement placement = ZTRY(place_keys(keys));

    // Distinct contents, numbered in key order.
    std::unordered_map<std::string_view, uint32_t> block_of;
    std::vector<std::string_view> distinct;
    std::vector<uint32_t> file_block;
    for (const auto* f : sorted) {
        auto [it, fresh] = block_of.try_emplace(f->plain, static_cast<uint32_t>(distinct.size()));
        if (fresh) distinct.push_back(f->plain);
        file_block.push_back(it->second);
    }

    // Quality 11 is slow; the blocks compress independently, largest first.
    std::vector<std::optional<Result<std::string>>> compressed(distinct.size());
    std::vector<size_t> by_size(distinct.size());
    for (size_t i = 0; i < by_size.size(); ++i) by_size[i] = i;
    std::stable_sort(by_size.begin(), by_size.end(),
                     [&](size_t a, size_t b) { return distinct[a].size() > distinct[b].size(); });
    std::atomic<size_t> next{0};
    const auto worker = [&] {
        for (size_t k; (k = next.fetch_add(1)) < by_size.size();)
            compressed[by_size[k]].emplace(brotli_compress(distinct[by_size[k]]));
    };
    const size_t thread_count =
        std::min<size_t>(std::max(1u, std::thread::hardware_concurrency()), distinct.size());
    std::vector<std::thread> threads;
    for (size_t t = 1; t < thread_count; ++t) threads.emplace_back(worker);
    worker();
    for (auto& t : threads) t.join();

    PackedTable table;
    table.hash_key = placement.hash_key;
    table.disps = std::move(placement.disps);
    for (auto& c : compressed) {
        if (!c->ok()) return c->take_error();
        table.blocks.push_back(c->take());
    }
    std::vector<std::string> block_sha(distinct.size());
    for (size_t b = 0; b < distinct.size(); ++b) block_sha[b] = sha256_hex(distinct[b]);
    table.slots.resize(sorted.size());
    for (size_t i = 0; i < sorted.size(); ++i) {
        const uint32_t b = file_block[i];
        table.slots[placement.slot_of[i]] =
            PackedEntry{sorted[i]->key, b, sorted[i]->plain.size(), block_sha[b]};
    }
    return table;
}

std::string render_source(const PackedTable& table) {
    size_t estimate = 4096;
    for (const auto& b : table.blocks) estimate += b.size() * 3;
    std::string out;
    out.reserve(estimate);
    out +=
        "// Generated by zemlo-asset-pack from the page build; do not edit.\n"
        "#include \"page/assets.h\"\n\n"
        "namespace zemlo {\n"
        "namespace {\n\n";
    for (size_t b = 0; b < table.blocks.size(); ++b) {
        out += fmt::format("constexpr unsigned char kBlock{}[] =\n", b);
        append_literal_lines(out, table.blocks[b]);
        out += ";\n\n";
    }
    if (table.slots.empty()) {
        out += "constexpr EmbeddedAssets kTable{nullptr, 0, nullptr, 0, 0};\n";
    } else {
        out += "constexpr EmbeddedAsset kEntries[] = {\n";
        for (const auto& e : table.slots) {
            out += "    {std::string_view(";
            append_literal(out, e.key);
            out += fmt::format(", {}), kBlock{}, {}}},\n", e.key.size(), e.block,
                               table.blocks[e.block].size());
        }
        out += "};\n\nconstexpr std::pair<uint32_t, uint32_t> kDisps[] = {\n";
        for (const auto& [d1, d2] : table.disps) out += fmt::format("    {{{}u, {}u}},\n", d1, d2);
        out += fmt::format(
            "}};\n\nconstexpr EmbeddedAssets kTable{{kEntries, {}, kDisps, {}, {:#x}ULL}};\n",
            table.slots.size(), table.disps.size(), table.hash_key);
    }
    out +=
        "\n}  // namespace\n\n"
        "const EmbeddedAssets& embedded_assets() { return kTable; }\n\n"
        "}  // namespace zemlo\n";
    return out;
}

std::string render_manifest(const PackedTable& table) {
    std::vector<const PackedEntry*> sorted;
    for (const auto& e : table.slots) sorted.push_back(&e);
    std::sort(sorted.begin(), sorted.end(),
              [](const PackedEntry* a, const PackedEntry* b) { return a->key < b->key; });
    std::string out = "[";
    for (size_t i = 0; i < sorted.size(); ++i) {
        const PackedEntry& e = *sorted[i];
        out += fmt::format(
            "{}\n  {{\"key\": {}, \"size\": {}, \"stored\": {}, \"sha256\": \"{}\"}}", i ? "," : "",
            json_string(e.key), e.plain_size, table.blocks[e.block].size(), e.sha256);
    }
    out += sorted.empty() ? "]\n" : "\n]\n";
    return out;
}

Result<bool> write_if_changed(const fs::path& path, std::string_view content) {
    std::error_code ec;
    if (fs::exists(path, ec)) {
        auto existing = read_file(path);
        if (existing.ok() && existing.value() == content) return false;
    }
    if (path.has_parent_path()) fs::create_directories(path.parent_path(), ec);
    std::string tmp = path.string() + ".XXXXXX";
    Fd fd(::mkstemp(tmp.data()));
    if (fd.get() < 0) return make_error(fmt::format("cannot create {}: {}", tmp, errno_text()));
    auto written = write_all(fd.get(), content);
    if (written.ok() && ::fchmod(fd.get(), 0644) != 0) written = make_error(errno_text());
    if (written.ok() && ::close(fd.release()) != 0) written = make_error(errno_text());
    if (written.ok() && ::rename(tmp.c_str(), path.c_str()) != 0)
        written = make_error(errno_text());
    if (!written.ok()) {
        ::unlink(tmp.c_str());
        return make_error(fmt::format("cannot write {}: {}", path.string(), written.error()));
    }
    return true;
}

}  // namespace zemlo::asset_pack
