/*
 * Resolves the machine's own host name through Winsock and formats the last IPv4 address listed; a
 * failed step gives empty text.
 */
#include "platform/HostAddress.h"

#include "platform/Sockets.h"
#include "platform/Win32Error.h"

#include <optional>

namespace HostAddress {

std::wstring LastHostIPv4() {
    // Held outside the try block so that the session outlives it and lasts until the function
    // returns.
    std::optional<WinsockSession> session;
    try {
        session.emplace(MAKEWORD(1, 1));
    } catch (const Win32Error&) {
        return {};
    }
    char name[64] = {};
    if (::gethostname(name, sizeof name) != 0) return {};
    const hostent* host = ::gethostbyname(name);
    if (host == nullptr || host->h_addrtype != AF_INET || host->h_length != sizeof(in_addr)) return {};
    std::wstring result;
    for (char** entry = host->h_addr_list; *entry != nullptr; ++entry) {
        const auto* bytes = reinterpret_cast<const unsigned char*>(*entry);
        // Overwrites the previous entry; bytes C0 A8 00 05 give 192.168.0.5.
        result = std::to_wstring(bytes[0]) + L'.' + std::to_wstring(bytes[1]) + L'.' + std::to_wstring(bytes[2]) +
                 L'.' + std::to_wstring(bytes[3]);
    }
    return result;
}

}  // namespace HostAddress
