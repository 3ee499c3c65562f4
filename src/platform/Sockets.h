// Windows Sockets: library start-up for the life of an object, host names, and a TCP client that
// connects with a time-out.
#pragma once
#include <winsock2.h>
#include <ws2tcpip.h>
#include <windows.h>

#include <optional>
#include <string>
#include <string_view>

#include "platform/UniqueHandle.h"

struct SocketTraits {
    using type = SOCKET;
    static type invalid() noexcept { return INVALID_SOCKET; }
    static void close(type s) noexcept { ::closesocket(s); }
};
using unique_socket = unique_any<SocketTraits>;

// WSAStartup on construction (throws Win32Error), WSACleanup on destruction.
class WinsockSession {
public:
    explicit WinsockSession(WORD version = MAKEWORD(2, 2));
    ~WinsockSession();
    WinsockSession(const WinsockSession&) = delete;
    WinsockSession& operator=(const WinsockSession&) = delete;
    const WSADATA& Data() const { return FData; }

private:
    WSADATA FData{};
};

namespace Sockets {

// The machine's host name. Throws Win32Error. Needs a WinsockSession.
std::wstring HostName();
// The first IPv4 address the host name resolves to, as "a.b.c.d"; nullopt when it resolves to none.
// Needs a WinsockSession.
std::optional<std::wstring> FirstIPv4Address(std::wstring_view host);

enum class IpVersion { IPv4, IPv6 };

// A TCP client: set the host, port, IP version and time-outs, then Connect. Needs a WinsockSession.
class TcpClient {
public:
    std::wstring Host;
    unsigned short Port = 0;
    IpVersion IPVersion = IpVersion::IPv4;
    DWORD ConnectTimeout = 0;  // milliseconds; 0 waits as long as the system does
    DWORD ReadTimeout = 0;     // milliseconds; 0 never times out

    // Resolves Host in the chosen IP version and connects to its first address. Throws Win32Error
    // (with the Winsock code) when the name does not resolve, the connection is refused or the
    // time-out passes; the client is then not connected.
    void Connect();
    bool Connected() const { return static_cast<bool>(FSocket); }
    void Disconnect() { FSocket.reset(); }

private:
    unique_socket FSocket;
};

}  // namespace Sockets
