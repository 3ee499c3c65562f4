// A picture drawn by the program (logo, tick, cross), scaled proportionally into the control.
#pragma once
#include "ui/Container.h"
#include "ui/Pictures.h"

namespace ui {

struct TImageArgs {
    TControlArgs Common{};
    TPictureKind Picture = TPictureKind::pkLogo;
};

class TImage : public TControl {
public:
    static TImage* Create(TContainer& parent, const TImageArgs& args);
    TPictureKind Picture() const { return FPicture; }

protected:
    TImage() = default;
    LRESULT WndProc(UINT msg, WPARAM wParam, LPARAM lParam) override;

private:
    void Paint(HDC dc) override;
    TPictureKind FPicture = TPictureKind::pkLogo;
};

}  // namespace ui
