/*
 * Removes a symbolic link on the Unix side by running the host's unlink program, after finding
 * Wine by functions that its system DLLs export. Paths cross in both directions: the link goes
 * from Windows to Unix form, the program from Unix to Windows form. Success is judged by the link
 * disappearing, not by the started process.
 */
#include "platform/WineHost.h"

#include <windows.h>

#include "rtl/Text.h"

namespace WineHost {

namespace {
using UnixFileNameFn = char*(CDECL*)(const wchar_t*);
using DosFileNameFn = wchar_t*(CDECL*)(const char*);

// Null when the module is not already loaded or lacks the function, so a null result is how
// callers learn that Wine's extension is absent.
template <typename Fn>
Fn Export(const wchar_t* module, const char* name) {
    HMODULE handle = GetModuleHandleW(module);
    return handle ? reinterpret_cast<Fn>(reinterpret_cast<void*>(GetProcAddress(handle, name))) : nullptr;
}

// The Windows path of a Unix file, or empty.
std::wstring DosFileName(const char* unixPath) {
    const auto toDos = Export<DosFileNameFn>(L"kernel32.dll", "wine_get_dos_file_name");
    wchar_t* dos = toDos ? toDos(unixPath) : nullptr;
    if (!dos) return {};
    std::wstring result = dos;
    HeapFree(GetProcessHeap(), 0, dos);
    return result;
}
}  // namespace

bool Running() { return Export<FARPROC>(L"ntdll.dll", "wine_get_version") != nullptr; }

bool RemoveUnixLink(std::wstring_view path) {
    if (!Running()) return false;
    const auto toUnix = Export<UnixFileNameFn>(L"kernel32.dll", "wine_get_unix_file_name");
    if (!toUnix) return false;
    const std::wstring link(path);
    char* unixLink = toUnix(link.c_str());
    if (!unixLink) return false;
    const std::wstring unixLinkText = Text::FromUtf8(unixLink);
    HeapFree(GetProcessHeap(), 0, unixLink);

    std::wstring program;
    // The first program that exists wins; clearing after a miss leaves program empty when neither
    // does.
    for (const char* candidate : {"/usr/bin/unlink", "/bin/unlink"}) {
        program = DosFileName(candidate);
        if (!program.empty() && GetFileAttributesW(program.c_str()) != INVALID_FILE_ATTRIBUTES) break;
        program.clear();
    }
    if (program.empty()) return false;

    // Wine starts a Unix program itself; its process handle cannot be waited on, so the link is watched instead.
    std::wstring commandLine = L"unlink \"" + unixLinkText + L"\"";
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION process{};
    if (!CreateProcessW(program.c_str(), commandLine.data(), nullptr, nullptr, FALSE, CREATE_NO_WINDOW, nullptr, nullptr,
                        &startup, &process))
        return false;
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
    for (int waited = 0; waited < 5000; waited += 10) {
        // Only a not-found error counts as gone. Another failure, such as denied access, keeps
        // polling, up to 500 rounds of 10 ms.
        if (GetFileAttributesW(link.c_str()) == INVALID_FILE_ATTRIBUTES &&
            (GetLastError() == ERROR_FILE_NOT_FOUND || GetLastError() == ERROR_PATH_NOT_FOUND))
            return true;
        Sleep(10);
    }
    return false;
}

}  // namespace WineHost
