// Work started now on a thread of the process's thread pool and collected later: the caller goes on with its own
// work (a window opening, a window's messages) meanwhile. The pool keeps its thread, so later work reuses it
// instead of starting another.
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

    // Set once the work has ended; nullptr when it ran on the caller's thread (it has ended then too). For a
    // caller that waits in its own way (with its window messages) before calling Wait.
    HANDLE Ended() const;
    // Returns when the work has ended, raising again any exception it raised (the first wait only).
    void Wait();

private:
    struct TState;
    std::unique_ptr<TState> FState;
};
