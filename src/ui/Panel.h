// A plain container with its own background colour, optionally framed by a sunken bevel.
#pragma once
#include "ui/Container.h"

namespace ui {

enum class TBevel { bvNone, bvLowered };

struct TPanelArgs {
    TControlArgs Common{};
    TColor Color = clBtnFace;
    bool ParentColor = false;  // take the parent's colour instead of Color
    TBevel Bevel = TBevel::bvNone;
};

class TPanel : public TContainer {
public:
    static TPanel* Create(TContainer& parent, const TPanelArgs& args);
    RECT ContentRect() const override;

protected:
    TPanel() = default;
    void PaintContent(HDC dc, const RECT& client) override;

private:
    TBevel FBevel = TBevel::bvNone;
};

}  // namespace ui
