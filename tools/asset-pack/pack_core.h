#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/result.h"

// The testable core of zemlo-asset-pack: reading the page build, compressing, placing the keys
// in a perfect hash and rendering the generated source and manifest.
namespace zemlo::asset_pack {

struct SourceFile {
    std::string key;  // "/" + path below the page build, "/"-separated
    std::string plain;
};

// Regular files below `dir`, sorted by key; links are neither followed nor packed.
Result<std::vector<SourceFile>> read_dist(const std::filesystem::path& dir);

// One complete Brotli stream, quality 11, window 22.
Result<std::string> brotli_compress(std::string_view plain);

struct Placement {
    uint64_t hash_key = 0;
    std::vector<std::pair<uint32_t, uint32_t>> disps;  // one per five keys, rounded up
    std::vector<uint32_t> slot_of;                     // slot_of[i] is the slot of keys[i]
};

// Chooses a hash key and displacements so that every key has a slot of its own. The search
// is deterministic: the same keys always give the same placement.
Result<Placement> place_keys(const std::vector<std::string>& keys);

struct PackedEntry {
    std::string key;
    uint32_t block = 0;  // index into PackedTable::blocks
    uint64_t plain_size = 0;
    std::string sha256;  // lowercase hex of the plain bytes
};

struct PackedTable {
    uint64_t hash_key = 0;
    std::vector<std::pair<uint32_t, uint32_t>> disps;
    std::vector<PackedEntry> slots;   // slot order
    std::vector<std::string> blocks;  // compressed, one per distinct plain content
};

// Files with identical contents share one block. Keys must be distinct.
Result<PackedTable> pack(const std::vector<SourceFile>& files);

// C++ source defining the table and `zemlo::embedded_assets()`.
std::string render_source(const PackedTable& table);

// JSON array of {"key","size","stored","sha256"}, sorted by key.
std::string render_manifest(const PackedTable& table);

// Replaces the file only when its content differs, so unchanged output keeps its timestamp.
// Answers whether it wrote.
Result<bool> write_if_changed(const std::filesystem::path& path, std::string_view content);

}  // namespace zemlo::asset_pack
