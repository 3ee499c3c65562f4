/*
 * Checks TcpClient and the host name functions, using listeners on the loopback address so that no
 * outside host is needed. A WinsockSession comes first in each test: Winsock must be started
 * before any socket call, and being declared first it outlives the sockets.
 */
#include <gtest/gtest.h>

#include <vector>

#include "platform/Sockets.h"
#include "platform/Win32Error.h"

namespace {

// Binds to port 0, which lets the system pick a free port; getsockname then reads the number back
// for the caller. On failure the result is empty and port is left unset.
unique_socket ListenOnLoopback(int backlog, unsigned short& port) {
    unique_socket s(socket(AF_INET, SOCK_STREAM, IPPROTO_TCP));
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    int length = sizeof a;
    if (!s || bind(s.get(), reinterpret_cast<sockaddr*>(&a), length) != 0 || listen(s.get(), backlog) != 0) return {};
    getsockname(s.get(), reinterpret_cast<sockaddr*>(&a), &length);
    port = ntohs(a.sin_port);
    return s;
}

}  // namespace

TEST(TcpClient, ConnectsDisconnectsAndReportsRefusal) {
    WinsockSession session;
    unsigned short port = 0;
    unique_socket listener = ListenOnLoopback(4, port);
    ASSERT_TRUE(listener);
    Sockets::TcpClient client;
    client.Host = L"127.0.0.1";
    client.Port = port;
    client.ConnectTimeout = 2000;
    client.ReadTimeout = 2000;
    client.Connect();
    EXPECT_TRUE(client.Connected());
    client.Disconnect();
    EXPECT_FALSE(client.Connected());

    // With the listener closed, the same port refuses the connection. The client is used again
    // after Disconnect.
    listener.reset();
    try {
        client.Connect();
        ADD_FAILURE() << "connected to a closed port";
    } catch (const Win32Error& e) {
        EXPECT_EQ(e.Code(), static_cast<DWORD>(WSAECONNREFUSED));
    }
    EXPECT_FALSE(client.Connected());
}

TEST(TcpClient, GivesUpAfterTheConnectTimeOut) {
    WinsockSession session;
    unsigned short port = 0;
    // A listener that never accepts: once its queue is full, further connection requests get no answer.
    unique_socket listener = ListenOnLoopback(1, port);
    ASSERT_TRUE(listener);
    // The clients stay alive in the vector, so their connections keep filling the queue until one
    // attempt times out.
    std::vector<Sockets::TcpClient> clients(12);
    DWORD lastError = 0;
    for (auto& client : clients) {
        client.Host = L"127.0.0.1";
        client.Port = port;
        client.ConnectTimeout = 300;
        try {
            client.Connect();
        } catch (const Win32Error& e) {
            lastError = e.Code();
            break;
        }
    }
    EXPECT_EQ(lastError, static_cast<DWORD>(WSAETIMEDOUT));
}

TEST(Sockets, HostNameResolvesToAnIPv4Address) {
    WinsockSession session(MAKEWORD(2, 0));
    EXPECT_FALSE(Sockets::HostName().empty());
    EXPECT_EQ(Sockets::FirstIPv4Address(L"127.0.0.1"), std::optional<std::wstring>(L"127.0.0.1"));
    // An IPv6 literal has no IPv4 address to give.
    EXPECT_FALSE(Sockets::FirstIPv4Address(L"::1"));
}
