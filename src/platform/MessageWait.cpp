/*
 * Keeps the current pump in a thread-local pointer, so scopes on different threads do not affect
 * each other. Scopes must end in reverse order of creation, since each restores the pointer it
 * found.
 */
#include "platform/MessageWait.h"

#include "platform/BackgroundWork.h"

namespace MessageWait {

namespace {
thread_local TPump* tCurrent = nullptr;
}

TPumpScope::TPumpScope(TPump pump) : FPump(std::move(pump)), FPrevious(tCurrent) { tCurrent = &FPump; }

TPumpScope::~TPumpScope() { tCurrent = FPrevious; }

bool PumpInstalled() { return tCurrent != nullptr && *tCurrent; }

bool WaitFor(HANDLE handle, DWORD timeoutMs) {
    if (!PumpInstalled()) return WaitForSingleObject(handle, timeoutMs) == WAIT_OBJECT_0;
    // MWMO_INPUTAVAILABLE also wakes for messages already seen but still queued, which would
    // otherwise go unnoticed until new input came.
    const DWORD woke = MsgWaitForMultipleObjectsEx(1, &handle, timeoutMs, QS_ALLINPUT, MWMO_INPUTAVAILABLE);
    if (woke == WAIT_OBJECT_0) return true;
    if (woke == WAIT_OBJECT_0 + 1) (*tCurrent)();
    // The pump may have run for a while, so the handle is looked at again without waiting.
    return WaitForSingleObject(handle, 0) == WAIT_OBJECT_0;
}

void LetMessagesRun() {
    if (PumpInstalled()) (*tCurrent)();
}

void RunWhilePumping(const std::function<void()>& work) {
    if (!PumpInstalled()) {
        work();
        return;
    }
    TBackgroundWork job(work);  // waits for the work if the pump raises before it has ended
    if (HANDLE ended = job.Ended())
        while (!WaitFor(ended, INFINITE)) {
        }
    job.Wait();
}

}  // namespace MessageWait
