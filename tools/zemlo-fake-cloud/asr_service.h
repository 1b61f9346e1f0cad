#pragma once

#include <optional>
#include <string>

#include "fake_cloud.h"

namespace zemlo::fake_cloud {

struct AsrServiceOptions {
    // The secret pair requests must be signed with; without one every request is refused.
    std::optional<std::string> secret_id;
    std::optional<std::string> secret_key;
    // What the service "recognises" in audio that is not silent.
    std::string sentence = "明天上午九点提醒我开会";
};

// The sentence-recognition service at POST "/" (X-TC-Action "SentenceRecognition", version
// "2019-06-14"). It checks the headers, recomputes the TC3-HMAC-SHA256 signature with its own code
// over the request as received, and decodes the WAV (16 kHz, mono, 16-bit PCM, "DataLen" its
// length). It answers {"Response": {"Result", "AudioDuration", "RequestId"}} (an empty Result for
// silence), else the service's {"Response": {"Error": {"Code", "Message"}, "RequestId"}} with
// status 200. Scripts for the path "/" still take precedence (faults).
void add_asr_service(FakeCloud& cloud, AsrServiceOptions options);

}  // namespace zemlo::fake_cloud
