#include "platform/ProcessEnvironment.h"

#include <windows.h>

#include <memory>

#include "platform/Win32Error.h"

namespace ProcessEnvironment {

namespace {
struct EnvironmentBlockDeleter {
    void operator()(wchar_t* block) const noexcept { FreeEnvironmentStringsW(block); }
};
}  // namespace

std::wstring ExpandVariables(std::wstring_view text) {
    std::wstring source(text);
    std::wstring buffer(source.size() + 64, L'\0');
    for (;;) {
        DWORD n = ExpandEnvironmentStringsW(source.c_str(), buffer.data(), static_cast<DWORD>(buffer.size()));
        THROW_LAST_ERROR_IF(n == 0, "ExpandEnvironmentStringsW", source);
        if (n <= buffer.size()) {
            buffer.resize(n - 1);  // n counts the terminating NUL
            return buffer;
        }
        buffer.resize(n);
    }
}

std::vector<std::wstring> ExpandedEntries() {
    std::unique_ptr<wchar_t, EnvironmentBlockDeleter> block(GetEnvironmentStringsW());
    THROW_LAST_ERROR_IF(!block, "GetEnvironmentStringsW", L"");
    std::vector<std::wstring> entries;
    for (const wchar_t* p = block.get(); *p; p += wcslen(p) + 1) entries.push_back(ExpandVariables(p));
    return entries;
}

}  // namespace ProcessEnvironment
