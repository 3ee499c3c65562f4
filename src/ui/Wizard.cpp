#include "ui/Wizard.h"

#include <algorithm>

#include "platform/UniqueHandle.h"
#include "ui/Form.h"

namespace ui {

namespace {
constexpr int ButtonWidth = 75;
constexpr int ButtonHeight = 25;
constexpr int ButtonGap = 6;
constexpr int CancelGap = 12;
// The route map's measures are for an unscaled display; Paint passes them through Scale.
constexpr int RouteTop = 24;
constexpr int RouteStep = 32;
constexpr int RouteNodeX = 18;
constexpr int RouteNodeRadius = 5;

// The bar under the pages: a separating line along its top edge.
class TWizardButtonBar : public TContainer {
public:
    static TWizardButtonBar* Create(TContainer& parent, const TControlArgs& common) {
        TWizardButtonBar* bar = parent.Adopt(std::unique_ptr<TWizardButtonBar>(new TWizardButtonBar()));
        bar->SetColor(parent.Color());
        bar->CreateHandle(&parent, L"QZWizardButtonBar", L"", WS_CLIPCHILDREN, WS_EX_CONTROLPARENT, common, true);
        return bar;
    }

protected:
    void PaintContent(HDC dc, const RECT& client) override {
        RECT line{client.left, client.top, client.right, client.top + 2};
        DrawEdge(dc, &line, EDGE_ETCHED, BF_TOP);
    }
};
}  // namespace

void TWizardPage::SetButtonEnabled(TWizardButtonKind kind, bool enabled) {
    if (enabled)
        FEnabledButtons.Include(kind);
    else
        FEnabledButtons.Exclude(kind);
    // An inactive page only remembers the change; SetActivePage applies it when the page is shown.
    if (FWizard && FWizard->ActivePage() == this) FWizard->UpdateButtons();
}

void TWizardPage::SetDefaultButton(TButton* button) {
    FDefaultButton = button;
    if (FWizard && FWizard->ActivePage() == this) FWizard->UpdateButtons();
}

std::vector<std::wstring> TWizardRouteMap::Titles() const {
    std::vector<std::wstring> titles;
    for (auto* p : FWizard->Pages()) titles.push_back(p->Title());
    return titles;
}

int TWizardRouteMap::MarkedIndex() const { return FWizard->ActivePageIndex(); }

void TWizardRouteMap::Paint(HDC dc) {
    RECT client;
    GetClientRect(ExistingHandle(), &client);
    {
        unique_hbrush background(CreateSolidBrush(ResolveColor(FColor)));
        FillRect(dc, &client, background.get());
    }
    COLORREF text = ResolveColor(Font().Color);
    const auto& pages = FWizard->Pages();
    int active = FWizard->ActivePageIndex();
    int x = Scale(RouteNodeX), radius = Scale(RouteNodeRadius);

    // Fonts are made on first use and can fail, so everything made or selected here has an owner.
    unique_hpen pen(CreatePen(PS_SOLID, std::max(1, Scale(1)), text));
    // Declared after the pen, so the old pen is selected back before this one is deleted. The
    // brushes and fonts below follow the same order.
    unique_select_object penSelected = SelectObjectScoped(dc, pen.get());
    if (pages.size() > 1) {
        MoveToEx(dc, x, Scale(RouteTop), nullptr);
        // Runs from the first node to the last: with three pages the nodes lie at 24, 56 and 88
        // before scaling, so the line goes from 24 to 88. It is drawn before the nodes, which then
        // cover it.
        LineTo(dc, x, Scale(RouteTop + RouteStep * static_cast<int>(pages.size() - 1)));
    }
    unique_hbrush filled(CreateSolidBrush(text));
    // Filled with the background colour, so that the connecting line does not show through the
    // node.
    unique_hbrush hollow(CreateSolidBrush(ResolveColor(FColor)));
    SetBkMode(dc, TRANSPARENT);
    SetTextColor(dc, text);
    TForm* form = Form();
    for (size_t i = 0; i < pages.size(); ++i) {
        int y = Scale(RouteTop + RouteStep * static_cast<int>(i));
        // With no active page the index is -1, which matches no node, and all are drawn hollow.
        bool current = static_cast<int>(i) == active;
        {
            unique_select_object brushSelected = SelectObjectScoped(dc, current ? filled.get() : hollow.get());
            // Ellipse leaves out the right and bottom edges, hence the + 1: unscaled, 13 to 24
            // gives 11 pixels centred on 18.
            Ellipse(dc, x - radius, y - radius, x + radius + 1, y + radius + 1);
        }
        TFontSpec spec = Font().WithBold(current);
        unique_select_object fontSelected =
            SelectObjectScoped(dc, form ? form->Fonts().Get(spec, Dpi()) : GetStockObject(DEFAULT_GUI_FONT));
        // A box 20 units high around the node's centre, so that DT_VCENTER lines the title up with
        // the node.
        RECT t{x + radius + Scale(8), y - Scale(10), client.right - Scale(4), y + Scale(10)};
        const std::wstring& title = pages[i]->Title();
        DrawTextW(dc, title.c_str(), static_cast<int>(title.size()), &t,
                  DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX | DT_END_ELLIPSIS);
    }
}

LRESULT TWizardRouteMap::WndProc(UINT msg, WPARAM wParam, LPARAM lParam) {
    if (auto painted = PaintMessage(msg, wParam)) return *painted;
    switch (msg) {
        case WM_NCHITTEST:
            // The map only shows where the user is; clicks pass through it.
            return HTTRANSPARENT;
        default:
            return DefaultProc(msg, wParam, lParam);
    }
}

TWizard* TWizard::Create(TContainer& parent, const TWizardArgs& args) {
    RegisterOwnClass(L"QZWizard");
    RegisterOwnClass(L"QZWizardPage");
    RegisterOwnClass(L"QZWizardRouteMap");
    RegisterOwnClass(L"QZWizardButtonBar");
    TWizard* w = parent.Adopt(std::unique_ptr<TWizard>(new TWizard()));
    w->FRouteMapWidth = args.RouteMapWidth;
    w->FButtonBarHeight = args.ButtonBarHeight;
    w->FPageDesignSize = args.PageDesignSize;
    w->SetColor(parent.Color());
    w->CreateHandle(&parent, L"QZWizard", L"", WS_CLIPCHILDREN, WS_EX_CONTROLPARENT, args.Common, true);

    const TBounds& b = args.Common.Bounds;
    TWizardRouteMap* map = w->Adopt(std::unique_ptr<TWizardRouteMap>(new TWizardRouteMap()));
    map->FWizard = w;
    map->FColor = args.RouteMapColor;
    TControlArgs mapArgs;
    mapArgs.Bounds = {0, 0, args.RouteMapWidth, b.Height};
    mapArgs.Anchors = akLeft | akTop | akBottom;
    mapArgs.Font = w->Font().WithColor(args.RouteMapTextColor);
    map->CreateHandle(w, L"QZWizardRouteMap", L"", 0, 0, mapArgs, true);
    w->FRouteMap = map;

    TControlArgs barArgs;
    barArgs.Bounds = {args.RouteMapWidth, b.Height - args.ButtonBarHeight, b.Width - args.RouteMapWidth,
                      args.ButtonBarHeight};
    barArgs.Anchors = akLeft | akRight | akBottom;
    w->FButtonBar = TWizardButtonBar::Create(*w, barArgs);
    for (int k = 0; k < WizardButtonKindCount; ++k) {
        TButtonArgs ba;
        ba.Common.Bounds = {0, 0, ButtonWidth, ButtonHeight};
        // Placed from the bar's right edge (LayoutButtons), Help from its left.
        ba.Common.Anchors = static_cast<TWizardButtonKind>(k) == TWizardButtonKind::bkHelp ? akLeft | akTop : akRight | akTop;
        ba.Common.Visible = false;
        // Most pages show two or three of the buttons: the others get their windows when first shown.
        ba.Common.Deferred = true;
        ba.Caption = args.ButtonCaptions[static_cast<size_t>(k)];
        ba.Cancel = static_cast<TWizardButtonKind>(k) == TWizardButtonKind::bkCancel;
        TButton* button = TButton::Create(*w->FButtonBar, ba);
        auto kind = static_cast<TWizardButtonKind>(k);
        button->OnClick = [w, kind](TButton&) {
            switch (kind) {
                case TWizardButtonKind::bkNext:
                    w->NextButtonClick();
                    break;
                case TWizardButtonKind::bkBack:
                    w->SelectPriorPage();
                    break;
                case TWizardButtonKind::bkStart:
                    if (!w->FPages.empty()) w->SetActivePage(w->FPages.front());
                    break;
                case TWizardButtonKind::bkLast:
                    if (!w->FPages.empty()) w->SetActivePage(w->FPages.back());
                    break;
                case TWizardButtonKind::bkFinish:
                    if (w->OnFinishButtonClick) w->OnFinishButtonClick(*w);
                    break;
                case TWizardButtonKind::bkCancel:
                    if (w->OnCancelButtonClick) w->OnCancelButtonClick(*w);
                    break;
                case TWizardButtonKind::bkHelp:
                    if (w->OnHelpButtonClick) w->OnHelpButtonClick(*w);
                    break;
            }
        };
        w->FButtons[static_cast<size_t>(k)] = button;
    }
    return w;
}

TWizardPage* TWizard::AddPage(const TWizardPageArgs& args) {
    TWizardPage* page = Adopt(std::unique_ptr<TWizardPage>(new TWizardPage()));
    page->FWizard = this;
    page->FTitle = args.Title;
    page->FVisibleButtons = args.VisibleButtons;
    page->FEnabledButtons = args.EnabledButtons;
    page->SetColor(Color());
    const TBounds& b = Bounds();
    TControlArgs common;
    common.Bounds = {FRouteMapWidth, 0, b.Width - FRouteMapWidth, b.Height - FButtonBarHeight};
    common.Anchors = akLeft | akTop | akRight | akBottom;
    common.Visible = false;
    // A page and its controls get their windows when the page is first shown (or a window of theirs is asked
    // for); pages never visited cost none.
    common.Deferred = true;
    page->CreateHandle(this, L"QZWizardPage", args.Title, WS_CLIPCHILDREN, WS_EX_CONTROLPARENT, common, true);
    if (FPageDesignSize.cx > 0 && FPageDesignSize.cy > 0) page->SetDesignSize(FPageDesignSize);
    if (!args.OffRoute) FPages.push_back(page);
    if (FRouteMap->ExistingHandle()) InvalidateRect(FRouteMap->ExistingHandle(), nullptr, TRUE);
    return page;
}

int TWizard::ActivePageIndex() const {
    auto it = std::find(FPages.begin(), FPages.end(), FActive);
    return it == FPages.end() ? -1 : static_cast<int>(it - FPages.begin());
}

void TWizard::SetActivePage(TWizardPage* page) {
    if (!page || page == FActive || (!ExistingHandle() && !Windowless())) return;
    TWizardPage* from = FActive;
    FActive = page;
    page->SetVisible(true);
    if (from) from->SetVisible(false);
    UpdateButtons();
    if (FRouteMap->ExistingHandle()) InvalidateRect(FRouteMap->ExistingHandle(), nullptr, TRUE);
    if (page->OnEnterPage) page->OnEnterPage(*page, from);
    if (ExistingHandle() && FActive == page) FocusActivePage();
}

void TWizard::SelectNextPage() {
    int i = ActivePageIndex();
    // The test for i >= 0 matters when no page is active: -1 + 1 would otherwise select the first
    // page. On the last page nothing happens.
    if (i >= 0 && i + 1 < static_cast<int>(FPages.size())) SetActivePage(FPages[static_cast<size_t>(i + 1)]);
}

void TWizard::SelectPriorPage() {
    int i = ActivePageIndex();
    if (i > 0) SetActivePage(FPages[static_cast<size_t>(i - 1)]);
}

void TWizard::NextButtonClick() {
    TWizardPage* page = FActive;
    if (!page) return;
    bool stop = false;
    if (page->OnNextButtonClick) page->OnNextButtonClick(*page, stop);
    // The handler may have closed the window or moved the wizard itself.
    const bool closed = Windowless() ? Form() && Form()->Closed() : !ExistingHandle();
    // If the handler has itself gone from page 0 to page 3, stepping on from there would land on
    // page 4, so the move is made only while the same page is active.
    if (!stop && !closed && FActive == page) SelectNextPage();
}

void TWizard::UpdateButtons() {
    if (!FActive) return;
    for (int k = 0; k < WizardButtonKindCount; ++k) {
        auto kind = static_cast<TWizardButtonKind>(k);
        TButton* b = FButtons[static_cast<size_t>(k)];
        b->SetEnabled(FActive->EnabledButtons().Contains(kind));
        b->SetVisible(FActive->VisibleButtons().Contains(kind));
    }
    LayoutButtons();
    if (TForm* form = Form()) form->SetDefaultButton(DefaultButton());
}

TButton* TWizard::DefaultButton() const {
    if (!FActive) return nullptr;
    if (TButton* own = FActive->DefaultButton(); own && own->Visible()) return own;
    for (auto kind : {TWizardButtonKind::bkNext, TWizardButtonKind::bkFinish})
        if (Button(kind)->Visible()) return Button(kind);
    return nullptr;
}

void TWizard::LayoutButtons() {
    using K = TWizardButtonKind;
    const int top = (FButtonBarHeight - ButtonHeight) / 2 + 1;
    // Starts at the bar's right margin and moves left. In a 600 wide wizard with the default map
    // width it is 411, which puts Cancel at 336, Next at 249 and Back at 168 when those three are
    // shown.
    int right = Bounds().Width - FRouteMapWidth - CancelGap;
    // Right to left: Cancel apart from the others, then Finish, Next, Back, Last, Start; Help at the left.
    const K order[] = {K::bkCancel, K::bkFinish, K::bkNext, K::bkBack, K::bkLast, K::bkStart};
    bool first = true;
    K previous = K::bkCancel;
    for (K kind : order) {
        TButton* b = Button(kind);
        if (!b->Visible()) continue;
        // The wider gap applies only right after Cancel. With Cancel hidden, the first visible
        // button takes the right margin itself and the rest follow at the normal gap.
        if (!first) right -= previous == K::bkCancel ? CancelGap : ButtonGap;
        first = false;
        previous = kind;
        right -= ButtonWidth;
        b->SetBounds({right, top, ButtonWidth, ButtonHeight});
    }
    // Help has a fixed place that does not depend on the others, so it is positioned even while
    // hidden.
    Button(K::bkHelp)->SetBounds({CancelGap, top, ButtonWidth, ButtonHeight});
}

void TWizard::FocusActivePage() {
    auto usable = [](TControl* c) { return c && c->Visible() && c->Enabled(); };
    TControl* target = FActive->ActiveControl();
    if (!usable(target)) target = DefaultButton();
    if (!usable(target)) target = nullptr;
    TForm* form = Form();
    if (form) form->SetActiveControl(target);
    // Before the window shows, the form gives its active control the focus when it is shown.
    if (!form || !form->ExistingHandle() || !IsWindowVisible(form->ExistingHandle())) return;
    if (target) {
        target->SetFocus();
    } else if (FActive->ExistingHandle()) {
        if (HWND first = GetNextDlgTabItem(FActive->ExistingHandle(), nullptr, FALSE)) ::SetFocus(first);
    }
}

}  // namespace ui
