// Single-line text box, optionally with a grey hint shown while it is empty.
#pragma once
#include <functional>
#include <string>

#include "ui/Container.h"

namespace ui {

struct TEditArgs {
    TControlArgs Common{};
    std::wstring Text{};
    std::wstring TextHint{};  // grey text shown while the box is empty
};

class TEdit : public TControl {
public:
    static TEdit* Create(TContainer& parent, const TEditArgs& args);

    std::wstring Text() const { return Caption(); }
    void SetText(std::wstring_view text) { SetCaption(text); }
    // The hint as the edit control holds it (EM_GETCUEBANNER).
    std::wstring TextHint() const;
    std::function<void(TEdit& Sender)> OnChange;

protected:
    TEdit() = default;
    bool ParentCommand(WORD code) override;
    void HandleCreated() override;

private:
    std::wstring FWindowlessTextHint;
};

}  // namespace ui
