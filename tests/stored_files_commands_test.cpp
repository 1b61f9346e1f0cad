/*
 * Puts the session file and the device-id file into unusable states and runs the commands that
 * depend on them, comparing the answer, the time taken and the files on disk. For each pair of
 * state and command, the folders are built afresh, a snapshot is taken, the command is invoked and
 * a second snapshot is compared with the first. A local HTTP server stands in for the remote
 * service, so a request that should not have been made is counted.
 */
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <sstream>

#include <gtest/gtest.h>

#include "auth/memory_store.h"
#include "auth/session_store.h"
#include "auth/session_validity.h"
#include "auth/signed_in.h"
#include "support/auth_env.h"
#include "support/fake_http_server.h"
#include "support/invoke_fixture.h"
#include "support/private_files.h"

namespace zemlo {
namespace {

namespace fs = std::filesystem;
using auth::MemoryCredentialStore;
using test::read_file;

// A complete session with expiry times far ahead, so a refusal comes from the folder that holds it
// and not from its content.
constexpr const char* kSessionJson =
    R"({"access_token":"at-1","refresh_token":"rt-1","expires_at":4000000000,)"
    R"("refresh_expires_at":4000000000,"uid":"u1","email":"a@b.c"})";

// Every entry below `root` (links not followed): its kind and, for small files, the content.
std::map<std::string, std::string> snapshot(const fs::path& root) {
    // Keys are paths relative to the root, so two snapshots can be compared directly.
    std::map<std::string, std::string> out;
    // The iterator does not enter linked folders by default, so a link is one entry and its target
    // is listed only where it really lies.
    for (auto it = fs::recursive_directory_iterator(root); it != fs::recursive_directory_iterator();
         ++it) {
        // Looks at the entry itself. A status that follows links would report a linked folder as a
        // folder.
        const auto status = it->symlink_status();
        std::string what;
        if (fs::is_symlink(status)) {
            what = "link to " + fs::read_symlink(it->path()).string();
        } else if (fs::is_regular_file(status)) {
            // Larger files are described by their size alone, which keeps the 1 GB files from
            // being read into memory twice per command.
            const auto size = fs::file_size(it->path());
            what =
                size > 4096 ? "file of " + std::to_string(size) : "file " + read_file(it->path());
        } else {
            what = fs::is_directory(status) ? "folder" : "other";
        }
        out[fs::relative(it->path(), root).string()] = what;
    }
    return out;
}

std::map<std::string, std::string> without(std::map<std::string, std::string> entries,
                                           const std::string& prefix) {
    // With the prefix data/, the entries below the folder go, but the entry data itself stays. A
    // command may thus change the content of the folder but not remove it or replace it with
    // something else.
    std::erase_if(entries, [&](const auto& e) { return e.first.starts_with(prefix); });
    return entries;
}

// The data files in every bad state, with no credential store to fall back on (as without a
// session bus), under every command that reads them: each answers at once with a clear text, and
// nothing outside the data folder changes; a data folder we do not own, or that is a link, is not
// changed either.
class StoredFilesTest : public test::InvokeFixture {
protected:
    void SetUp() override {
        auto s = test::FakeHttpServer::start();
        ASSERT_TRUE(s.ok()) << s.error();
        server = s.take();
        // Both service addresses lead to the local server, so its request count covers either of
        // them.
        a.env.set("CLOUDBASE_AUTH_BASE_URL", server->base_url());
        a.env.set("CLOUDBASE_FUNCTION_BASE_URL", server->base_url());
        // The credential store cannot be opened, which leaves the files as the only source of a
        // session.
        a.fail(MemoryCredentialStore::Op::Open, auth::StoreFailure::Unavailable);
        auth::install_signed_in_uid_source();
    }
    // The source installed in SetUp is global to the process, so it is taken out again before
    // other tests run.
    void TearDown() override { auth::set_signed_in_uid_source(nullptr); }

    fs::path data() const { return a.backup_file().parent_path(); }

