/*
 * Winsock start-up, name resolution and a blocking TCP client with its own connect time-out. Name
 * look-ups go through Resolve, which either returns a non-empty address list or throws, so its
 * callers read the first entry without a check. Connect builds the connection in a local socket
 * and hands it to the client as its last step, so a throw on the way closes the socket and leaves
 * the client disconnected.
 */
#include "platform/Sockets.h"

#include "platform/Win32Error.h"
#include "rtl/Text.h"

WinsockSession::WinsockSession(WORD version) {
    const int rc = WSAStartup(version, &FData);
    if (rc != 0) THROW_WIN32(static_cast<DWORD>(rc), "WSAStartup", L"");
}

WinsockSession::~WinsockSession() { WSACleanup(); }

namespace Sockets {

namespace {

// Freeing the head returned by GetAddrInfoW frees the whole linked list, so one owner covers every
// entry.
struct AddrInfoTraits {
    using type = ADDRINFOW*;
    static type invalid() noexcept { return nullptr; }
    static void close(type p) noexcept { FreeAddrInfoW(p); }
};
using unique_addrinfo = unique_any<AddrInfoTraits>;

unique_addrinfo Resolve(const std::wstring& host, const std::wstring& service, int family) {
    ADDRINFOW hints{};
    hints.ai_family = family;
    hints.ai_socktype = SOCK_STREAM;
    hints.ai_protocol = IPPROTO_TCP;
    unique_addrinfo result;
    // An empty service is passed as null, which leaves the port in the returned addresses at zero;
    // FirstIPv4Address needs only the address.
    const int rc = GetAddrInfoW(host.c_str(), service.empty() ? nullptr : service.c_str(), &hints, result.put());
    if (rc != 0) THROW_WIN32(static_cast<DWORD>(rc), "GetAddrInfoW", host);
    if (!result) THROW_WIN32(WSAHOST_NOT_FOUND, "GetAddrInfoW", host);
    return result;
}

}  // namespace

std::wstring HostName() {
    // One byte more than the size given to gethostname, and zero-filled, so the last byte stays
    // NUL.
    char buffer[256] = {};
    // The name is cut at its first NUL whatever the call left in the rest of the buffer.
    if (gethostname(buffer, 255) != 0) THROW_WIN32(static_cast<DWORD>(WSAGetLastError()), "gethostname", L"");
    return Text::FromAnsi(std::string(buffer, strnlen(buffer, 255)));
}

std::optional<std::wstring> FirstIPv4Address(std::wstring_view host) {
    try {
        unique_addrinfo list = Resolve(std::wstring(host), L"", AF_INET);
        const auto* addr = reinterpret_cast<const sockaddr_in*>(list.get()->ai_addr);
        // The address is in network byte order, so its bytes in memory are already in the order
        // they are printed.
        const auto* b = reinterpret_cast<const unsigned char*>(&addr->sin_addr);
        return Text::Format(L"%d.%d.%d.%d", b[0], b[1], b[2], b[3]);
    } catch (const Win32Error&) {
        // Any Winsock failure during the look-up ends here, not just an unknown name.
        return std::nullopt;
    }
}

void TcpClient::Connect() {
    // The old connection goes first, so it is lost even when the new attempt fails.
    Disconnect();
    unique_addrinfo list = Resolve(Host, std::to_wstring(Port), IPVersion == IpVersion::IPv4 ? AF_INET : AF_INET6);
    const ADDRINFOW& target = *list.get();
    const std::wstring subject = Host + L":" + std::to_wstring(Port);

    unique_socket s(socket(target.ai_family, target.ai_socktype, target.ai_protocol));
    if (!s) THROW_WIN32(static_cast<DWORD>(WSAGetLastError()), "socket", subject);
    // Non-blocking while connecting, so that the time-out is ours and not the system's.
    u_long nonBlocking = 1;
    if (ioctlsocket(s.get(), FIONBIO, &nonBlocking) != 0)
        THROW_WIN32(static_cast<DWORD>(WSAGetLastError()), "ioctlsocket", subject);
    if (connect(s.get(), target.ai_addr, static_cast<int>(target.ai_addrlen)) != 0) {
        const int err = WSAGetLastError();
        // WSAEWOULDBLOCK means the attempt is under way; any other code is a final failure.
        if (err != WSAEWOULDBLOCK) THROW_WIN32(static_cast<DWORD>(err), "connect", subject);
        fd_set writable, failed;
        FD_ZERO(&writable);
        FD_ZERO(&failed);
        FD_SET(s.get(), &writable);
        // Winsock reports a failed non-blocking connect through the exception set and a successful
        // one through the writable set, so both are watched.
        FD_SET(s.get(), &failed);
        // Milliseconds split into seconds and microseconds: 2500 gives 2 and 500000. A
        // ConnectTimeout of 0 passes no limit to select.
        timeval limit{static_cast<long>(ConnectTimeout / 1000), static_cast<long>(ConnectTimeout % 1000) * 1000};
        const int n = select(0, nullptr, &writable, &failed, ConnectTimeout ? &limit : nullptr);
        if (n == SOCKET_ERROR) THROW_WIN32(static_cast<DWORD>(WSAGetLastError()), "select", subject);
        if (n == 0) THROW_WIN32(WSAETIMEDOUT, "connect", subject);
        // The select call tells only that the attempt ended; SO_ERROR holds the reason for a
        // failure.
        int soError = 0;
        int len = sizeof soError;
        if (getsockopt(s.get(), SOL_SOCKET, SO_ERROR, reinterpret_cast<char*>(&soError), &len) != 0)
            THROW_WIN32(static_cast<DWORD>(WSAGetLastError()), "getsockopt", subject);
        // A socket that is not writable counts as failed even without a code, and is then reported
        // as refused.
        if (soError != 0 || !FD_ISSET(s.get(), &writable))
            THROW_WIN32(static_cast<DWORD>(soError ? soError : WSAECONNREFUSED), "connect", subject);
    }
    // Back to blocking mode, so later reads wait for data and SO_RCVTIMEO can apply to them.
    u_long blocking = 0;
    if (ioctlsocket(s.get(), FIONBIO, &blocking) != 0)
        THROW_WIN32(static_cast<DWORD>(WSAGetLastError()), "ioctlsocket", subject);
    if (ReadTimeout) {
        DWORD timeout = ReadTimeout;
        setsockopt(s.get(), SOL_SOCKET, SO_RCVTIMEO, reinterpret_cast<const char*>(&timeout), sizeof timeout);
    }
    FSocket = std::move(s);
}

}  // namespace Sockets
