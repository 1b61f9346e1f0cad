#include "auth/device_id.h"

#include <openssl/rand.h>

#include <array>
#include <atomic>
#include <mutex>

#include <fmt/format.h>

#include "auth/credential_store.h"
#include "auth/data_folder.h"
#include "core/log.h"
#include "core/private_file.h"

namespace zemlo::auth {
namespace {

std::mutex g_create_mu;
std::atomic<bool> g_said_file{false};

Error open_failed(const StoreError& e) {
    return make_error(fmt::format("打开 Keychain(device-id) 失败: {}", e.description));
}

std::optional<std::string> id_in_file(const std::filesystem::path& path) {
    auto text = files::read_private(path, kSmallFileLimit);
    if (!text.ok() || !text.value() || text.value()->empty()) return std::nullopt;
    return *text.value();
}

// The id lives in the private file while the credential store cannot keep it; `no_file` is the
// error when there is no data folder either.
Result<std::string> file_device_id(Error no_file) {
    const auto path = device_id_file_path();
    if (!path) return no_file;
    if (auto existing = files::read_private(*path, kSmallFileLimit); !existing.ok())
        return make_error(fmt::format("读取 device-id 文件失败: {}", existing.error()));
    else if (existing.value() && !existing.value()->empty())
        return *existing.value();
    std::string id = ZTRY(new_device_id());
    (void)files::make_private_folder(path->parent_path());
    if (auto written = files::write_private(*path, id); !written.ok())
        return make_error(fmt::format("写入 device-id 文件失败: {}", written.error().text));
    return id;
}

}  // namespace

std::optional<std::filesystem::path> device_id_file_path() {
    auto folder = app_data_folder();
    if (!folder) return std::nullopt;
    return *folder / kDeviceIdFile;
}

Result<std::string> new_device_id() {
    std::array<unsigned char, 16> b{};
    if (RAND_bytes(b.data(), static_cast<int>(b.size())) != 1)
        return make_error("生成 device-id 失败: 系统随机源不可用");
    b[6] = static_cast<unsigned char>((b[6] & 0x0F) | 0x40);
    b[8] = static_cast<unsigned char>((b[8] & 0x3F) | 0x80);
    std::string out;
    out.reserve(36);
    for (size_t i = 0; i < b.size(); ++i) {
        if (i == 4 || i == 6 || i == 8 || i == 10) out.push_back('-');
        out += fmt::format("{:02x}", b[i]);
    }
    return out;
}

Result<std::string> get_or_create_device_id() {
    // Callers that find no id at the same moment must agree on one.
    std::lock_guard lk(g_create_mu);
    auto entry = credential_store()->open(kCredentialService, kDeviceIdUser);
    if (!entry.ok()) {
        if (entry.is(StoreFailure::Unavailable)) return file_device_id(open_failed(entry.error()));
        return open_failed(entry.error());
    }
    auto stored = entry.value()->get();
    if (stored.ok() && !stored.value().empty()) return stored.take();
    if (!stored.ok() && !stored.is(StoreFailure::NoEntry)) {
        if (stored.is(StoreFailure::Unavailable))
            return file_device_id(open_failed(stored.error()));
        // The store may well hold an id it could not hand out this time: replacing it would
        // change the installation's identity.
        return make_error(
            fmt::format("读取 Keychain(device-id) 失败: {}", stored.error().description));
    }

    std::optional<std::string> id;
    if (auto path = device_id_file_path()) id = id_in_file(*path);
    if (!id) id = ZTRY(new_device_id());
    if (auto written = entry.value()->set(*id); !written.ok()) {
        // A Secret Service that answers but has no keyring it may create or unlock (no prompt on
        // this desktop) must not keep the user from signing in.
        const std::string& why = written.error().description;
        auto kept =
            file_device_id(make_error(fmt::format("写入 Keychain(device-id) 失败: {}", why)));
        if (!kept.ok()) return make_error(fmt::format("写入 Keychain(device-id) 失败: {}", why));
        if (!written.is(StoreFailure::Unavailable) && !g_said_file.exchange(true))
            logf("[auth] 写入 Keychain(device-id) 失败，device-id 改存本地文件: {}", why);
        return kept;
    }
    return *id;
}

}  // namespace zemlo::auth
