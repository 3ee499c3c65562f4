#include <gtest/gtest.h>

#include "common/QZSistema.h"
#include "platform/Sockets.h"
#include "platform/Win32Error.h"

namespace {

// A TCP socket listening on a loopback address; port 0 takes a free port.
class Listener {
public:
    Listener(int family, unsigned short port) {
        FSocket.reset(socket(family, SOCK_STREAM, IPPROTO_TCP));
        if (!FSocket) return;
        sockaddr_storage address{};
        int length = 0;
        if (family == AF_INET) {
            auto* a = reinterpret_cast<sockaddr_in*>(&address);
            a->sin_family = AF_INET;
            a->sin_port = htons(port);
            a->sin_addr.s_addr = htonl(INADDR_LOOPBACK);
            length = sizeof *a;
        } else {
            auto* a = reinterpret_cast<sockaddr_in6*>(&address);
            a->sin6_family = AF_INET6;
            a->sin6_port = htons(port);
            a->sin6_addr = in6addr_loopback;
            length = sizeof *a;
            // IPv6 only, as Windows does by default: the listener must not take IPv4 connections too.
            DWORD v6only = 1;
            setsockopt(FSocket.get(), IPPROTO_IPV6, IPV6_V6ONLY, reinterpret_cast<const char*>(&v6only), sizeof v6only);
        }
        if (bind(FSocket.get(), reinterpret_cast<sockaddr*>(&address), length) != 0 || listen(FSocket.get(), 4) != 0) {
            FSocket.reset();
            return;
        }
        getsockname(FSocket.get(), reinterpret_cast<sockaddr*>(&address), &length);
        FPort = ntohs(family == AF_INET ? reinterpret_cast<sockaddr_in*>(&address)->sin_port
                                        : reinterpret_cast<sockaddr_in6*>(&address)->sin6_port);
    }
    bool Listening() const { return static_cast<bool>(FSocket); }
    unsigned short Port() const { return FPort; }
    void Close() { FSocket.reset(); }

private:
    unique_socket FSocket;
    unsigned short FPort = 0;
};

}  // namespace

TEST(GetConexaoInternet, ConnectsToAListeningLoopbackPortOverIPv4) {
    WinsockSession session;
    Listener listener(AF_INET, 0);
    ASSERT_TRUE(listener.Listening());
    EXPECT_TRUE(TSistemaProbe::Connect(L"127.0.0.1", listener.Port()));
    EXPECT_TRUE(TSistemaProbe::Connect(L"localhost", listener.Port()));

    // Once nobody listens the IPv4 attempt is refused, and the last (IPv6) attempt's error reaches the caller.
    const unsigned short port = listener.Port();
    listener.Close();
    EXPECT_THROW(TSistemaProbe::Connect(L"127.0.0.1", port), Win32Error);
    EXPECT_THROW(TSistemaProbe::Connect(L"localhost", port), Win32Error);
}

TEST(GetConexaoInternet, FallsBackToIPv6WhenTheIPv4AttemptFails) {
    WinsockSession session;
    Listener listener(AF_INET6, 0);
    if (!listener.Listening()) GTEST_SKIP() << "no IPv6 loopback on this machine";
    // "::1" has no IPv4 address: the first attempt fails and the IPv6 attempt connects.
    EXPECT_TRUE(TSistemaProbe::Connect(L"::1", listener.Port()));
    // An IPv6-only listener is no IPv4 listener, and "127.0.0.1" has no IPv6 address.
    EXPECT_THROW(TSistemaProbe::Connect(L"127.0.0.1", listener.Port()), Win32Error);
}

TEST(GetConexaoInternet, ProbesPort80) {
    WinsockSession session;
    Listener listener(AF_INET, 80);
    if (!listener.Listening()) GTEST_SKIP() << "port 80 cannot be bound here";
    EXPECT_TRUE(TSistema::GetConexaoInternet(L"127.0.0.1"));
    listener.Close();
    EXPECT_THROW(TSistema::GetConexaoInternet(L"127.0.0.1"), Win32Error);
}
