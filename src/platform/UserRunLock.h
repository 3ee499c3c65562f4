// A lock that one process of a user holds at a time, across every session of that user: a named mutex in the
// global namespace whose name carries the user's SID, made with a DACL for that user and SYSTEM only. It is
// released when its owner ends, however it ends (the system then abandons the mutex, which the next taker gets).
// A process of the same user that runs elevated holds an object of a higher integrity level, which a process
// that is not cannot open: that, too, counts as held.
#pragma once
#include <optional>
#include <string>
#include <string_view>

#include "platform/UniqueHandle.h"

class TUserRunLock {
public:
    // Takes the lock named Name (letters, digits and dots) for the process's user; nothing when another process
    // holds it. Throws Win32Error when the mutex cannot be made for another reason.
    static std::optional<TUserRunLock> TryTake(std::wstring_view Name);

    TUserRunLock(TUserRunLock&&) noexcept = default;
    TUserRunLock& operator=(TUserRunLock&&) noexcept = default;
    ~TUserRunLock();

    // The full name of the mutex, "Global\<Name>.<SID>".
    static std::wstring MutexName(std::wstring_view Name);

private:
    explicit TUserRunLock(unique_handle Mutex) : FMutex(std::move(Mutex)) {}
    unique_handle FMutex;
};
