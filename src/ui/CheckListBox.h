// List of lines with a check box each. A click on the box or Space toggles the line; every line can carry a number.
#pragma once
#include <functional>
#include <string>
#include <vector>

#include "ui/Container.h"

namespace ui {

struct TCheckListBoxArgs {
    TControlArgs Common{};
};

class TCheckListBox : public TControl {
public:
    static TCheckListBox* Create(TContainer& parent, const TCheckListBoxArgs& args);

    int Count() const;
    std::wstring Item(int index) const;
    // Appends an unticked line carrying the number; returns its index.
    int Add(std::wstring_view text, LPARAM data = 0);
    void Clear();
    LPARAM ItemData(int index) const;
    bool Checked(int index) const;
    void SetChecked(int index, bool checked);
    std::function<void(TCheckListBox& Sender, int Index)> OnClickCheck;

    void UpdateFont() override;

protected:
    TCheckListBox() = default;
    LRESULT WndProc(UINT msg, WPARAM wParam, LPARAM lParam) override;
    bool ParentDrawItem(const DRAWITEMSTRUCT& item) override;
    void HandleCreated() override;

private:
    void CheckIndex(int index) const;
    int CheckBoxWidth() const;
    void Toggle(int index);

    std::vector<bool> FChecked;
    // Windowless: the lines and their numbers.
    std::vector<std::pair<std::wstring, LPARAM>> FWindowlessItems;
};

}  // namespace ui
