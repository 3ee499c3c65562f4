/*
 * Walks a Toolhelp snapshot of the running processes, copying each record into a ProcessEntry for
 * the visitor, whose first true ends the walk.
 */
#include "platform/ProcessSnapshot.h"

#include <tlhelp32.h>

#include "platform/UniqueHandle.h"

namespace ProcessSnapshot {

bool FindProcess(const std::function<bool(const ProcessEntry&)>& visit) {
    unique_hfile snapshot(CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0));
    if (!snapshot) return false;
    PROCESSENTRY32W raw{};
    // Process32FirstW fails unless dwSize holds the structure's size beforehand.
    raw.dwSize = sizeof raw;
    for (BOOL ok = Process32FirstW(snapshot.get(), &raw); ok; ok = Process32NextW(snapshot.get(), &raw)) {
        ProcessEntry entry;
        entry.ProcessId = raw.th32ProcessID;
        entry.ParentProcessId = raw.th32ParentProcessID;
        entry.ExeFile = raw.szExeFile;
        if (visit(entry)) return true;
    }
    return false;
}

}  // namespace ProcessSnapshot
