/*
 * Turns on gtest's capture of standard error around a callable and splits the text into lines
 * without their newlines; no output gives an empty vector.
 */
#include "support/window_env_fixture.h"

#include <sstream>

namespace zemlo::test {

std::vector<std::string> captured_log(const std::function<void()>& body) {
    ::testing::internal::CaptureStderr();
    body();
    const std::string text = ::testing::internal::GetCapturedStderr();
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

}  // namespace zemlo::test
