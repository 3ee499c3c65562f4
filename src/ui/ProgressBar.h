// Progress bar (the common control): a position from 0 to a maximum, drawn filled up to it, in the normal
// colour or as stopped by an error (red where the common controls know that state: version 6 on Windows;
// Wine's draws every bar in the normal colour).
#pragma once
#include "ui/Container.h"

namespace ui {

enum class TProgressState { psNormal, psError };

struct TProgressBarArgs {
    TControlArgs Common{};
    int Max = 100;
};

class TProgressBar : public TControl {
public:
    static TProgressBar* Create(TContainer& parent, const TProgressBarArgs& args);

    // As the window holds them (windowless: as last set).
    int Position() const;
    int Max() const;
    // The state last set (a window cannot be asked for it where the common controls do not know it).
    TProgressState State() const { return FState; }
    // The maximum (at least 1) and the position (kept between 0 and the maximum).
    void SetMax(int max);
    void SetPosition(int position);
    void SetState(TProgressState state);

protected:
    TProgressBar() = default;
    void HandleCreated() override;

private:
    int FMax = 100;
    int FPosition = 0;
    TProgressState FState = TProgressState::psNormal;
};

}  // namespace ui
