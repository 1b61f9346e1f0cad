/*
 * Checks how an installation gets one lasting device id: it is read from the credential store,
 * created when there is none, and kept in a private file when the store cannot be used. Failures
 * are injected for a set number of operations, so the order and number of calls in a test decide
 * which one reaches a working store. Assertions look at the store entry, its write count and the
 * file beside the returned id.
 */
#include <sys/stat.h>

#include <regex>
#include <set>
#include <thread>

#include <gtest/gtest.h>

#include "auth/device_id.h"
#include "auth/memory_store.h"
#include "support/auth_env.h"

namespace zemlo::auth {
namespace {

using Op = MemoryCredentialStore::Op;
using test::AuthEnv;

// Besides the lowercase hex layout, this fixes the version digit 4 at the start of the third group
// and the variant digit, one of 8, 9, a or b, at the start of the fourth.
const std::regex kUuidV4("^[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}$");

class DeviceIdTest : public ::testing::Test {
protected:
    std::optional<std::string> stored() const {
        return a.store->peek(kCredentialService, kDeviceIdUser);
    }
    // Counts writes made by the code under test; seeding with put is not included, as the zero
    // after a put in the next but one test shows.
    int writes() const { return a.store->writes(kCredentialService, kDeviceIdUser); }

    AuthEnv a;
};

TEST_F(DeviceIdTest, CreatedOnceAsAVersion4UuidAndThenKept) {
    auto first = get_or_create_device_id();
    ASSERT_TRUE(first.ok()) << first.error();
    EXPECT_TRUE(std::regex_match(first.value(), kUuidV4)) << first.value();
    EXPECT_EQ(stored(), first.value());
    auto second = get_or_create_device_id();
    ASSERT_TRUE(second.ok());
    EXPECT_EQ(second.value(), first.value());
    EXPECT_EQ(writes(), 1);
    // The generator gives a new value on each call, so the equal ids above can only come from the
    // stored copy.
    EXPECT_NE(new_device_id().value(), first.value());
}

TEST_F(DeviceIdTest, AStoredTextIsUsedAsReadAndOnlyAnEmptyOneIsReplaced) {
    // Neither trimmed, lowercased nor checked as a UUID: changing an existing text would give the
    // installation a new identity.
    a.store->put(kCredentialService, kDeviceIdUser, "  Not-A-UUID \t");
    EXPECT_EQ(get_or_create_device_id().value(), "  Not-A-UUID \t");
    EXPECT_EQ(writes(), 0);

    a.store->put(kCredentialService, kDeviceIdUser, "");
    auto created = get_or_create_device_id();
    ASSERT_TRUE(created.ok());
    EXPECT_TRUE(std::regex_match(created.value(), kUuidV4));
    EXPECT_EQ(stored(), created.value());
}

TEST_F(DeviceIdTest, StoreFailures) {
    struct Case {
        Op op;
        std::string error;
    };
    const std::vector<Case> cases = {
        {Op::Open, "打开 Keychain(device-id) 失败: injected access failure"},
        {Op::Set, "写入 Keychain(device-id) 失败: injected access failure"},
        // The store may hold an id it could not hand out this time; it is not replaced.
        {Op::Get, "读取 Keychain(device-id) 失败: injected access failure"},
    };
    for (const auto& c : cases) {
        // A fresh environment per case keeps an injected failure and its leftovers from reaching
        // the next one.
        AuthEnv env;
        env.env.unset("HOME");  // no data folder to fall back on
        env.env.unset("XDG_DATA_HOME");
        env.store->put(kCredentialService, kDeviceIdUser, "");
        // Gives the read failure a real id to lose, so the check at the end can prove that it was
        // not overwritten.
        if (c.op == Op::Get) env.store->put(kCredentialService, kDeviceIdUser, "kept-id");
        env.fail(c.op, StoreFailure::Access);
        auto id = get_or_create_device_id();
        ASSERT_FALSE(id.ok());
        EXPECT_EQ(id.error(), c.error);
        if (c.op == Op::Get) {
            EXPECT_EQ(env.store->peek(kCredentialService, kDeviceIdUser), "kept-id");
        }
    }
}

TEST_F(DeviceIdTest, WithoutAReachableStoreTheIdLivesInAPrivateFile) {
    // Two failures cover the first call, which creates the file, and the repeat after the mode
    // checks, which must read it. The third call reaches the store and copies the file's id there.
    a.fail(Op::Open, StoreFailure::Unavailable, "", 2);
    auto first = get_or_create_device_id();
    ASSERT_TRUE(first.ok()) << first.error();
    const auto file = a.root / "data/com.kavrin.zemlo-tarvo/device-id";
    ASSERT_EQ(device_id_file_path(), file);
    struct stat st {};
    ASSERT_EQ(::stat(file.c_str(), &st), 0);
    // The mask drops the file type bits, leaving the permissions: read and write for the owner
    // alone. The folder also needs the execute bit to be entered, hence 0700.
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    ASSERT_EQ(::stat(file.parent_path().c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0700u);
    EXPECT_EQ(get_or_create_device_id().value(), first.value());

    // Once a store answers, the installation keeps the same id there.
    EXPECT_EQ(get_or_create_device_id().value(), first.value());
    EXPECT_EQ(stored(), first.value());

    // The variables are removed one at a time: without the first the path falls back to the home
    // folder, and without both there is no file to use, so the store's own error is returned.
    a.env.unset("XDG_DATA_HOME");
    EXPECT_EQ(device_id_file_path(), a.root / "home/.local/share/com.kavrin.zemlo-tarvo/device-id");
    a.env.unset("HOME");
    a.fail(Op::Open, StoreFailure::Unavailable);
    auto nowhere = get_or_create_device_id();
    ASSERT_FALSE(nowhere.ok());
    EXPECT_EQ(nowhere.error(), "打开 Keychain(device-id) 失败: injected unavailable store");
}

TEST_F(DeviceIdTest, AStoreThatCannotKeepTheIdLeavesItInTheFile) {
    // A keyring daemon without a keyring it may create (no prompt on this desktop) refuses writes.
    a.fail(Op::Set, StoreFailure::Access, std::string(kDeviceIdUser), 2);
    std::string first;
    const auto log = test::stderr_of([&] { first = get_or_create_device_id().value(); });
    EXPECT_TRUE(std::regex_match(first, kUuidV4)) << first;
    // This call meets the second refused write and must take the id from the file. The next one
    // can write, which moves the same id into the store.
    EXPECT_EQ(get_or_create_device_id().value(), first);
    EXPECT_EQ(get_or_create_device_id().value(), first);
    EXPECT_EQ(stored(), first);
    EXPECT_TRUE(log.empty() ||
                log.starts_with("[auth] 写入 Keychain(device-id) 失败，device-id 改存本地文件: "))
        << log;
}

TEST_F(DeviceIdTest, CallersThatFindNoIdAtOnceAgreeOnOne) {
    // Sized before the threads start, so the references they hold stay valid, and each thread
    // writes only its own element.
    std::vector<std::string> ids(8);
    std::vector<std::thread> threads;
    for (auto& id : ids) threads.emplace_back([&id] { id = get_or_create_device_id().value(); });
    for (auto& t : threads) t.join();
    EXPECT_EQ(std::set<std::string>(ids.begin(), ids.end()).size(), 1u);
    // Stronger than agreement alone: one caller created the id and the others read it, with no
    // later write replacing it.
    EXPECT_EQ(writes(), 1);
}

}  // namespace
}  // namespace zemlo::auth
