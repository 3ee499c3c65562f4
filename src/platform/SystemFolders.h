// The Windows system folders a program of either bitness loads DLLs from, as this process can reach them.
// On 64-bit Windows a 32-bit process that names System32 is redirected to SysWOW64; it reaches the real
// System32 only as "%windir%\Sysnative".
#pragma once
#include <string>

namespace SystemFolders {

struct TSystemFolder {
    std::wstring Name;  // what the folder is called on the machine ("C:\Windows\System32")
    std::wstring Path;  // how this process reaches it ("C:\Windows\Sysnative" from a 32-bit process on 64-bit Windows)
};

// Whether Windows is 64-bit (the process runs natively as a 64-bit one, or under WOW64).
bool Is64BitWindows();
// The folder 64-bit programs load system DLLs from (System32); empty on 32-bit Windows.
TSystemFolder For64BitPrograms();
// The folder 32-bit programs load system DLLs from: SysWOW64 on 64-bit Windows, System32 on 32-bit Windows.
TSystemFolder For32BitPrograms();

}  // namespace SystemFolders
