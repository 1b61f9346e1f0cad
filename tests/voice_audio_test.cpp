// Sample conversion, down-mixing, resampling and the WAV file of a recording.

#include <sys/stat.h>
#include <unistd.h>

#include <cmath>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <limits>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "asr/pcm.h"
#include "asr/wav_file.h"
#include "audio/recorder.h"

namespace zemlo {
namespace {

using Samples = std::vector<std::int16_t>;

// Checks the path of a recording by exact values: device samples become signed 16-bit, channels
// are averaged into mono, mono is brought to 16 kHz, and the result is written as a WAV file. The
// sample tests are pure and mostly table-driven, and a randomised one holds the one-pass
// conversion to the result of the separate steps. The file tests share a fixture that gives each
// test its own temporary directory, then compare files byte by byte and check what remains on disk
// after a refusal or failure.
TEST(VoiceSamples, ConvertEachFormatToSigned16) {
    const float inf = std::numeric_limits<float>::infinity();
    // Floats are scaled by 32768, cut toward zero and clamped: 0.5 gives 16384, while 1.0 would
    // give 32768 and is held at 32767. 0.00003 scales to about 0.98 and becomes 0, so rounding to
    // nearest would fail here. NaN has no order to clamp by and must come out as silence.
    const std::vector<std::pair<float, std::int16_t>> floats = {
        {1.0f, 32767},       {-1.0f, -32768},    {0.5f, 16384},     {2.0f, 32767},
        {-3.0f, -32768},     {std::nanf(""), 0}, {1.5f / 32768, 1}, {0.00003f, 0},
        {-0.00003f, 0},      {0.99998f, 32767},  {inf, 32767},      {-inf, -32768},
        {-1.5f / 32768, -1}, {0.0f, 0},
    };
    for (const auto& [in, out] : floats) EXPECT_EQ(audio::to_i16(in), out) << in;

    // Unsigned samples have their midpoint at 32768, so the conversion subtracts that: 32767
    // becomes -1 and 65535 becomes 32767.
    const std::vector<std::pair<std::uint16_t, std::int16_t>> unsigned16 = {
        {0, -32768}, {32768, 0}, {65535, 32767}, {1, -32767}, {32767, -1}};
    for (const auto& [in, out] : unsigned16) EXPECT_EQ(audio::to_i16(in), out) << in;

    for (const std::int16_t s : {-32768, -1, 0, 1, 32767})
        EXPECT_EQ(audio::to_i16(static_cast<std::int16_t>(s)), s);
}

TEST(VoiceSamples, BlocksAppendInterleavedInCaptureOrder) {
    audio::SampleBuffer buffer;
    const std::vector<float> stereo = {0.5f, -0.5f, 1.0f, -1.0f};  // L0 R0 L1 R1
    audio::on_sample_block<float>(buffer, stereo);
    const std::vector<std::uint16_t> more = {65535, 0};
    audio::on_sample_block<std::uint16_t>(buffer, more);
    // An empty block must leave the buffer as it was; the expected list holds just the four floats
    // and the two unsigned samples, in order of arrival.
    audio::on_sample_block<std::int16_t>(buffer, std::span<const std::int16_t>());
    EXPECT_EQ(buffer.samples, (Samples{16384, -16384, 32767, -32768, 32767, -32768}));
}

TEST(VoiceSamples, DownmixAveragesFramesTowardZero) {
    struct Case {
        Samples in;
        std::uint16_t channels;
        Samples out;
    };
    // The sum is divided by the samples really in the frame, and the quotient is cut toward zero:
    // -3 + 0 over 2 gives -1, where flooring would give -2. The full-scale pairs sum to -65536 and
    // 65534, which overflow 16 bits, so the sum needs a wider type. Channel counts 0 and 1 both
    // return the input unchanged.
    const std::vector<Case> cases = {
        {{-3, 0, 3, 0}, 2, {-1, 1}},
        {{10, 20, 7}, 2, {15, 7}},  // the odd tail is a frame of one sample
        {{1, 2, 4, 5}, 3, {2, 5}},
        {{-32768, -32768, 32767, 32767}, 2, {-32768, 32767}},
        {{5, -6, 7}, 1, {5, -6, 7}},
        {{5, -6, 7}, 0, {5, -6, 7}},
        {{}, 2, {}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(asr::downmix_to_mono(c.in, c.channels), c.out) << c.channels;
}

TEST(VoiceSamples, ResampleTo16kInterpolates) {
    struct Case {
        std::uint32_t rate;
        Samples in;
        Samples out;
    };
    const Samples ramp = {0, 1000, 2000, 3000, 4000, 5000, 6000};
    // Output i is read at input position i * rate / 16000, and the length is n * 16000 / rate
    // rounded down. For the ramp at 44100 Hz, 7 / 2.75625 leaves 2 samples, the second at position
    // 2.75625, so 2756.25 rounds to 2756. Past the last input there is no neighbour to interpolate
    // with, and the last sample is repeated.
    const std::vector<Case> cases = {
        {16000, {5, -7, 9}, {5, -7, 9}},
        // ratio 3: floor(n / 3) samples, y[i] = x[3i]
        {48000, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10}, {1, 4, 7}},
        // ratio 0.5: midpoints rounded away from zero, the last two both x[n - 1]
        {8000, {1, 2, -1, -2}, {1, 2, 2, 1, -1, -2, -2, -2}},
        {8000, {32767, 32767}, {32767, 32767, 32767, 32767}},
        {44100, {42}, {}},  // one frame makes no 16 kHz sample
        {44100, ramp, {0, 2756}},
        {22050, {0, 1000, 2000, 3000, 4000}, {0, 1378, 2756}},
    };
    for (const auto& c : cases) EXPECT_EQ(asr::resample_to_16k(c.in, c.rate), c.out) << c.rate;

    // A ramp stays a ramp: every output sample sits on the line through the input.
    Samples long_ramp(441);
    for (std::size_t i = 0; i < long_ramp.size(); ++i) long_ramp[i] = static_cast<std::int16_t>(i);
    const auto out = asr::resample_to_16k(long_ramp, 44100);
    // 441 * 16000 / 44100 is exactly 160, so a length rounded wrongly shows up here. This must
    // stop the test, because the loop below takes its bounds from the output.
    ASSERT_EQ(out.size(), 160u);
    // The input value equals its index, so output i should be i * 2.75625; the 0.5 allows for the
    // rounding to an integer and nothing more. An error in the step would build up along the ramp.
    for (std::size_t i = 0; i < out.size(); ++i)
        EXPECT_LE(std::abs(out[i] - static_cast<double>(i) * 2.75625), 0.5) << i;
}

TEST(VoiceSamples, TheShortcutOfWholeRatiosGivesTheSameSamples) {
    // 4803 divides by 3 but not by 2 or 6, so the full-length runs cover both whole frames and a
    // short last frame.
    Samples noise(4803);
    std::uint32_t x = 12345;
    for (auto& s : noise) {
        // A fixed seed and wrapping unsigned arithmetic give the same noise on each run. The upper
        // 16 bits are used because the low bits of such a generator repeat after short periods.
        x = x * 1103515245u + 12345u;
        s = static_cast<std::int16_t>(x >> 16);
    }
    for (const std::uint16_t channels : {0, 1, 2, 3, 6}) {
        for (const std::uint32_t rate : {8000u, 16000u, 22050u, 32000u, 44100u, 48000u, 96000u}) {
            for (const std::size_t n :
                 {std::size_t{0}, std::size_t{1}, std::size_t{5}, noise.size()}) {
                const std::span<const std::int16_t> in(noise.data(), n);
                // The two separate steps serve as the reference, so a faster route inside the
                // combined function may not change a single sample, including for empty input and
                // for 5 samples in 6 channels, which form one partial frame.
                EXPECT_EQ(asr::to_16k_mono(in, channels, rate),
                          asr::resample_to_16k(asr::downmix_to_mono(in, channels), rate))
                    << channels << " channels, " << rate << " Hz, " << n << " samples";
            }
        }
    }
}

class WavFileTest : public ::testing::Test {
protected:
    // Must stay declared before path, which is built from it during member initialisation. mkdtemp
    // replaces the X characters in place, hence the writable string.
    std::filesystem::path dir = [] {
        std::string pattern =
            (std::filesystem::temp_directory_path() / "zemlo-wav-XXXXXX").string();
        return std::filesystem::path(::mkdtemp(pattern.data()));
    }();
    std::string path = (dir / "zemlo_voice_1.wav").string();

    ~WavFileTest() override { std::filesystem::remove_all(dir); }

    static std::string read(const std::string& file) {
        std::ifstream in(file, std::ios::binary);
        return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    }
};

// Builds the expected 44 bytes independently of the writer. The RIFF size leaves out its own first
// 8 bytes, hence 36 + data_size, and 32000 is the byte rate of 16000 two-byte mono samples. The
// literals with zero bytes need an explicit length, or the string would end at the first zero.
std::string header(std::uint32_t data_size) {
    auto le32 = [](std::uint32_t v) {
        return std::string{static_cast<char>(v), static_cast<char>(v >> 8),
                           static_cast<char>(v >> 16), static_cast<char>(v >> 24)};
    };
    return "RIFF" + le32(36 + data_size) + "WAVEfmt " + le32(16) +
           std::string("\x01\x00\x01\x00", 4) + le32(16000) + le32(32000) +
           std::string("\x02\x00\x10\x00", 4) + "data" + le32(data_size);
}

TEST_F(WavFileTest, WritesTheCanonicalHeaderAndLittleEndianSamples) {
    ASSERT_TRUE(asr::write_wav_file(path, Samples{1, -2, 32767, -32768}).ok());
    // Four samples make 8 data bytes, low byte first: -2 is fe ff and -32768 is 00 80.
    EXPECT_EQ(read(path), header(8) + std::string("\x01\x00\xfe\xff\xff\x7f\x00\x80", 8));
    struct stat st {};
    ASSERT_EQ(::stat(path.c_str(), &st), 0);
    // The recording may be read and written by its owner alone.
    EXPECT_EQ(st.st_mode & 0777, 0600u);

    const std::string empty = (dir / "empty.wav").string();
    ASSERT_TRUE(asr::write_wav_file(empty, Samples{}).ok());
    EXPECT_EQ(read(empty), header(0));
}

TEST_F(WavFileTest, AnExistingFileOrLinkIsNeverTruncatedNorFollowed) {
    { std::ofstream(path) << "keep me"; }
    auto r = asr::write_wav_file(path, Samples{1});
    ASSERT_FALSE(r.ok());
    EXPECT_EQ(r.error(), "创建 WAV 失败: File exists");
    EXPECT_EQ(read(path), "keep me");

    const std::string target = (dir / "target").string();
    const std::string link = (dir / "link.wav").string();
    // The link dangles on purpose: an open that followed it would create the target, which the
    // last check would notice.
    ASSERT_EQ(::symlink(target.c_str(), link.c_str()), 0);
    r = asr::write_wav_file(link, Samples{1});
    ASSERT_FALSE(r.ok());
    EXPECT_EQ(r.error(), "创建 WAV 失败: File exists");
    EXPECT_FALSE(std::filesystem::exists(target));
}

TEST_F(WavFileTest, AFailedWriteRemovesThePartialFile) {
    const std::vector<std::pair<asr::WavFault, std::string>> cases = {
        {asr::WavFault::Header, "打开 WAV writer 失败: No space left on device"},
        {asr::WavFault::Samples, "写入 WAV 样本失败: No space left on device"},
        {asr::WavFault::Finish, "完成 WAV 失败: No space left on device"},
    };
    // The cases share one path, so a file left behind by one would also make the next fail with
    // "File exists" instead of its own message.
    for (const auto& [fault, text] : cases) {
        auto r = asr::write_wav_file(path, Samples{1, 2, 3}, fault);
        ASSERT_FALSE(r.ok());
        EXPECT_EQ(r.error(), text);
        EXPECT_FALSE(std::filesystem::exists(path)) << text;
    }
}

}  // namespace
}  // namespace zemlo
