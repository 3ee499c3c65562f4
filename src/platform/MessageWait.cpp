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
};

DWORD WINAPI RunWork(void* parameter) {
    auto& job = *static_cast<TWorkOnThread*>(parameter);
    try {
        job.Work();
    } catch (...) {
        job.Error = std::current_exception();
    }
    return 0;
}
}  // namespace

void RunWhilePumping(const std::function<void()>& work) {
    if (!PumpInstalled()) {
        work();
        return;
    }
    TWorkOnThread job{work, nullptr};
    unique_handle thread(CreateThread(nullptr, 0, RunWork, &job, 0, nullptr));
    if (!thread) {
        work();
        return;
    }
    try {
        while (!WaitFor(thread.get(), INFINITE)) {
        }
    } catch (...) {
        WaitForSingleObject(thread.get(), INFINITE);  // the work refers to this frame
        throw;
    }
    if (job.Error) std::rethrow_exception(job.Error);
}

}  // namespace MessageWait
