/*
 * Loads system DLLs and looks up functions at run time, choosing the method by what the running
 * loader offers. The probe for AddDllDirectory decides whether Load can use the search flag or
 * must build the full path itself.
 */
#include "platform/SystemLibrary.h"

#include <string>

namespace SystemLibrary {

namespace {

// LOAD_LIBRARY_SEARCH_* flags exist where kernel32 exports AddDllDirectory (Windows 8, and Windows 7 with
// its loader update); elsewhere LoadLibraryExW refuses them.
bool LoaderKnowsSearchFlags() noexcept {
    // Looked up once, on the first call, and kept for the life of the process.
    static const bool known = LoadedModuleProc(L"kernel32.dll", "AddDllDirectory") != nullptr;
    return known;
}

std::wstring SystemFolder() {
    wchar_t buffer[MAX_PATH];
    UINT length = GetSystemDirectoryW(buffer, MAX_PATH);
    // When the buffer is too small the call returns the size it needs, so a length of MAX_PATH or
    // more means nothing usable was written.
    if (length == 0 || length >= MAX_PATH) return {};
    return std::wstring(buffer, length);
}

}  // namespace

unique_hmodule Load(const wchar_t* name) {
    if (LoaderKnowsSearchFlags()) return unique_hmodule(LoadLibraryExW(name, nullptr, LOAD_LIBRARY_SEARCH_SYSTEM32));
    const std::wstring folder = SystemFolder();
    // Without this check the path would become a backslash and the name, which points at the root
    // of the current drive.
    if (folder.empty()) return unique_hmodule();
    // With the altered search path, the DLL's own dependencies are looked for first in its folder
    // instead of the program's.
    return unique_hmodule(LoadLibraryExW((folder + L"\\" + name).c_str(), nullptr, LOAD_WITH_ALTERED_SEARCH_PATH));
}

void RestrictSearchToSystem32() noexcept {
    using SetDefaultDllDirectoriesFn = BOOL(WINAPI*)(DWORD);
    if (auto setDefault = Function<SetDefaultDllDirectoriesFn>(L"kernel32.dll", "SetDefaultDllDirectories"))
        if (setDefault(LOAD_LIBRARY_SEARCH_SYSTEM32)) return;
    // Reached both when the function is missing and when it fails.
    SetDllDirectoryW(L"");
}

FARPROC LoadedModuleProc(const wchar_t* module, const char* name) noexcept {
    // GetModuleHandleW adds no reference, so the returned address is good only while something
    // else keeps the module loaded.
    HMODULE handle = GetModuleHandleW(module);
    return handle ? GetProcAddress(handle, name) : nullptr;
}

}  // namespace SystemLibrary
