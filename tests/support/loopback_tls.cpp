/*
 * Builds a throwaway certificate authority and TLS server contexts with OpenSSL, then runs the
 * server side of connections on them. create() fills one State and writes the authority's
 * certificate to disk; the private keys stay in memory. accept() starts a connection on the
 * default context, and during the handshake a name sent by the client can move it to a context
 * made and cached for that name. Connection turns OpenSSL's want-read and want-write results into
 * calls of the caller's wait function, which can also end the connection. The default context
 * keeps a raw pointer to State, so State must outlive handshakes.
 */
#include "support/loopback_tls.h"

#include <poll.h>
#include <stdlib.h>
#include <unistd.h>

#include <openssl/bn.h>
#include <openssl/err.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/ssl.h>
#include <openssl/x509v3.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <map>
#include <mutex>
#include <vector>

#include <fmt/format.h>

#include "core/text.h"

namespace zemlo::test {

namespace {

struct KeyFree {
    void operator()(EVP_PKEY* k) const { EVP_PKEY_free(k); }
};
struct CertFree {
    void operator()(X509* c) const { X509_free(c); }
};
// Drops one reference. A connection holds its own reference to the context it uses, so freeing
// this one does not pull the context from under it.
struct CtxFree {
    void operator()(SSL_CTX* c) const { SSL_CTX_free(c); }
};
using Key = std::unique_ptr<EVP_PKEY, KeyFree>;
using Cert = std::unique_ptr<X509, CertFree>;
using Ctx = std::unique_ptr<SSL_CTX, CtxFree>;

// Takes the oldest entry off this thread's OpenSSL error queue, so a second call reports the next
// entry.
std::string ssl_error() {
    const unsigned long code = ERR_get_error();
    if (code == 0) return "unknown TLS error";
    char buf[256];
    ERR_error_string_n(code, buf, sizeof buf);
    return buf;
}

bool add_extension(X509* cert, X509* issuer, int nid, const std::string& value) {
    // The context is what lets a value refer to certificates: "hash" is computed from the
    // subject's public key and "keyid" is copied from the issuer's key identifier.
    X509V3_CTX ctx;
    X509V3_set_ctx_nodb(&ctx);
    X509V3_set_ctx(&ctx, issuer, cert, nullptr, nullptr, 0);
    X509_EXTENSION* ext = X509V3_EXT_conf_nid(nullptr, &ctx, nid, value.c_str());
    if (ext == nullptr) return false;
    const bool added = X509_add_ext(cert, ext, -1) == 1;
    // X509_add_ext stores a copy, so this one is freed whether or not the call succeeded.
    X509_EXTENSION_free(ext);
    return added;
}

// A certificate for `key` named `common_name`, signed by `issuer_key` (self-signed when `issuer`
// is null), with the extensions given in order.
Cert make_certificate(EVP_PKEY* key, const std::string& common_name, X509* issuer,
                      EVP_PKEY* issuer_key,
                      const std::vector<std::pair<int, std::string>>& extensions) {
    Cert cert(X509_new());
    if (!cert) return nullptr;
    // X.509 counts versions from zero: 2 means version 3, the one that allows extensions.
    X509_set_version(cert.get(), 2);
    // At most 63 random bits keep the serial non-negative within eight bytes. Serials must differ
    // because one authority signs several leaves with the same subject.
    BIGNUM* serial = BN_new();
    BN_rand(serial, 63, BN_RAND_TOP_ANY, BN_RAND_BOTTOM_ANY);
    BN_to_ASN1_INTEGER(serial, X509_get_serialNumber(cert.get()));
    BN_free(serial);
    // Valid from an hour ago, so a client whose clock runs a little behind still accepts it, until
    // 30 * 86400 = 2592000 seconds from now.
    X509_gmtime_adj(X509_getm_notBefore(cert.get()), -3600);
    X509_gmtime_adj(X509_getm_notAfter(cert.get()), 30L * 24 * 3600);
    X509_set_pubkey(cert.get(), key);
    X509_NAME* name = X509_get_subject_name(cert.get());
    X509_NAME_add_entry_by_txt(name, "O", MBSTRING_ASC,
                               reinterpret_cast<const unsigned char*>("Zemlo loopback tests"), -1,
                               -1, 0);
    X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_ASC,
                               reinterpret_cast<const unsigned char*>(common_name.c_str()), -1, -1,
                               0);
    // When self-signed, the certificate is its own issuer, so its subject name and public key must
    // be set before the issuer name and the extensions are derived from them.
    X509* signer = issuer != nullptr ? issuer : cert.get();
    X509_set_issuer_name(cert.get(), X509_get_subject_name(signer));
    for (const auto& [nid, value] : extensions) {
        if (!add_extension(cert.get(), signer, nid, value)) return nullptr;
    }
    // Signing comes last because the signature covers all the fields set above.
    if (X509_sign(cert.get(), issuer_key, EVP_sha256()) == 0) return nullptr;
    return cert;
}

// A host name a client may ask for: localhost or a name under it, in plain DNS letters.
bool servable_name(const std::string& name) {
    if (name != "localhost" && !name.ends_with(".localhost")) return false;
    // The name ends up in a comma-separated extension value, so "a,DNS:b.localhost" must fail
    // here, at its comma. Upper-case letters fail too, which is why the caller lowers the name
    // first.
    return std::all_of(name.begin(), name.end(), [](char c) {
        return (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '.' || c == '-';
    });
}

// Owns the SSL object from construction on, so a failed handshake frees it as well. The socket
// stays the caller's to close.
class Connection final : public TlsConnection {
public:
    Connection(SSL* ssl, WaitReady wait) : ssl_(ssl), wait_(std::move(wait)) {}
    ~Connection() override {
        ERR_clear_error();
        SSL_shutdown(ssl_);  // one close_notify, not waiting for the peer's
        SSL_free(ssl_);
    }

    bool handshake() {
        for (;;) {
            // SSL_get_error also looks at the thread's error queue: an entry left by an earlier
            // call would make a plain want-read look fatal and end the connection.
            ERR_clear_error();
            const int rc = SSL_do_handshake(ssl_);
            if (rc == 1) return true;
            if (!again(rc)) return false;
        }
    }

    bool read_some(std::string& buf) override {
        char chunk[16384];
        for (;;) {
            ERR_clear_error();
            // Reading comes before waiting because OpenSSL may already hold decrypted bytes while
            // the socket has nothing left to poll for.
            const int n = SSL_read(ssl_, chunk, sizeof chunk);
            if (n > 0) {
                buf.append(chunk, static_cast<std::size_t>(n));
                return true;
            }
            if (!again(n)) return false;
        }
    }

    bool write_all(std::string_view data) override {
        while (!data.empty()) {
            ERR_clear_error();
            const int n = SSL_write(ssl_, data.data(),
                                    static_cast<int>(std::min<std::size_t>(data.size(), INT_MAX)));
            if (n > 0) {
                // Partial writes are enabled in server_context(), so n may be less than asked: if
                // 16384 of 20000 bytes went out, the next round sends the other 3616.
                data.remove_prefix(static_cast<std::size_t>(n));
                continue;
            }
            if (!again(n)) return false;
        }
        return true;
    }

private:
    // After a call that did not complete: waits for what the TLS engine needs.
    bool again(int rc) {
        // The direction needed can differ from the call made: a read may have to send a protocol
        // message first. The peer's close and real errors both take the default branch.
        switch (SSL_get_error(ssl_, rc)) {
            case SSL_ERROR_WANT_READ:
                return wait_(POLLIN);
            case SSL_ERROR_WANT_WRITE:
                return wait_(POLLOUT);
            default:
                return false;
        }
    }

    SSL* ssl_;
    WaitReady wait_;
};

}  // namespace

// Shared by all connections. Once create() has returned, by_name is the only field that changes,
// so it is the only one that needs the lock.
struct LoopbackTls::State {
    Key ca_key;
    Cert ca_cert;
    Key leaf_key;  // one key serves every leaf certificate
    Ctx default_ctx;
    std::mutex mu;
    std::map<std::string, Ctx> by_name;  // guarded by mu
    std::string ca_file;
    std::string owned_dir;  // the private folder of a temporary CA file

