// A control that holds other controls: it owns them, paints its background, lays them out and hands the
// notifications of its child windows back to the controls that sent them.
#pragma once
#include <memory>
#include <vector>

#include "platform/UniqueHandle.h"
#include "ui/Control.h"

namespace ui {

class TContainer : public TControl {
public:
    // Takes ownership of a child control before its window is created, so a failure leaves nothing behind.
    template <typename T>
    T* Adopt(std::unique_ptr<T> control) {
        T* raw = control.get();
        FControls.push_back(std::move(control));
        return raw;
    }
    const std::vector<std::unique_ptr<TControl>>& Controls() const { return FControls; }

    TColor Color() const { return FColor; }
    void SetColor(TColor color);
    // The brush of the background colour; children with a transparent background paint with it.
    HBRUSH BackgroundBrush();

    // The area the children are placed in, in device pixels of the client area.
    virtual RECT ContentRect() const;
    // The logical size for which the children's bounds were given; anchored children follow the difference
    // between it and the actual content size. Empty: the container's own logical size.
    void SetDesignSize(SIZE logical) { FDesignSize = logical; }
    SIZE DesignSize() const;

    void UpdateLayout() override;
    void UpdateFont() override;

protected:
    TContainer() = default;
    LRESULT WndProc(UINT msg, WPARAM wParam, LPARAM lParam) override;
    void CreateDeferredChildren() override;
    // Paints what the container shows above its background (frames, captions); default nothing.
    virtual void PaintContent(HDC /*dc*/, const RECT& /*client*/) {}
    // Lays out the child controls only.
    void LayoutChildren();

private:
    bool RouteToChild(UINT msg, WPARAM wParam, LPARAM lParam, LRESULT& result);

    std::vector<std::unique_ptr<TControl>> FControls;
    TColor FColor = clBtnFace;
    unique_hbrush FBrush;
    TColor FBrushColor = 0;
    std::optional<SIZE> FDesignSize;
};

}  // namespace ui
