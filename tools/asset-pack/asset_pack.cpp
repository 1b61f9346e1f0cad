// zemlo-asset-pack <dist-dir> <out.cpp> <out-manifest.json>
// Packs the page build into the executable's table of page files.
#include <cstdio>
#include <string>

#include <fmt/format.h>

#include "tools/asset-pack/pack_core.h"

namespace {

// ZTRY hands the first error straight back to main, so neither output is touched until the whole
// build has been read and packed.
zemlo::Result<std::string> run(const char* dist, const char* out_cpp, const char* out_manifest) {
    using namespace zemlo::asset_pack;
    const auto files = ZTRY(read_dist(dist));
    const PackedTable table = ZTRY(pack(files));
    // Only this flag feeds the summary: "(unchanged)" speaks for the source, even if the manifest
    // was rewritten.
    const bool source_written = ZTRY(write_if_changed(out_cpp, render_source(table)));
    ZTRY(write_if_changed(out_manifest, render_manifest(table)));

    // Blocks are shared, files are not: two identical 100-byte files add 200 to plain but a single
    // compressed block to stored.
    size_t stored = 0;
    for (const auto& b : table.blocks) stored += b.size();
    size_t plain = 0;
    for (const auto& f : files) plain += f.plain.size();
    return fmt::format("[asset-pack] {} files, {} stored blocks, {} bytes stored of {} plain{}",
                       files.size(), table.blocks.size(), stored, plain,
                       source_written ? "" : " (unchanged)");
}

}  // namespace

int main(int argc, char** argv) {
    // argc includes the program name, hence 4 for three arguments. Bad usage exits with 2, a
    // failed run with 1.
    if (argc != 4) {
        std::fputs("usage: zemlo-asset-pack <dist-dir> <out.cpp> <out-manifest.json>\n", stderr);
        return 2;
    }
    auto summary = run(argv[1], argv[2], argv[3]);
    if (!summary.ok()) {
        std::fputs(fmt::format("[asset-pack] {}\n", summary.error()).c_str(), stderr);
        return 1;
    }
    std::fputs((summary.value() + "\n").c_str(), stderr);
    return 0;
}
