/*
 * Turns WinHTTP error codes into messages and exceptions. EWinHttpError first maps the code to
 * WinHTTP's own numbering, then gets its text from winhttp.dll, from the built-in table or from
 * the system, and passes the finished message to Win32Error. The winsock2.h header must stay ahead
 * of windows.h, which can otherwise bring in the older winsock.h with clashing declarations; it
 * also supplies WSAETIMEDOUT.
 */
#include <winsock2.h>

#include "platform/WinHttp.h"

#include "platform/Win32Error.h"

namespace {
// Texts of the codes a client meets most, for systems whose winhttp.dll carries no message table.
const wchar_t* KnownText(DWORD code) {
    switch (code) {
    case ERROR_WINHTTP_TIMEOUT: return L"The operation timed out";
    case ERROR_WINHTTP_INTERNAL_ERROR: return L"An internal error occurred in the Microsoft Windows HTTP Services";
    case ERROR_WINHTTP_INVALID_URL: return L"The URL is invalid";
    case ERROR_WINHTTP_UNRECOGNIZED_SCHEME: return L"The URL does not use a recognized protocol";
    case ERROR_WINHTTP_NAME_NOT_RESOLVED: return L"The server name or address could not be resolved";
    case ERROR_WINHTTP_OPERATION_CANCELLED: return L"The operation was canceled";
    case ERROR_WINHTTP_CANNOT_CONNECT: return L"A connection with the server could not be established";
    case ERROR_WINHTTP_CONNECTION_ERROR: return L"The connection with the server was terminated abnormally";
    case ERROR_WINHTTP_INVALID_SERVER_RESPONSE: return L"The server returned an invalid or unrecognized response";
    case ERROR_WINHTTP_REDIRECT_FAILED: return L"The redirection failed";
    case ERROR_WINHTTP_SECURE_FAILURE: return L"A security error occurred";
    case ERROR_WINHTTP_SECURE_INVALID_CA:
        return L"A certificate chain was processed, but terminated in a root certificate which is not trusted by the trust provider";
    case ERROR_WINHTTP_SECURE_CERT_CN_INVALID: return L"The certificate's CN name does not match the passed value";
    case ERROR_WINHTTP_SECURE_CERT_DATE_INVALID: return L"The certificate date is invalid";
    // Null tells WinHttpErrorMessage to fall back to the bare number.
    default: return nullptr;
    }
}
}  // namespace

std::wstring WinHttpErrorMessage(DWORD code) {
    // Only codes in WinHTTP's own range are looked up in winhttp.dll; the rest, such as
    // ERROR_ACCESS_DENIED, have their text in the system's table.
    if (code >= WINHTTP_ERROR_BASE && code <= WINHTTP_ERROR_LAST) {
        unique_hlocal_ptr<wchar_t> buffer;
        // GetModuleHandleW only finds a winhttp.dll that is already loaded, and takes no reference
        // that would have to be given back.
        DWORD n = FormatMessageW(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_HMODULE | FORMAT_MESSAGE_IGNORE_INSERTS,
                                 GetModuleHandleW(L"winhttp.dll"), code, 0, reinterpret_cast<wchar_t*>(buffer.put()), 0, nullptr);
        std::wstring text = n && buffer ? std::wstring(buffer.get(), n) : L"";
        // The final full stop goes too, unlike in SystemErrorMessage, so these texts end the same
        // way as those in KnownText.
        while (!text.empty() && (text.back() == L'\n' || text.back() == L'\r' || text.back() == L' ' || text.back() == L'.'))
            text.pop_back();
        // Text from the DLL wins over the table, so the table's English wording appears only when
        // the DLL yields nothing.
        if (!text.empty()) return text;
        if (const wchar_t* known = KnownText(code)) return known;
        return L"WinHTTP error " + std::to_wstring(code);
    }
    return SystemErrorMessage(code);
}

namespace {
// Wine's WinHTTP reports a time-out as the socket's WSAETIMEDOUT; WinHTTP's documented code is 12002.
DWORD Normalized(DWORD code) { return code == WSAETIMEDOUT ? ERROR_WINHTTP_TIMEOUT : code; }
}  // namespace

// The code is normalized in all three places so that Code(), the text and the number in brackets
// agree: 10060 comes out as 12002 throughout. The message is worded here because the base class
// would take it from the system's table.
EWinHttpError::EWinHttpError(SourcePlace place, DWORD code, const wchar_t* call)
    : Win32Error(place, Normalized(code), call,
                 OwnMessage{WinHttpErrorMessage(Normalized(code)) + L" [" + call + L", code " + std::to_wstring(Normalized(code)) + L"]"}) {}
