#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include <gtest/gtest.h>

#include "auth/device_id.h"
#include "auth/memory_store.h"
#include "auth/secret_store.h"
#include "auth/session_store.h"
#include "support/auth_env.h"

// The credential store against a real Secret Service. These tests run only inside
// tests/keyring/run, which gives them a private D-Bus session with a keyring daemon of their own
// (ZEMLO_KEYRING_TEST=1); they never touch the keyring of the user running the tests.
namespace zemlo::auth {
namespace {

namespace fs = std::filesystem;
using test::stderr_of;

const StoredSession kSession{"at-k", "rt-k", 1'700'003'600, 1'702'592'000, "u-k", "k@x.y"};

class KeyringIntegration : public ::testing::Test {
protected:
    void SetUp() override {
        if (std::getenv("ZEMLO_KEYRING_TEST") == nullptr)
            GTEST_SKIP() << "needs the private keyring of tests/keyring/run";
        auto probe = secrets->open(kCredentialService, "probe");
        if (probe.is(StoreFailure::Unavailable))
            FAIL() << "no Secret Service inside tests/keyring/run: " << probe.error().description;
        set_credential_store(secrets);
    }
    void TearDown() override { set_credential_store(std::make_shared<MemoryCredentialStore>()); }

    static fs::path state_dir() { return std::getenv("ZEMLO_KEYRING_STATE"); }

    std::shared_ptr<CredentialStore> secrets = make_secret_service_store();
};

TEST_F(KeyringIntegration, EntriesTellNoEntryApartAndReplaceWholeTexts) {
    auto entry = secrets->open(kCredentialService, "integration-entry");
    ASSERT_TRUE(entry.ok()) << entry.error().description;
    auto& e = *entry.value();
    (void)e.remove();
    EXPECT_TRUE(e.get().is(StoreFailure::NoEntry));
    EXPECT_TRUE(e.remove().is(StoreFailure::NoEntry));
    ASSERT_TRUE(e.set("first").ok());
    ASSERT_TRUE(e.set("{\"second\":\"文本\"}").ok());
    auto again = secrets->open(kCredentialService, "integration-entry");
    ASSERT_TRUE(again.ok());
    auto text = again.value()->get();
    ASSERT_TRUE(text.ok()) << text.error().description;
    EXPECT_EQ(text.value(), "{\"second\":\"文本\"}");
    // Another user of the same service is another entry.
    EXPECT_TRUE(secrets->open(kCredentialService, "integration-other")
                    .value()
                    ->get()
                    .is(StoreFailure::NoEntry));
    EXPECT_TRUE(e.remove().ok());
    EXPECT_TRUE(e.get().is(StoreFailure::NoEntry));
}

TEST_F(KeyringIntegration, SaveLoadClearLeaveNoBackupFile) {
    const auto backup = session_backup_path();
    ASSERT_TRUE(backup.has_value());
    const auto log = stderr_of([] { ASSERT_TRUE(save_session(kSession).ok()); });
    EXPECT_NE(log.find("keychain=true file=false"), std::string::npos) << log;
    EXPECT_FALSE(fs::exists(*backup));
    auto loaded = load_session();
    ASSERT_TRUE(loaded.ok()) << loaded.error();
    EXPECT_EQ(loaded.value(), kSession);
    clear_session();
    loaded = load_session();
    ASSERT_TRUE(loaded.ok());
    EXPECT_EQ(loaded.value(), std::nullopt);
}

// Run twice by tests/keyring/run: the first run leaves a session and notes the device id, the
// second (ZEMLO_KEYRING_PHASE=restart, a new process) finds both.
TEST_F(KeyringIntegration, DeviceIdAndSessionSurviveARestart) {
    const fs::path noted = state_dir() / "device-id";
    auto id = get_or_create_device_id();
    ASSERT_TRUE(id.ok()) << id.error();
    EXPECT_FALSE(fs::exists(*device_id_file_path())) << "kept in the keyring, not in the file";

    const char* phase = std::getenv("ZEMLO_KEYRING_PHASE");
    if (phase == nullptr || std::string(phase) != "restart") {
        ASSERT_TRUE(save_session(kSession).ok());
        fs::create_directories(state_dir());
        std::ofstream(noted) << id.value();
        return;
    }
    std::stringstream before;
    before << std::ifstream(noted).rdbuf();
    EXPECT_EQ(id.value(), before.str());
    auto loaded = load_session();
    ASSERT_TRUE(loaded.ok()) << loaded.error();
    EXPECT_EQ(loaded.value(), kSession);
    clear_session();
}

}  // namespace
}  // namespace zemlo::auth
