// Push button.
#pragma once
#include <functional>
#include <string>

#include "ui/Container.h"

namespace ui {

struct TButtonArgs {
    TControlArgs Common{};
    std::wstring Caption{};  // "&" marks the keyboard accelerator
    bool Cancel = false;   // pressed by the Escape key
};

class TButton : public TControl {
public:
    static TButton* Create(TContainer& parent, const TButtonArgs& args);

    std::function<void(TButton& Sender)> OnClick;
    bool IsCancel() const { return FCancel; }
    // Presses the button as the user would (BM_CLICK). A hidden or disabled button is not pressed; returns
    // whether it was.
    bool Click();

protected:
    TButton() = default;
    bool ParentCommand(WORD code) override;

private:
    bool FCancel = false;
};

}  // namespace ui
