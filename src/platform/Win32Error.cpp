#include "platform/Win32Error.h"

namespace {
std::wstring Describe(DWORD code, const wchar_t* call, std::wstring_view subject) {
    std::wstring msg = SystemErrorMessage(code);
    std::wstring where = call;
    if (!subject.empty()) where += L" (" + std::wstring(subject) + L")";
    return msg + L" [" + where + L", code " + std::to_wstring(code) + L"]";
}
}  // namespace

std::wstring SystemErrorMessage(DWORD code) {
    wchar_t* buffer = nullptr;
    DWORD n = FormatMessageW(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
                             nullptr, code, 0, reinterpret_cast<wchar_t*>(&buffer), 0, nullptr);
    std::wstring text = n && buffer ? std::wstring(buffer, n) : L"System error " + std::to_wstring(code);
    if (buffer) LocalFree(buffer);
    while (!text.empty() && (text.back() == L'\n' || text.back() == L'\r' || text.back() == L' ')) text.pop_back();
    return text;
}

Win32Error::Win32Error(DWORD code, const wchar_t* call, std::wstring_view subject, const char* file, int line)
    : Exception(Describe(code, call, subject)), FCode(code), FCall(call) {
    (void)file;
    (void)line;
}
