// The running processes as a Toolhelp snapshot (CreateToolhelp32Snapshot with TH32CS_SNAPPROCESS).
#pragma once
#include <windows.h>

#include <functional>
#include <string>

namespace ProcessSnapshot {

struct ProcessEntry {
    DWORD ProcessId = 0;
    DWORD ParentProcessId = 0;
    std::wstring ExeFile;  // the executable's name as the snapshot reports it
};

// Calls visit for each process, first to last, until it returns true. Returns false when the
// snapshot cannot be taken, otherwise whether a visit returned true. The snapshot is closed on
// every return.
bool FindProcess(const std::function<bool(const ProcessEntry&)>& visit);

}  // namespace ProcessSnapshot
