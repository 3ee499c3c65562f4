// The machine's own network address, through Windows Sockets.
#pragma once
#include <string>

namespace HostAddress {

// Starts Windows Sockets 1.1, resolves the machine's host name and returns the last IPv4 address of the
// answer in dotted form; empty text when the library, the host name or the lookup fails. The socket
// library is shut down again before returning on every path.
std::wstring LastHostIPv4();

}  // namespace HostAddress