    test::AuthEnv a;
    std::unique_ptr<test::FakeHttpServer> server;
};

TEST_F(StoredFilesTest, BadStatesOfTheDataFilesUnderEveryCommand) {
    const fs::path session = a.backup_file();
    const fs::path device = data() / "device-id";
    const fs::path elsewhere = a.root / "elsewhere";
    // Puts the same bad state in both places. The folder has to exist first, since the makers
    // create only the entry itself.
    const auto at_both = [&](const std::function<void(const fs::path&)>& make) {
        fs::create_directories(data());
        make(session);
        make(device);
    };
    struct Case {
        std::string name;
        // Builds the state on disk. It runs once per command and expects that nothing is left from
        // the previous run.
        std::function<void()> make;
        // Runs the command under AsAnotherUser, so the data folder belongs to someone else from
        // the command's point of view.
        bool foreign = false;
        bool folder_kept = false;  // the data folder is not ours to change
        std::string session_error;
        std::string device_error;
    };
    // The session and device errors name different paths when the files are bad, but the same
    // folder when the folder is the problem, because it is refused before either file is looked
    // at. For the large files, 1 << 30 gives the 1073741824 bytes in the text, well over the limit
    // of 65536.
    const std::vector<Case> cases = {
        {"FIFOs",
         [&] { at_both([](const fs::path& p) { ASSERT_EQ(::mkfifo(p.c_str(), 0600), 0); }); },
         false, false, session.string() + " 不是普通文件", device.string() + " 不是普通文件"},
        {"sparse files of 1 GB",
         [&] {
             at_both([](const fs::path& p) {
                 // resize_file needs an existing file, so an empty one is made first. Growing it
                 // writes no data, so it takes hardly any disk space on file systems that support
                 // sparse files.
                 std::ofstream(p).close();
                 fs::resize_file(p, std::uintmax_t{1} << 30);
             });
         },
         false, false, session.string() + " 过大（1073741824 字节，上限 65536 字节）",
         device.string() + " 过大（1073741824 字节，上限 65536 字节）"},
        {"folders", [&] { at_both([](const fs::path& p) { fs::create_directories(p / "x"); }); },
         false, false, session.string() + " 是文件夹，不是普通文件",
         device.string() + " 是文件夹，不是普通文件"},
        {"another user's data folder",
         [&] {
             at_both([](const fs::path& p) {
                 std::ofstream(p) << (p.filename() == "device-id" ? "their-device" : kSessionJson);
             });
         },
         true, true, "文件夹 " + data().string() + " 属于其他用户",
         "文件夹 " + data().string() + " 属于其他用户"},
        {"a data folder that is a link",
         [&] {
             fs::create_directories(elsewhere);
             std::ofstream(elsewhere / "auth-session.json") << kSessionJson;
             std::ofstream(elsewhere / "device-id") << "their-device";
             // Only the parent is created, because the link itself has to take the data folder's
             // name.
             fs::create_directories(data().parent_path());
             fs::create_directory_symlink(elsewhere, data());
         },
         false, true, "文件夹 " + data().string() + " 是符号链接",
         "文件夹 " + data().string() + " 是符号链接"},
    };
    struct Call {
        std::string command, args;
        std::function<std::string(const Case&)> answer;  // "ok:<payload>" or "error:<text>"
    };
    // The answers differ in how much of the cause they show. The two session queries and the
    // e-mail code pass on the file's error, get_memos only says that a login is needed, and the
    // logout succeeds in each state.
    const std::vector<Call> calls = {
        {"auth_get_current_user", "{}",
         [](const Case& c) { return "error:读取会话文件失败: " + c.session_error; }},
        {"auth_get_session", "{}",
         [](const Case& c) { return "error:读取会话文件失败: " + c.session_error; }},
        {"get_memos", R"({"uid":"u1"})", [](const Case&) { return "error:[NEED_LOGIN] 请先登录"; }},
        {"auth_send_email_code", R"({"email":"a@b.c"})",
         [](const Case& c) { return "error:读取 device-id 文件失败: " + c.device_error; }},
        {"auth_logout", "{}", [](const Case&) { return "ok:null"; }},
    };

    for (const auto& c : cases) {
        for (const auto& call : calls) {
            SCOPED_TRACE(c.name + " / " + call.command);
            // Removing a link leaves its target alone, so the linked folder is cleared separately.
            fs::remove_all(a.root / "data");
            fs::remove_all(elsewhere);
            c.make();
            // Taken after the state is built and before the user changes, so it shows exactly what
            // the command finds.
            const auto before = snapshot(a.root);
            // The optional limits the change of user to the command. It is reset before the second
            // snapshot, so both snapshots are taken as the same user and can be compared.
            std::optional<test::AsAnotherUser> foreign;
            if (c.foreign) foreign.emplace();

            const auto started = std::chrono::steady_clock::now();
            auto out = invoke(call.command, call.args);
            // Opening a FIFO for reading normally waits for a writer, and none ever comes here.
            // The limit catches such a wait, and also a read of the whole 1 GB file.
            EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(1));
            EXPECT_EQ((out.ok ? "ok:" : "error:") + out.payload, call.answer(c));

            foreign.reset();
            const auto after = snapshot(a.root);
            // A folder that is not ours must stay exactly as it was. Otherwise changes inside data
            // are allowed, such as the logout clearing a bad file, and the rest of the root is
            // compared.
            if (c.folder_kept)
                EXPECT_EQ(after, before);
            else
                EXPECT_EQ(without(after, "data/"), without(before, "data/"));
        }
    }
    // Holds over the 25 pairs of five states and five commands. Even the e-mail code stops at the
    // unreadable device-id before anything is sent.
    EXPECT_EQ(server->request_count(), 0u);
}

}  // namespace
}  // namespace zemlo
