// List of text lines with a fixed line height.
#pragma once
#include <string>
#include <vector>

#include "ui/Container.h"

namespace ui {

struct TListBoxArgs {
    TControlArgs Common{};
    bool Border = true;
    int ItemHeight = 0;  // logical pixels; 0: from the font
};

class TListBox : public TControl {
public:
    static TListBox* Create(TContainer& parent, const TListBoxArgs& args);

    int Count() const;
    std::wstring Item(int index) const;
    int Add(std::wstring_view text);
    void Clear();

    void UpdateFont() override;

protected:
    TListBox() = default;
    void HandleCreated() override;

private:
    int FItemHeight = 0;
    std::vector<std::wstring> FWindowlessItems;
};

}  // namespace ui
