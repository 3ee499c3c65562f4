// The progress a window shows on its taskbar button (ITaskbarList3, Windows 7 and later). Where the shell
// offers no taskbar list, or refuses a call (no shell running, a shell that leaves the progress calls
// unimplemented), nothing is shown from then on and nothing fails.
#pragma once
#include <windows.h>

#include <memory>

namespace ui {

enum class TTaskbarState {
    tsNone,    // a plain button
    tsNormal,  // filled to the value (green)
    tsError,   // filled to the value and marked as stopped by an error (red)
};

class TTaskbarProgress {
public:
    // For the window's own taskbar button; the window must outlive this object. Makes a COM apartment for
    // the thread unless it has one (the apartment's hidden window included).
    explicit TTaskbarProgress(HWND window);
    // Takes the progress off the button.
    ~TTaskbarProgress();
    TTaskbarProgress(const TTaskbarProgress&) = delete;
    TTaskbarProgress& operator=(const TTaskbarProgress&) = delete;

    // Whether the shell's taskbar list was found and took every call so far.
    bool Available() const;
    // The button in the state, filled to done / total (the value is ignored for tsNone).
    void Show(TTaskbarState state, unsigned long long done, unsigned long long total);
    // The state last asked for; the button shows it only where Available().
    TTaskbarState Requested() const;

private:
    struct TState;
    std::unique_ptr<TState> F;
};

}  // namespace ui
