#include "ui/Container.h"

#include "ui/Form.h"

namespace ui {

void TContainer::SetColor(TColor color) {
    FColor = color;
    if (ExistingHandle()) InvalidateRect(ExistingHandle(), nullptr, TRUE);
}

HBRUSH TContainer::BackgroundBrush() {
    COLORREF rgb = ResolveColor(FColor);
    // FBrushColor starts at 0, which is also black, so the null test is needed for a first black
    // brush. Comparing the resolved colour also catches a changed system colour. The container
    // owns the brush and replaces it here, so callers must neither delete nor keep it.
    if (!FBrush || FBrushColor != rgb) {
        FBrush.reset(CreateSolidBrush(rgb));
        FBrushColor = rgb;
    }
    return FBrush.get();
}

RECT TContainer::ContentRect() const {
    RECT r{};
    if (ExistingHandle()) {
        GetClientRect(ExistingHandle(), &r);
    } else if (Deferred() && Parent()) {
        // The containers have no frame outside their client area: the client area will be the placement's size.
        const RECT placement = PlacementInParent();
        r.right = placement.right - placement.left;
        r.bottom = placement.bottom - placement.top;
    }
    return r;
}

SIZE TContainer::DesignSize() const {
    // Unscaled, a design width of 400 and a content width of 460 move a child anchored on the
    // right alone by 60, and widen one anchored on both sides by 60.
    if (FDesignSize) return *FDesignSize;
    return SIZE{Bounds().Width, Bounds().Height};
}

void TContainer::UpdateLayout() {
    TControl::UpdateLayout();
    LayoutChildren();
}

void TContainer::LayoutChildren() {
    for (auto& c : FControls) c->UpdateLayout();
    if (ExistingHandle()) InvalidateRect(ExistingHandle(), nullptr, TRUE);
}

void TContainer::CreateDeferredChildren() {
    // MakeWindow calls this in turn on the child, so a deferred tree is made from the top down,
    // siblings in the order they were added.
    for (auto& c : FControls)
        if (c->Deferred()) c->MakeWindow();
}

void TContainer::UpdateFont() {
    TControl::UpdateFont();
    for (auto& c : FControls) c->UpdateFont();
}

bool TContainer::RouteToChild(UINT msg, WPARAM wParam, LPARAM lParam, LRESULT& result) {
    switch (msg) {
        case WM_COMMAND:
            // Menu and accelerator commands carry a zero lParam and so belong to no child.
            if (TControl* c = FromHandle(reinterpret_cast<HWND>(lParam)); c && lParam) {
                if (c->ParentCommand(HIWORD(wParam))) {
                    result = 0;
                    return true;
                }
            }
            return false;
        case WM_NOTIFY: {
            auto* header = reinterpret_cast<NMHDR*>(lParam);
            if (TControl* c = FromHandle(header->hwndFrom)) return c->ParentNotify(header, result);
            return false;
        }
        case WM_CTLCOLORSTATIC:
        case WM_CTLCOLOREDIT:
        case WM_CTLCOLORBTN:
        case WM_CTLCOLORLISTBOX:
            if (TControl* c = FromHandle(reinterpret_cast<HWND>(lParam))) {
                if (HBRUSH brush = c->ParentCtlColor(reinterpret_cast<HDC>(wParam))) {
                    result = reinterpret_cast<LRESULT>(brush);
                    return true;
                }
            }
            return false;
        case WM_DRAWITEM: {
            auto* item = reinterpret_cast<DRAWITEMSTRUCT*>(lParam);
            if (TControl* c = FromHandle(item->hwndItem)) {
                if (c->ParentDrawItem(*item)) {
                    result = TRUE;
                    return true;
                }
            }
            return false;
        }
        default:
            return false;
    }
}

LRESULT TContainer::WndProc(UINT msg, WPARAM wParam, LPARAM lParam) {
    LRESULT routed = 0;
    if (RouteToChild(msg, wParam, lParam, routed)) return routed;
    switch (msg) {
        case WM_ERASEBKGND: {
            RECT r;
            GetClientRect(ExistingHandle(), &r);
            FillRect(reinterpret_cast<HDC>(wParam), &r, BackgroundBrush());
            return 1;
        }
        case WM_PAINT: {
            unique_hdc_paint paint = BeginPaintScoped(ExistingHandle());
            if (!paint) return 0;
            RECT r;
            GetClientRect(ExistingHandle(), &r);
            PaintContent(paint.get().Paint.hdc, r);
            return 0;
        }
        case WM_CLOSE:
            // A control inside asks its parent to close the way it would ask a dialog box: a multi-line edit
            // does on Escape. For a window inside the form that is the form's Escape, not its own end.
            if (!Parent()) break;
            if (TForm* form = Form()) form->PressCancelButton();
            return 0;
        case WM_NEXTDLGCTL:
            // The same controls move the focus with Tab that way; the form goes round its tab stops.
            if (!Parent()) break;
            if (TForm* form = Form(); form && form->ExistingHandle())
                return SendMessageW(form->ExistingHandle(), WM_NEXTDLGCTL, wParam, lParam);
            return 0;
        case WM_PRINTCLIENT: {
            RECT r;
            GetClientRect(ExistingHandle(), &r);
            HDC dc = reinterpret_cast<HDC>(wParam);
            FillRect(dc, &r, BackgroundBrush());
            PaintContent(dc, r);
            return 0;
        }
        default:
            break;
    }
    return DefaultProc(msg, wParam, lParam);
}

}  // namespace ui
