// A failed Win32 call as an exception: the error code, the call that failed, the object it concerned
// and the place in the source that raised it. Every error of a Win32-style API (registry, WinHTTP,
// sockets, HRESULT and NTSTATUS results) is this type or derives from it, and is raised through
// THROW_WIN32_ERROR, which records the place.
#pragma once
#include <windows.h>

#include <string>
#include <string_view>

#include "rtl/Exception.h"

class Win32Error : public Exception {
public:
    // The message is the system's text for the code, followed by the call, the subject (when not empty)
    // and the code in brackets.
    Win32Error(SourcePlace place, DWORD code, const wchar_t* call, std::wstring_view subject);

    DWORD Code() const noexcept { return FCode; }
    const std::wstring& Call() const noexcept { return FCall; }
    // Source file and line of the throw.
    const char* File() const noexcept { return Place().File; }
    int Line() const noexcept { return Place().Line; }

protected:
    // For derived types that word their own message (WinHTTP's texts, registry key names).
    struct OwnMessage {
        std::wstring Text;
    };
    Win32Error(SourcePlace place, DWORD code, const wchar_t* call, OwnMessage message);

private:
    DWORD FCode;
    std::wstring FCall;
};

// The system's text for an error code, without the trailing line break.
std::wstring SystemErrorMessage(DWORD code);

// Raises an error of Type (Win32Error or a type derived from it) with the place of the throw; the
// remaining arguments go to Type's constructor after the place.
#define THROW_WIN32_ERROR(Type, ...) throw Type(SourcePlace{__FILE__, __LINE__}, __VA_ARGS__)
// Raises a Win32Error for the given code; subject names the file, key or object concerned (may be empty).
#define THROW_WIN32(code, call, subject) THROW_WIN32_ERROR(Win32Error, static_cast<DWORD>(code), L##call, (subject))
// Raises a Win32Error for GetLastError() when cond holds.
#define THROW_LAST_ERROR_IF(cond, call, subject)                            \
    do {                                                                    \
        if (cond) THROW_WIN32(::GetLastError(), call, subject);             \
    } while (0)
