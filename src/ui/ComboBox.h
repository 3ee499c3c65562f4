// Drop-down box: editable (csDropDown) or a fixed list (csDropDownList). Every line can carry a number.
#pragma once
#include <functional>
#include <string>
#include <vector>

#include "ui/Container.h"

namespace ui {

enum class TComboBoxStyle { csDropDown, csDropDownList };

struct TComboBoxArgs {
    TControlArgs Common{};  // the height is the selection field's; the list opens below it
    TComboBoxStyle Style = TComboBoxStyle::csDropDown;
    std::vector<std::wstring> Items{};
    int ItemIndex = -1;
    int DropDownCount = 8;
};

class TComboBox : public TControl {
public:
    static TComboBox* Create(TContainer& parent, const TComboBoxArgs& args);

    int Count() const;
    std::wstring Item(int index) const;
    // Appends a line carrying the number; returns its index.
    int Add(std::wstring_view text, LPARAM data = 0);
    void Clear();
    LPARAM ItemData(int index) const;
    // The selected line, or -1.
    int ItemIndex() const;
    void SetItemIndex(int index);
    // The text shown in the selection field: for a drop-down list, the selected line's (empty when none is).
    std::wstring Text() const { return Caption(); }
    // Sets the text of an editable box's field; a drop-down list shows only its lines.
    void SetText(std::wstring_view text);
    // Typing into the field or choosing a line.
    std::function<void(TComboBox& Sender)> OnChange;

    void UpdateLayout() override;

protected:
    TComboBox() = default;
    bool ParentCommand(WORD code) override;
    void HandleCreated() override;

private:
    int FDropDownCount = 8;
    // Windowless: the lines with their numbers, and the selected line.
    std::vector<std::pair<std::wstring, LPARAM>> FWindowlessItems;
    int FWindowlessIndex = -1;
    bool FDropDownList = false;
};

}  // namespace ui
