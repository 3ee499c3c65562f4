/*
 * Compares the address from TGlobal::GetIP with the addresses the machine reports for itself, and
 * checks that the clipboard pair of TGlobal does not touch the clipboard. The address test also
 * needs Winsock start-ups and clean-ups to balance, in its helper too, because it ends by
 * expecting the library to be stopped. The clipboard helpers go straight to the Windows functions,
 * so they show the real content independently of the code under test. winsock2.h stands first
 * because windows.h may otherwise bring in the older socket header, whose declarations clash with
 * it.
 */
#include <winsock2.h>
#include <ws2tcpip.h>
#include <iphlpapi.h>

#include <gtest/gtest.h>

#include <set>

#include "common/QZGlobal.h"
#include "rtl/Text.h"

namespace {

// Every IPv4 address of the machine, dotted: what the resolver gives for its host name (Windows answers
// a lookup of the own name with the adapters' addresses) and the adapters' unicast addresses.
std::set<std::string> HostAddresses() {
    // A set, because the resolver and the adapters usually name the same addresses.
    std::set<std::string> result;
    WSADATA data;
    if (WSAStartup(MAKEWORD(2, 2), &data) != 0) return result;
    char name[256] = {};
    addrinfo hints{};
    // Restricts the lookup to IPv4, which makes the casts to sockaddr_in below valid.
    hints.ai_family = AF_INET;
    addrinfo* list = nullptr;
    if (gethostname(name, sizeof name) == 0 && getaddrinfo(name, nullptr, &hints, &list) == 0) {
        for (addrinfo* a = list; a; a = a->ai_next) {
            char text[INET_ADDRSTRLEN] = {};
            inet_ntop(AF_INET, &reinterpret_cast<sockaddr_in*>(a->ai_addr)->sin_addr, text, sizeof text);
            result.insert(text);
        }
        freeaddrinfo(list);
    }
    // Room for 65536 bytes. If the adapter list needs more, the call reports an error and just the
    // resolver's addresses are returned.
    ULONG size = 64 * 1024;
    std::string buffer(size, '\0');
    auto* adapters = reinterpret_cast<IP_ADAPTER_ADDRESSES*>(buffer.data());
    if (GetAdaptersAddresses(AF_INET, 0, nullptr, adapters, &size) == ERROR_SUCCESS) {
        for (auto* a = adapters; a; a = a->Next) {
            for (auto* u = a->FirstUnicastAddress; u; u = u->Next) {
                char text[INET_ADDRSTRLEN] = {};
                inet_ntop(AF_INET, &reinterpret_cast<sockaddr_in*>(u->Address.lpSockaddr)->sin_addr, text, sizeof text);
                result.insert(text);
            }
        }
    }
    // Matches the WSAStartup above; one start-up left open would make the final check of the
    // address test fail.
    WSACleanup();
    return result;
}

bool PutClipboardText(const std::wstring& text) {
    if (!OpenClipboard(nullptr)) return false;
    EmptyClipboard();
    // The clipboard requires movable memory. The extra character is the terminating null.
    HGLOBAL memory = GlobalAlloc(GMEM_MOVEABLE, (text.size() + 1) * sizeof(wchar_t));
    bool ok = memory != nullptr;
    if (ok) {
        memcpy(GlobalLock(memory), text.c_str(), (text.size() + 1) * sizeof(wchar_t));
        GlobalUnlock(memory);
        ok = SetClipboardData(CF_UNICODETEXT, memory) != nullptr;
        // After a successful SetClipboardData the system owns the memory, so it is freed here just
        // when that call failed.
        if (!ok) GlobalFree(memory);
    }
    CloseClipboard();
    return ok;
}

std::wstring ClipboardText() {
    std::wstring result;
    // A marker instead of an empty text, so that a clipboard that cannot be opened is not mistaken
    // for one without text.
    if (!OpenClipboard(nullptr)) return L"<clipboard not available>";
    if (HANDLE data = GetClipboardData(CF_UNICODETEXT)) {
        // The text is copied while the handle is locked and the clipboard open; the handle belongs
        // to the clipboard and is not freed here.
        result = static_cast<const wchar_t*>(GlobalLock(data));
        GlobalUnlock(data);
    }
    CloseClipboard();
    return result;
}

}  // namespace

TEST(GetIP, GivesOneOfTheHostsAddressesAndShutsWinsockDown) {
    // No socket session is opened for this call: GetIP has to start the library itself.
    const std::wstring ip = TGlobal::GetIP();
    const std::set<std::string> addresses = HostAddresses();
    if (addresses.empty()) {
        EXPECT_EQ(ip, L"") << "the host name does not resolve here";
    } else {
        in_addr parsed{};
        EXPECT_EQ(inet_pton(AF_INET, Text::ToUtf8(ip).c_str(), &parsed), 1) << Text::ToUtf8(ip);
        EXPECT_TRUE(addresses.count(Text::ToUtf8(ip))) << Text::ToUtf8(ip);
    }
    // Balanced start-up and shut-down: the socket library is no longer started.
    EXPECT_EQ(WSACleanup(), SOCKET_ERROR);
    EXPECT_EQ(WSAGetLastError(), WSANOTINITIALISED);
}

TEST(Clipboard, ThePairLeavesTheClipboardAlone) {
    ASSERT_TRUE(PutClipboardText(L"conteúdo anterior"));
    TGlobal::SaveToClipBoard(L"novo texto");
    EXPECT_EQ(ClipboardText(), L"conteúdo anterior");
    // Empty although the clipboard holds text at this moment, so the result is not read from it.
    EXPECT_EQ(TGlobal::ReadFromClipBoard(), L"");
}