    ~State() {
        // owned_dir is set only for a folder made by create(), so a file at a path chosen by the
        // caller stays. The error code keeps a failed removal from throwing out of the destructor.
        if (!owned_dir.empty()) {
            std::error_code ec;
            std::filesystem::remove_all(owned_dir, ec);
        }
    }

    Ctx server_context(const std::string& alt_names) {
        Cert leaf = make_certificate(leaf_key.get(), "loopback", ca_cert.get(), ca_key.get(),
                                     {{NID_basic_constraints, "critical,CA:FALSE"},
                                      {NID_key_usage, "critical,digitalSignature"},
                                      {NID_ext_key_usage, "serverAuth"},
                                      {NID_subject_alt_name, alt_names},
                                      {NID_subject_key_identifier, "hash"},
                                      {NID_authority_key_identifier, "keyid"}});
        if (!leaf) return nullptr;
        Ctx ctx(SSL_CTX_new(TLS_server_method()));
        if (!ctx) return nullptr;
        SSL_CTX_set_min_proto_version(ctx.get(), TLS1_2_VERSION);
        SSL_CTX_set_mode(ctx.get(),
                         SSL_MODE_ENABLE_PARTIAL_WRITE | SSL_MODE_ACCEPT_MOVING_WRITE_BUFFER);
        // The context takes its own references to the certificate and key, so `leaf` may be freed
        // on return.
        if (SSL_CTX_use_certificate(ctx.get(), leaf.get()) != 1 ||
            SSL_CTX_use_PrivateKey(ctx.get(), leaf_key.get()) != 1)
            return nullptr;
        return ctx;
    }

