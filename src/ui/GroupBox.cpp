/*
 * Makes a container window that paints an etched frame with its caption set into the top edge.
 * Create gives it the parent's colour, which lets the caption's backing blend in. PaintContent
 * reads the caption afresh on each paint, so WndProc only has to store a new text and invalidate
 * the window.
 */
#include "ui/GroupBox.h"

#include "platform/UniqueHandle.h"

namespace ui {

TGroupBox* TGroupBox::Create(TContainer& parent, const TGroupBoxArgs& args) {
    RegisterOwnClass(L"QZGroupBox");
    TGroupBox* g = parent.Adopt(std::unique_ptr<TGroupBox>(new TGroupBox()));
    g->SetColor(parent.Color());
    g->CreateHandle(&parent, L"QZGroupBox", args.Caption, WS_CLIPCHILDREN, WS_EX_CONTROLPARENT, args.Common, true);
    return g;
}

void TGroupBox::PaintContent(HDC dc, const RECT& client) {
    std::wstring caption = Caption();
    const unique_select_object font = SelectObjectScoped(dc, FontHandle());
    SIZE text{};
    // An empty caption is measured as one space, so the frame keeps the same top edge with or
    // without text.
    GetTextExtentPoint32W(dc, caption.empty() ? L" " : caption.c_str(),
                          caption.empty() ? 1 : static_cast<int>(caption.size()), &text);
    RECT frame = client;
    // The top edge runs through the middle of the caption: text 16 pixels high puts it 8 pixels
    // down.
    frame.top += text.cy / 2;
    DrawEdge(dc, &frame, EDGE_ETCHED, BF_RECT);
    if (!caption.empty()) {
        RECT t{client.left + Scale(8), client.top, client.left + Scale(8) + text.cx + Scale(4), client.top + text.cy};
        // Erases the piece of frame line behind the caption.
        FillRect(dc, &t, BackgroundBrush());
        SetBkMode(dc, TRANSPARENT);
        SetTextColor(dc, ResolveColor(Font().Color));
        t.left += Scale(2);
        DrawTextW(dc, caption.c_str(), static_cast<int>(caption.size()), &t, DT_SINGLELINE | DT_NOPREFIX | DT_LEFT);
    }
}

LRESULT TGroupBox::WndProc(UINT msg, WPARAM wParam, LPARAM lParam) {
    if (msg == WM_SETTEXT) {
        LRESULT r = DefaultProc(msg, wParam, lParam);
        InvalidateRect(ExistingHandle(), nullptr, TRUE);
        return r;
    }
    return TContainer::WndProc(msg, wParam, lParam);
}

}  // namespace ui
