#include "platform/MessageWait.h"

#include <exception>

#include "platform/UniqueHandle.h"

namespace MessageWait {

namespace {
thread_local TPump* tCurrent = nullptr;
}

TPumpScope::TPumpScope(TPump pump) : FPump(std::move(pump)), FPrevious(tCurrent) { tCurrent = &FPump; }

TPumpScope::~TPumpScope() { tCurrent = FPrevious; }

bool PumpInstalled() { return tCurrent != nullptr && *tCurrent; }

bool WaitFor(HANDLE handle, DWORD timeoutMs) {
    if (!PumpInstalled()) return WaitForSingleObject(handle, timeoutMs) == WAIT_OBJECT_0;
    const DWORD woke = MsgWaitForMultipleObjectsEx(1, &handle, timeoutMs, QS_ALLINPUT, MWMO_INPUTAVAILABLE);
    if (woke == WAIT_OBJECT_0) return true;
    if (woke == WAIT_OBJECT_0 + 1) (*tCurrent)();
    return WaitForSingleObject(handle, 0) == WAIT_OBJECT_0;
}

void LetMessagesRun() {
    if (PumpInstalled()) (*tCurrent)();
}

namespace {
struct TWorkOnThread {
    const std::function<void()>& Work;
    std::exception_ptr Error;
    HANDLE Done;
};

VOID CALLBACK RunWork(PTP_CALLBACK_INSTANCE instance, void* parameter) {
    auto& job = *static_cast<TWorkOnThread*>(parameter);
    try {
        job.Work();
    } catch (...) {
        job.Error = std::current_exception();
    }
    SetEventWhenCallbackReturns(instance, job.Done);
}
}  // namespace

void RunWhilePumping(const std::function<void()>& work) {
    if (!PumpInstalled()) {
        work();
        return;
    }
    unique_handle done(CreateEventW(nullptr, TRUE, FALSE, nullptr));
    TWorkOnThread job{work, nullptr, done.get()};
    if (!done || !TrySubmitThreadpoolCallback(RunWork, &job, nullptr)) {
        work();
        return;
    }
    try {
        while (!WaitFor(done.get(), INFINITE)) {
        }
    } catch (...) {
        WaitForSingleObject(done.get(), INFINITE);  // the work refers to this frame
        throw;
    }
    if (job.Error) std::rethrow_exception(job.Error);
}

}  // namespace MessageWait
