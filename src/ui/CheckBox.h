// Check box with a caption in the control's font colour, on its parent's background.
#pragma once
#include <functional>
#include <string>

#include "ui/Container.h"

namespace ui {

struct TCheckBoxArgs {
    TControlArgs Common{};
    std::wstring Caption{};
    bool Checked = false;
};

class TCheckBox : public TControl {
public:
    static TCheckBox* Create(TContainer& parent, const TCheckBoxArgs& args);

    bool Checked() const;
    void SetChecked(bool checked);
    std::function<void(TCheckBox& Sender)> OnClick;

protected:
    TCheckBox() = default;
    bool ParentCommand(WORD code) override;
    HBRUSH ParentCtlColor(HDC dc) override;
    void HandleCreated() override;

private:
    bool FWindowlessChecked = false;
};

}  // namespace ui
