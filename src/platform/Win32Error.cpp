/*
 * Builds the text of a Win32 failure and the exception that carries it. The public constructor
 * words the message through Describe and delegates to the protected one, which stores code, call
 * and place.
 */
#include "platform/Win32Error.h"

#include "platform/UniqueHandle.h"

namespace {
// Code 5 from CreateFileW on a.txt ends in "[CreateFileW (a.txt), code 5]"; an empty subject drops
// the parentheses.
std::wstring Describe(DWORD code, const wchar_t* call, std::wstring_view subject) {
    std::wstring msg = SystemErrorMessage(code);
    std::wstring where = call;
    if (!subject.empty()) where += L" (" + std::wstring(subject) + L")";
    return msg + L" [" + where + L", code " + std::to_wstring(code) + L"]";
}
}  // namespace

std::wstring SystemErrorMessage(DWORD code) {
    unique_hlocal_ptr<wchar_t> buffer;
    // With ALLOCATE_BUFFER the function stores a pointer at the address passed, hence the cast;
    // the owner frees that memory.
    DWORD n = FormatMessageW(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
                             nullptr, code, 0, reinterpret_cast<wchar_t*>(buffer.put()), 0, nullptr);
    std::wstring text = n && buffer ? std::wstring(buffer.get(), n) : L"System error " + std::to_wstring(code);
    while (!text.empty() && (text.back() == L'\n' || text.back() == L'\r' || text.back() == L' ')) text.pop_back();
    return text;
}

Win32Error::Win32Error(SourcePlace place, DWORD code, const wchar_t* call, std::wstring_view subject)
    : Win32Error(place, code, call, OwnMessage{Describe(code, call, subject)}) {}

Win32Error::Win32Error(SourcePlace place, DWORD code, const wchar_t* call, OwnMessage message)
    : Exception(std::move(message.Text)), FCode(code), FCall(call) {
    SetPlace(place);
}
