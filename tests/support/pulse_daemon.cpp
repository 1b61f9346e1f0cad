/*
 * Runs a private pulseaudio process whose script, log, socket and microphone FIFO live in one
 * temporary folder. start() writes the script, spawns the daemon and polls until its socket
 * accepts a connection; feed() then pushes audio bytes into the FIFO, while pause() and resume()
 * act on the process by signal. A positive pid_ marks a child still to be waited for, and the
 * destructor ends that child before it removes the folder.
 */
#include "support/pulse_daemon.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <thread>
#include <vector>

#include <fmt/format.h>

extern char** environ;

namespace zemlo::test {

namespace {

bool socket_answers(const std::string& path) {
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) return false;
    sockaddr_un addr{};
    addr.sun_family = AF_UNIX;
    // At most size - 1 bytes are copied into the zeroed array, so the path stays terminated; on
    // Linux that leaves room for 107 characters.
    std::strncpy(addr.sun_path, path.c_str(), sizeof addr.sun_path - 1);
    const bool ok = ::connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0;
    ::close(fd);
    return ok;
}

}  // namespace

Result<std::unique_ptr<PulseDaemon>> PulseDaemon::start(std::optional<PipeSource> source) {
    std::unique_ptr<PulseDaemon> d(new PulseDaemon());
    std::string pattern = (std::filesystem::temp_directory_path() / "zemlo-pa-XXXXXX").string();
    if (::mkdtemp(pattern.data()) == nullptr)
        return make_error(fmt::format("mkdtemp: {}", std::strerror(errno)));
    // Set at once, so each later error return removes the folder through the destructor.
    d->dir_ = pattern;
    const std::string runtime = d->dir_ + "/run";
    ::mkdir(runtime.c_str(), 0700);

    // The socket comes last, so a client that can connect finds every module loaded.
    std::string script = "load-module module-null-sink sink_name=zemlo_null\n";
    // Without a source the script loads only the socket module, so there is no FIFO and feed()
    // fails at its open.
    if (source) {
        script += fmt::format(
            "load-module module-pipe-source source_name=zemlo_mic file={}/mic.fifo format={} "
            "rate={} channels={}\nset-default-source zemlo_mic\n",
            d->dir_, source->format, source->rate, source->channels);
    } else {
        // Without a source of its own the null sink's monitor would be the default source.
        script = "";
    }
    script += fmt::format(
        "load-module module-native-protocol-unix auth-anonymous=1 socket={}/native\n", d->dir_);
    const std::string config = d->dir_ + "/daemon.pa";
    // The temporary stream closes at the end of this statement, so the script is written out
    // before the daemon reads it.
    std::ofstream(config) << script;

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, (d->dir_ + "/daemon.log").c_str(),
                                     O_WRONLY | O_CREAT | O_TRUNC, 0600);
    // File actions run in order, so stderr joins the log only because stdout was opened on it
    // first.
    posix_spawn_file_actions_adddup2(&actions, STDOUT_FILENO, STDERR_FILENO);
    std::vector<std::string> args = {"pulseaudio",
                                     "--daemonize=no",
                                     "--exit-idle-time=-1",
                                     "-n",
                                     "-F",
                                     config,
                                     "--use-pid-file=no",
                                     "--realtime=no",
                                     "--high-priority=no",
                                     "--no-cpu-limit=yes",
                                     "--log-target=stderr"};
    std::vector<char*> argv;
    // The pointers refer into the strings of `args`, which must stay unchanged until the spawn.
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    // The daemon sees only these four variables, which keeps the user's own PulseAudio settings
    // out of the test.
    std::vector<std::string> env = {
        "HOME=" + d->dir_, "XDG_RUNTIME_DIR=" + runtime, "XDG_CONFIG_HOME=" + d->dir_ + "/config",
        "PATH=" + std::string(std::getenv("PATH") ? std::getenv("PATH") : "/usr/bin:/bin")};
    std::vector<char*> envp;
    for (auto& e : env) envp.push_back(e.data());
    envp.push_back(nullptr);
    const int rc =
        ::posix_spawnp(&d->pid_, "pulseaudio", &actions, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    // posix_spawnp returns the error number itself and leaves the pid unspecified on failure,
    // hence the reset to -1.
    if (rc != 0) {
        d->pid_ = -1;
        return make_error(fmt::format("cannot start pulseaudio: {}", std::strerror(rc)));
    }

    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (!socket_answers(d->dir_ + "/native")) {
        int status = 0;
        if (::waitpid(d->pid_, &status, WNOHANG) == d->pid_) {
            // The child is already reaped and its number may be reused, so the destructor must not
            // signal it.
            d->pid_ = -1;
            return make_error("pulseaudio ended at start: " + d->log());
        }
        // Here pid_ stays set, and the destructor ends the daemon that is still running.
        if (std::chrono::steady_clock::now() > deadline)
            return make_error("pulseaudio did not open its socket: " + d->log());
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return d;
}

PulseDaemon::~PulseDaemon() {
    if (pid_ > 0) {
        ::kill(pid_, SIGTERM);
        // A stopped process handles SIGTERM only once continued; without this a paused daemon
        // would last the full five seconds and then be killed.
        resume();
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
        int status = 0;
        // waitpid returns 0 while the child still runs; its pid or an error ends the loop.
        while (::waitpid(pid_, &status, WNOHANG) == 0) {
            if (std::chrono::steady_clock::now() > deadline) {
                ::kill(pid_, SIGKILL);
                ::waitpid(pid_, &status, 0);
                break;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
    }
    std::error_code ec;
    if (!dir_.empty()) std::filesystem::remove_all(dir_, ec);
}

std::string PulseDaemon::server() const {
    return "unix:" + dir_ + "/native";
}

Result<void> PulseDaemon::feed(std::string_view bytes) const {
    // The pipe source holds the FIFO open for reading, so this open never waits.
    const int fd = ::open((dir_ + "/mic.fifo").c_str(), O_WRONLY | O_CLOEXEC);
    if (fd < 0) return make_error(fmt::format("open FIFO: {}", std::strerror(errno)));
    while (!bytes.empty()) {
        // The FIFO is opened in blocking mode, so a full pipe makes this wait until the daemon
        // reads. With the daemon paused, that lasts until resume() is called from another thread.
        const ssize_t n = ::write(fd, bytes.data(), bytes.size());
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            ::close(fd);
            return make_error(fmt::format("write FIFO: {}", std::strerror(errno)));
        }
        bytes.remove_prefix(static_cast<std::size_t>(n));
    }
    ::close(fd);
    return ok();
}

void PulseDaemon::pause() const {
    if (pid_ > 0) ::kill(pid_, SIGSTOP);
}

void PulseDaemon::resume() const {
    if (pid_ > 0) ::kill(pid_, SIGCONT);
}

std::string PulseDaemon::log() const {
    // A log that cannot be opened gives an empty string, so error messages can append it without a
    // check.
    std::ifstream in(dir_ + "/daemon.log");
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

}  // namespace zemlo::test
