#include "platform/SystemFolders.h"

#include <windows.h>

#include "rtl/Text.h"

namespace SystemFolders {

namespace {

std::wstring WindowsFolder() {
    wchar_t buffer[MAX_PATH + 1] = {};
    const UINT n = GetSystemWindowsDirectoryW(buffer, MAX_PATH);
    return n > 0 && n <= MAX_PATH ? Text::ExcludeTrailingPathDelimiter(buffer) : std::wstring();
}

std::wstring SystemFolder() {
    wchar_t buffer[MAX_PATH + 1] = {};
    const UINT n = GetSystemDirectoryW(buffer, MAX_PATH);
    return n > 0 && n <= MAX_PATH ? Text::ExcludeTrailingPathDelimiter(buffer) : std::wstring();
}

std::wstring Wow64Folder() {
    wchar_t buffer[MAX_PATH + 1] = {};
    const UINT n = GetSystemWow64DirectoryW(buffer, MAX_PATH);  // fails on 32-bit Windows
    return n > 0 && n <= MAX_PATH ? Text::ExcludeTrailingPathDelimiter(buffer) : std::wstring();
}

bool RunsUnderWow64() {
    BOOL wow64 = FALSE;
    return IsWow64Process(GetCurrentProcess(), &wow64) && wow64;
}

}  // namespace

bool Is64BitWindows() { return sizeof(void*) == 8 || RunsUnderWow64(); }

TSystemFolder For64BitPrograms() {
    if (!Is64BitWindows()) return {};
    const std::wstring system = SystemFolder();
    if (sizeof(void*) == 8) return {system, system};
    return {system, WindowsFolder() + L"\\Sysnative"};
}

TSystemFolder For32BitPrograms() {
    if (!Is64BitWindows()) {
        const std::wstring system = SystemFolder();
        return {system, system};
    }
    const std::wstring wow64 = Wow64Folder();
    return {wow64, wow64};
}

}  // namespace SystemFolders
