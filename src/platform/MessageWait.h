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

// Runs work and returns when it has ended, raising again any exception it raised. With a pump installed, the work
// runs on a thread of the process's thread pool while this thread waits with its pump, so a window stays answering
// through a long step (reading and parsing a large file, copying a snapshot); the work must then leave every window
// alone. The pool keeps its thread between steps, so a run's steps do not each start (and pay for) a new thread.
// Without a pump, or when the pool does not take the work, it runs on the calling thread.
void RunWhilePumping(const std::function<void()>& work);

}  // namespace MessageWait
