// A captioned frame that holds controls; the caption is drawn in the control's font and colour.
#pragma once
#include <string>

#include "ui/Container.h"

namespace ui {

struct TGroupBoxArgs {
    TControlArgs Common{};
    std::wstring Caption{};
};

class TGroupBox : public TContainer {
public:
    static TGroupBox* Create(TContainer& parent, const TGroupBoxArgs& args);

protected:
    TGroupBox() = default;
    void PaintContent(HDC dc, const RECT& client) override;
    LRESULT WndProc(UINT msg, WPARAM wParam, LPARAM lParam) override;
};

}  // namespace ui
