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

    // The pool's callback (the pool calls it with the system's calling convention, which differs from a
    // lambda's on 32-bit Windows); parameter: a state reference of the callback's own, freed here.
    static void CALLBACK RunSubmitted(PTP_CALLBACK_INSTANCE, void* parameter) {
        const std::unique_ptr<std::shared_ptr<TState>> state(static_cast<std::shared_ptr<TState>*>(parameter));
        (*state)->RunWork();
        SetEvent((*state)->Done.get());
    }
};

TBackgroundWork::TBackgroundWork(std::function<void()> work) : FState(std::make_shared<TState>()) {
    FState->Work = std::move(work);
    FState->Done.reset(CreateEventW(nullptr, TRUE, FALSE, nullptr));
    // The callback holds a reference of its own to the state.
    auto held = std::make_unique<std::shared_ptr<TState>>(FState);
    if (FState->Done && TrySubmitThreadpoolCallback(&TState::RunSubmitted, held.get(), nullptr)) {
        (void)held.release();
        return;
    }
    FState->Done.reset();
    FState->RunWork();
}

TBackgroundWork::~TBackgroundWork() {
    if (FState->Done) WaitForSingleObject(FState->Done.get(), INFINITE);
}

void TBackgroundWork::Wait() {
    if (FState->Done) WaitForSingleObject(FState->Done.get(), INFINITE);
    if (FState->Waited) return;
    FState->Waited = true;
    if (FState->Error) std::rethrow_exception(std::exchange(FState->Error, nullptr));
}
