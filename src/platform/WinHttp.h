// Thin RAII layer over WinHTTP: one owner for session, connection and request handles, and the error
// type that carries WinHTTP's own message for a failed call.
#pragma once
#include <windows.h>
#include <winhttp.h>

#include <string>

#include "platform/UniqueHandle.h"
#include "platform/Win32Error.h"

struct HinternetTraits {
    using type = HINTERNET;
    static type invalid() noexcept { return nullptr; }
    static void close(type h) noexcept { ::WinHttpCloseHandle(h); }
};
using unique_hinternet = unique_any<HinternetTraits>;  // session, connection and request handles

// A failed WinHTTP call: WinHTTP's text for the error, with the call and the code.
class EWinHttpError : public Win32Error {
public:
    EWinHttpError(SourcePlace place, DWORD code, const wchar_t* call);
};

// WinHTTP's text for an error code (12xxx codes live in winhttp.dll), without a trailing line break.
std::wstring WinHttpErrorMessage(DWORD code);

// Raise an EWinHttpError for GetLastError() when cond holds.
#define THROW_WINHTTP_IF(cond, call)                                            \
    do {                                                                        \
        if (cond) THROW_WIN32_ERROR(EWinHttpError, ::GetLastError(), L##call); \
    } while (0)
