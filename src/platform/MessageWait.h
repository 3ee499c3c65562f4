// Waits of a user-interface thread that let its window messages run. A thread that installs a message pump
// (TPumpScope) has it run whenever messages arrive while it waits for a child process or its output, and between
// the steps of long work; a thread without one waits plainly. The pump is the caller's: the control layer's pump
// knows its forms' keyboard handling, this layer only knows when to call it.
#pragma once
#include <windows.h>

#include <functional>

namespace MessageWait {

using TPump = std::function<void()>;

// Installs pump for the calling thread for the scope's life (the previous one comes back afterwards).
class TPumpScope {
public:
    explicit TPumpScope(TPump pump);
    ~TPumpScope();
    TPumpScope(const TPumpScope&) = delete;
    TPumpScope& operator=(const TPumpScope&) = delete;

private:
    TPump FPump;
    TPump* FPrevious;
};

// Whether the calling thread has a pump installed.
bool PumpInstalled();

// Waits up to timeoutMs for handle to be signalled; true when it is. With a pump installed, the wait also ends
// when window messages arrive, and the pump runs before this returns.
bool WaitFor(HANDLE handle, DWORD timeoutMs);

// Runs the calling thread's pump once, when it has one.
void LetMessagesRun();

}  // namespace MessageWait