    // The context whose certificate names `host`; made on first request.
    SSL_CTX* context_for(const std::string& host) {
        // Held while the certificate is made, so two connections asking for the same new name end
        // up with one context.
        std::lock_guard lk(mu);
        auto it = by_name.find(host);
        if (it == by_name.end()) {
            Ctx made = server_context(fmt::format("DNS:{}", host));
            // A failure is not cached; the next request for the name tries again.
            if (!made) return nullptr;
            it = by_name.emplace(host, std::move(made)).first;
        }
        // The raw pointer stays valid after unlocking because entries are never removed before
        // State goes.
        return it->second.get();
    }

    // OpenSSL calls this during the handshake, before the certificate is sent. Each path returns
    // OK, so a name without a context of its own continues with the default certificate.
    static int on_server_name(SSL* ssl, int*, void* user) {
        auto* self = static_cast<State*>(user);
        const char* asked = SSL_get_servername(ssl, TLSEXT_NAMETYPE_host_name);
        if (asked == nullptr) return SSL_TLSEXT_ERR_OK;
        const std::string host = text::ascii_lower(asked);
        // Other names get the default certificate, which a verifying client refuses.
        if (host == "localhost" || !servable_name(host)) return SSL_TLSEXT_ERR_OK;
        SSL_CTX* ctx = self->context_for(host);
        // Changes the certificate for this connection only; the default context stays as it is for
        // the others.
        if (ctx != nullptr) SSL_set_SSL_CTX(ssl, ctx);
        return SSL_TLSEXT_ERR_OK;
    }
};

LoopbackTls::LoopbackTls(std::unique_ptr<State> state) : state_(std::move(state)) {}
// Defaulted here because unique_ptr needs the complete State to destroy it.
LoopbackTls::~LoopbackTls() = default;

Result<std::unique_ptr<LoopbackTls>> LoopbackTls::create(const std::string& ca_file) {
    auto s = std::make_unique<State>();
    s->ca_key.reset(EVP_EC_gen("P-256"));
    s->leaf_key.reset(EVP_EC_gen("P-256"));
    if (!s->ca_key || !s->leaf_key) return make_error(fmt::format("key: {}", ssl_error()));
    s->ca_cert =
        make_certificate(s->ca_key.get(), "Zemlo loopback test authority", nullptr, s->ca_key.get(),
                         {{NID_basic_constraints, "critical,CA:TRUE"},
                          {NID_key_usage, "critical,keyCertSign,cRLSign"},
                          {NID_subject_key_identifier, "hash"}});
    if (!s->ca_cert) return make_error(fmt::format("authority: {}", ssl_error()));
    s->default_ctx = s->server_context("IP:127.0.0.1,DNS:localhost");
    if (!s->default_ctx) return make_error(fmt::format("server context: {}", ssl_error()));
    SSL_CTX_set_tlsext_servername_callback(s->default_ctx.get(), &State::on_server_name);
    // The address stays right when `s` moves into the LoopbackTls, since only the pointer moves.
    SSL_CTX_set_tlsext_servername_arg(s->default_ctx.get(), s.get());

    if (ca_file.empty()) {
        std::error_code ec;
        auto base = std::filesystem::temp_directory_path(ec);
        if (ec) base = "/tmp";
        std::string pattern = (base / "zemlo-loopback-ca-XXXXXX").string();
        // mkdtemp replaces the X letters in place, so `pattern` holds the real folder name
        // afterwards.
        if (::mkdtemp(pattern.data()) == nullptr)
            return make_error(fmt::format("CA folder: {}", std::strerror(errno)));
        // Recorded before the file is written, so a failed open or write still removes the folder.
        s->owned_dir = pattern;
        s->ca_file = pattern + "/ca.pem";
    } else {
        s->ca_file = ca_file;
    }
    FILE* f = std::fopen(s->ca_file.c_str(), "w");
    if (f == nullptr)
        return make_error(fmt::format("CA file {}: {}", s->ca_file, std::strerror(errno)));
    const bool written = PEM_write_X509(f, s->ca_cert.get()) == 1;
    // Buffered bytes may reach the file only at fclose, so its result counts too. It stands first
    // so the file is closed even when the PEM write failed.
    if (std::fclose(f) != 0 || !written)
        return make_error(fmt::format("CA file {}: write failed", s->ca_file));
    return std::unique_ptr<LoopbackTls>(new LoopbackTls(std::move(s)));
}

const std::string& LoopbackTls::ca_file() const {
    return state_->ca_file;
}

std::unique_ptr<TlsConnection> LoopbackTls::accept(int fd, const WaitReady& wait) {
    SSL* ssl = SSL_new(state_->default_ctx.get());
    if (ssl == nullptr) return nullptr;
    SSL_set_fd(ssl, fd);
    SSL_set_accept_state(ssl);
    auto connection = std::make_unique<Connection>(ssl, wait);
    if (!connection->handshake()) return nullptr;
    return connection;
}

}  // namespace zemlo::test
