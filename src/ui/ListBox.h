// List of text lines with a fixed line height.
//
// Shortened lines (TListBoxArgs::ShortenLongLines): a line wider than the box is drawn shortened with an
// ellipsis, in the middle of its path when it holds one (the last folder name and what follows it stay), else
// at its end; while the mouse rests on such a line, a tool-tip shows it whole.
#pragma once
#include <string>
#include <vector>

#include "ui/Container.h"
#include "ui/ToolTip.h"

namespace ui {

struct TListBoxArgs {
    TControlArgs Common{};
    bool Border = true;
    int ItemHeight = 0;  // logical pixels; 0: from the font
    bool ShortenLongLines = false;
};

class TListBox : public TControl {
public:
    static TListBox* Create(TContainer& parent, const TListBoxArgs& args);

    int Count() const;
    std::wstring Item(int index) const;
    int Add(std::wstring_view text);
    void Clear();
    // The line as the box draws it (shortened or whole).
    std::wstring ShownText(int index) const;
    // The tool-tip's text now: the line under the mouse when it is shortened, else empty.
    std::wstring Hint() const { return FToolTip.Text(); }

    void UpdateFont() override;

protected:
    TListBox() = default;
    void HandleCreated() override;
    bool ParentDrawItem(const DRAWITEMSTRUCT& item) override;
    LRESULT WndProc(UINT msg, WPARAM wParam, LPARAM lParam) override;

private:
    // The text fitted into the width a line has, in device pixels.
    std::wstring Fitted(const std::wstring& text) const;
    int TextWidth() const;
    void ShowHintFor(int index);

    int FItemHeight = 0;
    bool FShorten = false;
    std::vector<std::wstring> FWindowlessItems;
    TToolTip FToolTip;
    int FHintIndex = -1;
};

}  // namespace ui
