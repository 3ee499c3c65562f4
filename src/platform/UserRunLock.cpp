/*
 * Takes a per-user lock by creating or opening a named mutex and then trying to own it without
 * waiting. The user's SID, read from the process token, goes both into the mutex name and into the
 * access list put on it. A successful wait moves the handle into the returned object, whose
 * destructor gives the ownership back before the handle closes.
 */
#include "platform/UserRunLock.h"

#include <windows.h>
#include <sddl.h>

#include <vector>

#include "platform/Win32Error.h"

namespace {

struct TLocalMemory {
    HLOCAL Memory = nullptr;
    ~TLocalMemory() {
        if (Memory) LocalFree(Memory);
    }
};

std::wstring CurrentUserSid() {
    HANDLE raw = nullptr;
    THROW_LAST_ERROR_IF(!OpenProcessToken(GetCurrentProcess(), TOKEN_QUERY, &raw), "OpenProcessToken", L"");
    const unique_handle token(raw);
    DWORD size = 0;
    // This call is expected to fail; it only reports the size, as the SID in the result varies in
    // length.
    GetTokenInformation(token.get(), TokenUser, nullptr, 0, &size);
    std::vector<unsigned char> buffer(size ? size : sizeof(TOKEN_USER));
    THROW_LAST_ERROR_IF(!GetTokenInformation(token.get(), TokenUser, buffer.data(), static_cast<DWORD>(buffer.size()), &size),
                        "GetTokenInformation", L"");
    wchar_t* text = nullptr;
    THROW_LAST_ERROR_IF(!ConvertSidToStringSidW(reinterpret_cast<TOKEN_USER*>(buffer.data())->User.Sid, &text),
                        "ConvertSidToStringSidW", L"");
    TLocalMemory owned{text};
    return text;
}

}  // namespace

std::wstring TUserRunLock::MutexName(std::wstring_view Name) {
    // TryTake composes the same name itself, since it also needs the SID for the access list; the
    // two must stay alike.
    return L"Global\\" + std::wstring(Name) + L"." + CurrentUserSid();
}

std::optional<TUserRunLock> TUserRunLock::TryTake(std::wstring_view Name) {
    const std::wstring sid = CurrentUserSid();
    const std::wstring name = L"Global\\" + std::wstring(Name) + L"." + sid;
    // Only the user (and the system) may open it, so no other user can hold it or take it away.
    const std::wstring sddl = L"D:P(A;;GA;;;" + sid + L")(A;;GA;;;SY)";
    PSECURITY_DESCRIPTOR descriptor = nullptr;
    THROW_LAST_ERROR_IF(!ConvertStringSecurityDescriptorToSecurityDescriptorW(sddl.c_str(), SDDL_REVISION_1, &descriptor, nullptr),
                        "ConvertStringSecurityDescriptorToSecurityDescriptorW", name);
    TLocalMemory owned{descriptor};
    SECURITY_ATTRIBUTES attributes{sizeof attributes, descriptor, FALSE};
    // An existing mutex of that name is opened instead. Initial ownership is not asked for, so the
    // wait below alone decides who holds it.
    unique_handle mutex(CreateMutexW(&attributes, FALSE, name.c_str()));
    if (!mutex) {
        const DWORD error = GetLastError();
        // Made by an elevated process of the user (a higher integrity level), or by someone else: held.
        if (error == ERROR_ACCESS_DENIED) return std::nullopt;
        THROW_WIN32(error, "CreateMutexW", name);
    }
    switch (WaitForSingleObject(mutex.get(), 0)) {
        case WAIT_OBJECT_0:
        case WAIT_ABANDONED:  // its last owner ended without releasing it
            return TUserRunLock(std::move(mutex));
        case WAIT_TIMEOUT: return std::nullopt;
        default: THROW_LAST_ERROR_IF(true, "WaitForSingleObject", name);
    }
    return std::nullopt;
}

TUserRunLock::~TUserRunLock() {
    // A moved-from lock has an empty handle and releases nothing.
    if (FMutex) ReleaseMutex(FMutex.get());
}
