#pragma once

// One running copy per user: the first copy holds an flock'ed lock file and listens on a Unix
// socket beside it; a later copy hands its working directory and arguments over that socket and
// ends. Both live in a folder private to the user. A launch that only has a message for the
// running copy never takes the guard.

#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "core/result.h"

namespace zemlo::shell {

struct HandOver {
    std::vector<std::string> args;  // the command line, beginning with the program as invoked
    std::string cwd;
};

// This process's own hand-over: `argv` and the current working directory ("" when unreadable).
HandOver this_process_hand_over(std::vector<std::string> argv);

// Called on the guard's own thread, once per later copy that handed over.
using HandOverHandler = std::function<void(HandOver)>;

// What a launch does when no copy holds the guard.
enum class WithoutOwner {
    TakeGuard,  // become the owner
    LeaveIt,    // end with InstanceRole::NoneRunning, holding nothing
};

struct SingleInstanceOptions {
    // Empty: default_runtime_folder(identifier).
    std::string runtime_dir;
    // How long the owner waits for one hand-over message, and a later copy for its receipt.
    std::chrono::milliseconds io_timeout{2000};
    // How long a later copy keeps trying to reach an owner that has the lock but no socket yet.
    std::chrono::milliseconds connect_wait{300};
    WithoutOwner without_owner = WithoutOwner::TakeGuard;
};

inline constexpr std::size_t kHandOverLimit = std::size_t{64} * 1024;

enum class InstanceRole {
    Owner,        // this copy holds the guard and receives hand-overs
    HandedOver,   // another copy received this one's hand-over: the caller exits with status 0
    Independent,  // the guard is held but no owner answered: run on, receiving nothing
    NoneRunning,  // WithoutOwner::LeaveIt and no copy holds the guard
};

class SingleInstance {
public:
    struct Acquired {
        InstanceRole role = InstanceRole::Independent;
        std::unique_ptr<SingleInstance> guard;  // the owner's only
    };

    // `identifier` names the lock "<identifier>.lock" and socket "<identifier>.sock"; it must be
    // a plain file name. `mine` is what this copy hands over when it is not the owner.
    static Result<Acquired> acquire(const std::string& identifier, const HandOver& mine,
                                    HandOverHandler on_hand_over,
                                    const SingleInstanceOptions& options = {});

    SingleInstance(const SingleInstance&) = delete;
    SingleInstance& operator=(const SingleInstance&) = delete;
    ~SingleInstance();

    // Stops listening and gives up the lock and the socket. Every file of the guard closes on exec,
    // so a process that replaces itself hands the lock to its new image.
    void release();

    const std::string& socket_path() const { return socket_path_; }

private:
    SingleInstance() = default;
    void serve();
    void take_one(int conn);

    int lock_fd_ = -1;
    int listen_fd_ = -1;
    int wake_fd_ = -1;
    std::string socket_path_;
    std::chrono::milliseconds io_timeout_{};
    HandOverHandler on_hand_over_;
    std::thread thread_;
};

// The folder the guard keeps its files in when none is given: $XDG_RUNTIME_DIR when it is a
// private folder of ours, else "<identifier>/run" in the user's data folder, made private.
Result<std::string> default_runtime_folder(const std::string& identifier);

}  // namespace zemlo::shell
