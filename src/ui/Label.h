// Static text in the control's font and colour, on its parent's background; sized to its text unless told otherwise.
// A label of fixed size can end a text that does not fit with an ellipsis, and show a tool-tip (such as the whole
// text).
#pragma once
#include <string>

#include "ui/Container.h"
#include "ui/ToolTip.h"

namespace ui {

enum class TAlignment { taLeftJustify, taRightJustify, taCenter };

struct TLabelArgs {
    TControlArgs Common{};
    std::wstring Caption{};
    TAlignment Alignment = TAlignment::taLeftJustify;
    // Width and height follow the text; false: the bounds' size.
    bool AutoSize = true;
    // With a fixed size: a text wider than the label ends in "..." instead of being cut.
    bool EndEllipsis = false;
    std::wstring Hint{};  // tool-tip text; empty: none
};

class TLabel : public TControl {
public:
    static TLabel* Create(TContainer& parent, const TLabelArgs& args);

    // The tool-tip text as the tool-tip window holds it.
    std::wstring Hint() const { return FToolTip.Text(); }
    void SetHint(const std::wstring& hint);

protected:
    TLabel() = default;
    HBRUSH ParentCtlColor(HDC dc) override;
    std::optional<SIZE> AutoSizeExtent() const override;
    void HandleCreated() override;

private:
    bool FAutoSize = true;
    TToolTip FToolTip;
};

}  // namespace ui
