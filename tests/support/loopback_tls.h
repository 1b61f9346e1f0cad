#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "core/result.h"

// TLS for the loopback servers: a throwaway certificate authority made at start, written to a PEM
// file that clients trust through SSL_CERT_FILE, and leaf certificates it signs for 127.0.0.1,
// localhost and any *.localhost name a client asks for (SNI).
namespace zemlo::test {

// Waits until the connection's socket is ready for `events` (poll flags); false ends the
// connection (server stopping, socket error).
using WaitReady = std::function<bool(short events)>;

class TlsConnection {
public:
    virtual ~TlsConnection() = default;
    // Appends the next decrypted bytes to `buf`; false at end of stream or on error.
    virtual bool read_some(std::string& buf) = 0;
    virtual bool write_all(std::string_view data) = 0;
};

class LoopbackTls {
public:
    // Writes the authority's certificate to `ca_file`, or to a private temporary file (removed
    // again with this object) when it is empty.
    static Result<std::unique_ptr<LoopbackTls>> create(const std::string& ca_file);
    ~LoopbackTls();
    LoopbackTls(const LoopbackTls&) = delete;
    LoopbackTls& operator=(const LoopbackTls&) = delete;

    const std::string& ca_file() const;

    // The server side of a handshake on `fd` (non-blocking); nothing when it fails.
    std::unique_ptr<TlsConnection> accept(int fd, const WaitReady& wait);

    struct State;

private:
    explicit LoopbackTls(std::unique_ptr<State> state);
    std::unique_ptr<State> state_;
};

}  // namespace zemlo::test
