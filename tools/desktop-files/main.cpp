// Writes the files that make the program a desktop citizen, from its built-in identity:
//   zemlo-desktop-files icons FOLDER            FOLDER/hicolor/<n>x<n>/apps/<identifier>.png
//   zemlo-desktop-files entry PROGRAM FOLDER    FOLDER/<identifier>.desktop, which starts PROGRAM
// The build makes the icons; `cmake --install` writes the entry once it knows where the program
// goes.
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>

#include <fmt/format.h>

#include "config/identity.h"
#include "shell/gtk/icon_png.h"
#include "shell/linux/autostart.h"

namespace {

using namespace zemlo;
namespace fs = std::filesystem;

// The sizes desktops look up in the hicolor theme.
constexpr std::uint32_t kIconSizes[] = {16, 22, 24, 32, 48, 64, 128, 256, 512};

bool write_file(const fs::path& path, std::string_view bytes) {
    std::error_code ignored;
    fs::create_directories(path.parent_path(), ignored);
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    out.close();
    if (!out) std::fprintf(stderr, "cannot write %s\n", path.c_str());
    return static_cast<bool>(out);
}

int write_icons(const fs::path& folder) {
    for (const std::uint32_t size : kIconSizes) {
        const auto icon = config::window_icon(size);
        auto png = icon ? shell::gtk::png_bytes(*icon) : Result<std::string>(make_error("no icon"));
        if (!png.ok()) {
            std::fprintf(stderr, "icon %ux%u: %s\n", size, size, png.error().c_str());
            return 1;
        }
        const fs::path path = folder / "hicolor" / fmt::format("{0}x{0}", size) / "apps" /
                              (std::string(config::kIdentifier) + ".png");
        if (!write_file(path, png.value())) return 1;
    }
    return 0;
}

int write_entry(const std::string& program, const fs::path& folder) {
    const std::string exec = shell::desktop_exec_argument(program);
    const std::string entry = fmt::format(
        "[Desktop Entry]\n"
        "Type=Application\n"
        "Version=1.4\n"
        "Name={name}\n"
        "Comment={comment}\n"
        "Exec={exec}\n"
        "Icon={id}\n"
        "Terminal=false\n"
        "Categories=Utility;\n"
        // the class the program gives its windows
        "StartupWMClass={wm_class}\n"
        "Actions=quit;\n"
        "\n"
        "[Desktop Action quit]\n"
        "Name=退出 {name}\n"
        "Exec={exec} --quit\n",
        fmt::arg("name", config::kProductName), fmt::arg("comment", config::kPackageDescription),
        fmt::arg("exec", exec), fmt::arg("id", config::kIdentifier),
        fmt::arg("wm_class", config::kProductName));
    const fs::path file = folder / (std::string(config::kIdentifier) + ".desktop");
    std::printf("-- Installing: %s\n", file.c_str());
    return write_file(file, entry) ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
    const std::string_view what = argc > 1 ? argv[1] : "";
    if (what == "icons" && argc == 3) return write_icons(argv[2]);
    if (what == "entry" && argc == 4) return write_entry(argv[2], argv[3]);
    std::fprintf(stderr,
                 "usage: zemlo-desktop-files icons FOLDER\n"
                 "       zemlo-desktop-files entry PROGRAM FOLDER\n");
    return 2;
}
