#pragma once

// Putting a verified update package in place of the program file.

#include <filesystem>
#include <optional>
#include <string>
#include <utility>

#include "core/result.h"
#include "update/minisign.h"

namespace zemlo::shell {

// An open file descriptor, closed when dropped.
class UniqueFd {
public:
    UniqueFd() = default;
    explicit UniqueFd(int fd) : fd_(fd) {}
    ~UniqueFd() { reset(); }
    UniqueFd(UniqueFd&& other) noexcept : fd_(std::exchange(other.fd_, -1)) {}
    UniqueFd& operator=(UniqueFd&& other) noexcept {
        if (this != &other) {
            reset();
            fd_ = std::exchange(other.fd_, -1);
        }
        return *this;
    }
    int get() const { return fd_; }
    void reset();

private:
    int fd_ = -1;
};

// A new file from `pattern` (ending in "XXXXXX"), created exclusively with mode 0600; its path.
[[nodiscard]] Result<std::pair<UniqueFd, std::string>> create_temp(std::string pattern);

// Replaces `target` (none: the running program's file) with the content of `package`, atomically:
// the copy is written beside the target, checked against `key` and `signature` once more and
// renamed over it, so the program file is never half-written nor unchecked.
[[nodiscard]] Result<void> install_package(int package,
                                           const std::optional<std::filesystem::path>& target,
                                           const minisign::PublicKey& key,
                                           const minisign::Signature& signature);

}  // namespace zemlo::shell
