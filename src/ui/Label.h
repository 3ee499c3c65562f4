// Static text in the control's font and colour, on its parent's background; sized to its text unless told otherwise.
#pragma once
#include <string>

#include "ui/Container.h"

namespace ui {

enum class TAlignment { taLeftJustify, taRightJustify, taCenter };

struct TLabelArgs {
    TControlArgs Common{};
    std::wstring Caption{};
    TAlignment Alignment = TAlignment::taLeftJustify;
    // Width and height follow the text; false: the bounds' size.
    bool AutoSize = true;
};

class TLabel : public TControl {
public:
    static TLabel* Create(TContainer& parent, const TLabelArgs& args);

protected:
    TLabel() = default;
    HBRUSH ParentCtlColor(HDC dc) override;
    std::optional<SIZE> AutoSizeExtent() override;

private:
    bool FAutoSize = true;
};

}  // namespace ui
