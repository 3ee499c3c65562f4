#include "platform/HostAddress.h"

#include <winsock2.h>

namespace HostAddress {

namespace {

// One WSAStartup balanced by one WSACleanup.
class WinsockSession {
public:
    explicit WinsockSession(WORD version) {
        WSADATA data;
        FStarted = ::WSAStartup(version, &data) == 0;
    }
    ~WinsockSession() {
        if (FStarted) ::WSACleanup();
    }
    WinsockSession(const WinsockSession&) = delete;
    WinsockSession& operator=(const WinsockSession&) = delete;
    bool Started() const { return FStarted; }

private:
    bool FStarted = false;
};

}  // namespace

std::wstring LastHostIPv4() {
    WinsockSession session(MAKEWORD(1, 1));
    if (!session.Started()) return {};
    char name[64] = {};
    if (::gethostname(name, sizeof name) != 0) return {};
    const hostent* host = ::gethostbyname(name);
    if (host == nullptr || host->h_addrtype != AF_INET || host->h_length != sizeof(in_addr)) return {};
    std::wstring result;
    for (char** entry = host->h_addr_list; *entry != nullptr; ++entry) {
        const auto* bytes = reinterpret_cast<const unsigned char*>(*entry);
        result = std::to_wstring(bytes[0]) + L'.' + std::to_wstring(bytes[1]) + L'.' + std::to_wstring(bytes[2]) +
                 L'.' + std::to_wstring(bytes[3]);
    }
    return result;
}

}  // namespace HostAddress
