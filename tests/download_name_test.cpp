/*
 * Checks how a suggested download name becomes a file on disk: it is cut to a harmless base name,
 * numbered if that name is taken, and created as an empty file. The name rules are tested on
 * strings alone, while the creation tests each get a fresh temporary folder.
 */
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include <gtest/gtest.h>

#include "shell/download_name.h"

namespace zemlo::shell {
namespace {

namespace fs = std::filesystem;

struct NameCase {
    std::string suggested;
    std::string safe;
};

class SafeDownloadName : public ::testing::TestWithParam<NameCase> {};

TEST_P(SafeDownloadName, CutsToASafeBaseName) {
    EXPECT_EQ(safe_download_name(GetParam().suggested), GetParam().safe);
}

// "dir/" has nothing after its last slash, so it falls back to "download". The name with a NUL
// passes its length, 12, since the literal would otherwise end at the NUL. C2 85 is a control
// character and disappears, while the invalid byte FF turns into the replacement character EF BF
// BD.
INSTANTIATE_TEST_SUITE_P(
    Table, SafeDownloadName,
    ::testing::Values(
        NameCase{"qrcode.png", "qrcode.png"}, NameCase{"二维码 图片.png", "二维码 图片.png"},
        NameCase{"../../.bashrc", "bashrc"}, NameCase{"/etc/passwd", "passwd"},
        NameCase{"a\\b\\evil.exe", "evil.exe"}, NameCase{"dir/", "download"},
        NameCase{"...", "download"}, NameCase{"..", "download"}, NameCase{"", "download"},
        NameCase{"   ", "download"}, NameCase{" . hidden.txt ", "hidden.txt"},
        NameCase{"line\nbreak\t.txt", "linebreak.txt"},
        NameCase{std::string("nul\0byte.png", 12), "nulbyte.png"},
        NameCase{"del\x7f\xc2\x85.png", "del.png"}, NameCase{"bad\xff.png", "bad\xef\xbf\xbd.png"},
        NameCase{"images.pdf", "images.pdf"}, NameCase{"archive.tar.gz", "archive.tar.gz"}));

TEST(SafeDownloadName, CutsLongNamesAtACharacterKeepingTheExtension) {
    // 304 bytes go in; with one-byte letters the cut can land exactly on the limit.
    const std::string name = safe_download_name(std::string(300, 'a') + ".png");
    EXPECT_EQ(name.size(), kMaxDownloadName);
    EXPECT_TRUE(name.ends_with("a.png"));

    std::string wide;
    for (int i = 0; i < 100; ++i) wide += "图";  // 3 bytes each
    const std::string cut = safe_download_name(wide + ".jpg");
    // At three bytes a character the cut may fall a little short of the limit, so only the upper
    // bound is fixed. Without the four bytes of ".jpg" the length must divide by 3, or a character
    // was split.
    EXPECT_LE(cut.size(), kMaxDownloadName);
    EXPECT_TRUE(cut.ends_with("图.jpg"));
    EXPECT_EQ((cut.size() - 4) % 3, 0u);
}

// Number 0 means the name as it stands. Only the last extension counts, so "archive.tar.gz" is
// numbered after "archive.tar".
TEST(NumberedDownloadName, NumbersBeforeTheExtension) {
    EXPECT_EQ(numbered_download_name("qrcode.png", 0), "qrcode.png");
    EXPECT_EQ(numbered_download_name("qrcode.png", 1), "qrcode (1).png");
    EXPECT_EQ(numbered_download_name("archive.tar.gz", 2), "archive.tar (2).gz");
    EXPECT_EQ(numbered_download_name("README", 3), "README (3)");
}

class DownloadFolder : public ::testing::Test {
protected:
    void SetUp() override {
        // An array rather than a pointer to the literal, because mkdtemp writes the final name
        // into it.
        char pattern[] = "/tmp/zemlo-downloads-XXXXXX";
        ASSERT_NE(::mkdtemp(pattern), nullptr);
        folder = pattern;
    }
    void TearDown() override { fs::remove_all(folder); }

    std::string folder;
};

TEST_F(DownloadFolder, CreatesNewFilesAndNeverOverwrites) {
    { std::ofstream(folder + "/qrcode.png") << "kept"; }
    auto first = create_download_file(folder, "qrcode.png");
    ASSERT_TRUE(first.ok()) << first.error();
    EXPECT_EQ(first.value(), folder + "/qrcode (1).png");
    // The folder part is cut off first; then the plain name and "(1)", left on disk by the first
    // call, are both taken, which leads to "(2)".
    auto second = create_download_file(folder, "../qrcode.png");
    ASSERT_TRUE(second.ok());
    EXPECT_EQ(second.value(), folder + "/qrcode (2).png");
    EXPECT_EQ(fs::file_size(second.value()), 0u);

    std::ifstream kept(folder + "/qrcode.png");
    std::string content;
    kept >> content;
    EXPECT_EQ(content, "kept");
}

TEST_F(DownloadFolder, TreatsALinkAsTakenAndDoesNotFollowIt) {
    const std::string target = folder + "/elsewhere.txt";
    // The target does not exist, so a check that follows links would see the name as free, and
    // opening it would create elsewhere.txt.
    ASSERT_EQ(::symlink(target.c_str(), (folder + "/report.pdf").c_str()), 0);
    auto made = create_download_file(folder, "report.pdf");
    ASSERT_TRUE(made.ok());
    EXPECT_EQ(made.value(), folder + "/report (1).pdf");
    EXPECT_FALSE(fs::exists(target));
}

TEST_F(DownloadFolder, ReportsAMissingFolder) {
    auto made = create_download_file(folder + "/missing", "a.png");
    ASSERT_FALSE(made.ok());
    // Only the fixed start of the message is compared; what follows is left open.
    EXPECT_TRUE(made.error().starts_with("打不开下载文件夹: ")) << made.error();
}

}  // namespace
}  // namespace zemlo::shell
