#include "platform/ProcessEnvironment.h"

#include <windows.h>

#include <mutex>

#include "platform/UniqueHandle.h"
#include "platform/Win32Error.h"

namespace ProcessEnvironment {

std::wstring ExpandVariables(std::wstring_view text) {
    std::wstring source(text);
    std::wstring buffer(source.size() + 64, L'\0');
    for (;;) {
        // The result is the size needed, NUL included, even when the buffer is too small; the loop
        // then retries with that size.
        DWORD n = ExpandEnvironmentStringsW(source.c_str(), buffer.data(), static_cast<DWORD>(buffer.size()));
        THROW_LAST_ERROR_IF(n == 0, "ExpandEnvironmentStringsW", source);
        if (n <= buffer.size()) {
            buffer.resize(n - 1);  // n counts the terminating NUL
            return buffer;
        }
        buffer.resize(n);
    }
}

std::vector<std::wstring> Entries() {
    unique_environment_block block(GetEnvironmentStringsW());
    THROW_LAST_ERROR_IF(!block, "GetEnvironmentStringsW", L"");
    std::vector<std::wstring> entries;
    // The block is a run of NUL-terminated strings closed by an empty one: A=1, NUL, B=2, NUL, NUL
    // gives two entries.
    for (const wchar_t* p = block.get(); *p; p += wcslen(p) + 1) entries.emplace_back(p);
    return entries;
}

std::vector<std::wstring> ExpandedEntries() {
    // The expansion depends only on the block itself, which changes only when this process sets a variable: the
    // expanded entries of the last block read are kept and given again while the block reads the same.
    static std::mutex guard;
    static std::vector<std::wstring> lastEntries;
    static std::vector<std::wstring> lastExpanded;
    std::vector<std::wstring> entries = Entries();
    {
        std::lock_guard<std::mutex> lock(guard);
        if (!lastEntries.empty() && entries == lastEntries) return lastExpanded;
    }
    std::vector<std::wstring> expanded = entries;
    for (std::wstring& entry : expanded) entry = ExpandVariables(entry);
    std::lock_guard<std::mutex> lock(guard);
    lastEntries = std::move(entries);
    lastExpanded = expanded;
    return expanded;
}

}  // namespace ProcessEnvironment
