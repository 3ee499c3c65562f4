// Work started now on a thread of the process's thread pool and collected later: the caller goes on with its own
// work (a window opening) meanwhile. The pool keeps its thread, so later work (MessageWait::RunWhilePumping)
// reuses it instead of starting another.
#pragma once
#include <windows.h>

#include <exception>
#include <functional>
#include <memory>

class TBackgroundWork {
public:
    // Starts work on the pool; when the pool does not take it, runs it here and now.
    explicit TBackgroundWork(std::function<void()> work);
    // Waits for the work when it has not been waited for; an error it raised is dropped.
    ~TBackgroundWork();
    TBackgroundWork(const TBackgroundWork&) = delete;
    TBackgroundWork& operator=(const TBackgroundWork&) = delete;

    // Returns when the work has ended, raising again any exception it raised (the first wait only).
    void Wait();

private:
    struct TState;
    std::shared_ptr<TState> FState;
};
