// A label that acts as a link: underlined text, hand cursor, a tool-tip, a click event, reachable with Tab
// and pressed with Enter or Space.
#pragma once
#include <functional>
#include <string>

#include "ui/Container.h"
#include "ui/ToolTip.h"

namespace ui {

struct TLinkLabelArgs {
    TControlArgs Common{};  // the font is drawn underlined whatever it says
    std::wstring Caption{};
    std::wstring Hint{};  // tool-tip text; empty: none
};

class TLinkLabel : public TControl {
public:
    static TLinkLabel* Create(TContainer& parent, const TLinkLabelArgs& args);

    std::function<void(TLinkLabel& Sender)> OnClick;
    // The tool-tip text as the tool-tip window holds it.
    std::wstring Hint() const { return FToolTip.Text(); }
    // Clicks the link as the user would (a left-button press and release on it).
    void Click();

protected:
    TLinkLabel() = default;
    LRESULT WndProc(UINT msg, WPARAM wParam, LPARAM lParam) override;
    std::optional<SIZE> AutoSizeExtent() const override;
    void HandleCreated() override;

private:
    void Paint(HDC dc) override;
    void Fire();

    TToolTip FToolTip;
    bool FPressed = false;
};

}  // namespace ui
