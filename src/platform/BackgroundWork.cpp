#include "platform/BackgroundWork.h"

#include <utility>

#include "platform/UniqueHandle.h"

struct TBackgroundWork::TState {
    std::function<void()> Work;
    std::exception_ptr Error;
    unique_handle Done;  // set when the work has ended; none when it ran on the caller's thread
    bool Waited = false;

    void RunWork() noexcept {
        try {
            Work();
        } catch (...) {
            Error = std::current_exception();
        }
        Work = nullptr;  // what the work held goes on the thread that ran it
    }

    // The pool's callback (a function with the system's calling convention: on 32-bit Windows a lambda's is
    // another). The event is set once the callback has returned, so the state is not touched after the owner,
    // which waits for it, may have let it go.
    static void CALLBACK RunSubmitted(PTP_CALLBACK_INSTANCE instance, void* parameter) {
        TState& state = *static_cast<TState*>(parameter);
        state.RunWork();
        SetEventWhenCallbackReturns(instance, state.Done.get());
    }
};

TBackgroundWork::TBackgroundWork(std::function<void()> work) : FState(std::make_unique<TState>()) {
    FState->Work = std::move(work);
    FState->Done.reset(CreateEventW(nullptr, TRUE, FALSE, nullptr));
    if (FState->Done && TrySubmitThreadpoolCallback(&TState::RunSubmitted, FState.get(), nullptr)) return;
    FState->Done.reset();
    FState->RunWork();
}

TBackgroundWork::~TBackgroundWork() {
    if (FState->Done) WaitForSingleObject(FState->Done.get(), INFINITE);
}

HANDLE TBackgroundWork::Ended() const { return FState->Done.get(); }

void TBackgroundWork::Wait() {
    if (FState->Done) WaitForSingleObject(FState->Done.get(), INFINITE);
    if (FState->Waited) return;
    FState->Waited = true;
    if (FState->Error) std::rethrow_exception(std::exchange(FState->Error, nullptr));
}
