// A failed Win32 call as an exception: the error code, the call that failed and where it was made.
#pragma once
#include <windows.h>

#include <string>

#include "rtl/Exception.h"

class Win32Error : public Exception {
public:
    Win32Error(DWORD code, const wchar_t* call, std::wstring_view subject, const char* file, int line);
    DWORD Code() const noexcept { return FCode; }
    const std::wstring& Call() const noexcept { return FCall; }

private:
    DWORD FCode;
    std::wstring FCall;
};

// The system's text for an error code, without the trailing line break.
std::wstring SystemErrorMessage(DWORD code);

// Raise a Win32Error for the given code; subject names the file, key or object concerned (may be empty).
#define THROW_WIN32(code, call, subject) throw Win32Error((code), L##call, (subject), __FILE__, __LINE__)
// Raise a Win32Error for GetLastError() when cond holds.
#define THROW_LAST_ERROR_IF(cond, call, subject)                                      \
    do {                                                                              \
        if (cond) throw Win32Error(::GetLastError(), L##call, (subject), __FILE__, __LINE__); \
    } while (0)
