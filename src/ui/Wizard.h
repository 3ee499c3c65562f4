// The wizard: ordered pages shown one at a time, a route map on the left listing the pages by title and
// marking the current one, and a button bar with the start, last, back, next, finish, cancel and help
// buttons. Each page says which buttons it shows and which are enabled.
// Keyboard: the default button (Enter) is the page's own when it has one and shows it, else Next, else Finish;
// entering a page puts the focus on its first field (its active control), else on the default button.
// The route map, the button bar and the pages follow the wizard's size (a window shrunk to a small screen).
// The pages are deferred controls (see TControl): the windows of a page and of the controls made on it are
// made when the page is first made active, so a wizard opens at the cost of its first page only.
#pragma once
#include <array>
#include <functional>
#include <string>
#include <vector>

#include "ui/Button.h"
#include "ui/Container.h"

namespace ui {

enum class TWizardButtonKind { bkStart, bkLast, bkBack, bkNext, bkFinish, bkCancel, bkHelp };
inline constexpr int WizardButtonKindCount = 7;

// A set of button kinds.
class TWizardButtonKinds {
public:
    constexpr TWizardButtonKinds() = default;
    constexpr TWizardButtonKinds(std::initializer_list<TWizardButtonKind> kinds) {
        for (auto k : kinds) FBits |= Bit(k);
    }
    static constexpr TWizardButtonKinds All() {
        TWizardButtonKinds s;
        s.FBits = (1u << WizardButtonKindCount) - 1;
        return s;
    }
    constexpr bool Contains(TWizardButtonKind k) const { return (FBits & Bit(k)) != 0; }
    constexpr void Include(TWizardButtonKind k) { FBits |= Bit(k); }
    constexpr void Exclude(TWizardButtonKind k) { FBits &= ~Bit(k); }
    constexpr bool operator==(const TWizardButtonKinds&) const = default;

private:
    static constexpr unsigned Bit(TWizardButtonKind k) { return 1u << static_cast<unsigned>(k); }
    unsigned FBits = 0;
};

class TWizard;

struct TWizardPageArgs {
    std::wstring Title{};  // shown in the route map
    TWizardButtonKinds VisibleButtons{};
    TWizardButtonKinds EnabledButtons = TWizardButtonKinds::All();
    // A page off the route: not in the route map (which marks no page while it shows) nor among Pages(); Next
    // and Back never lead to it and move nowhere from it; SetActivePage alone shows it.
    bool OffRoute = false;
};

class TWizardPage : public TContainer {
public:
    const std::wstring& Title() const { return FTitle; }
    TWizard& Wizard() const { return *FWizard; }
    TWizardButtonKinds VisibleButtons() const { return FVisibleButtons; }
    TWizardButtonKinds EnabledButtons() const { return FEnabledButtons; }
    bool ButtonEnabled(TWizardButtonKind kind) const { return FEnabledButtons.Contains(kind); }
    // Enables or disables one button kind on this page; shows at once when the page is active.
    void SetButtonEnabled(TWizardButtonKind kind, bool enabled);
    // The control that gets the focus when the page is entered; nullptr: the default button.
    void SetActiveControl(TControl* control) { FActiveControl = control; }
    TControl* ActiveControl() const { return FActiveControl; }
    // A button of the page that Enter presses instead of Next or Finish while it shows; nullptr: none.
    void SetDefaultButton(TButton* button);
    TButton* DefaultButton() const { return FDefaultButton; }

    // Next pressed on this page: set Stop to stay; leave it clear to move to the next page.
    std::function<void(TWizardPage& Sender, bool& Stop)> OnNextButtonClick;
    // The page became the active one; FromPage is the page left (nullptr for the first page shown).
    std::function<void(TWizardPage& Sender, TWizardPage* FromPage)> OnEnterPage;

protected:
    TWizardPage() = default;
    friend class TWizard;

private:
    TWizard* FWizard = nullptr;
    std::wstring FTitle;
    TWizardButtonKinds FVisibleButtons;
    TWizardButtonKinds FEnabledButtons;
    TControl* FActiveControl = nullptr;
    TButton* FDefaultButton = nullptr;
};

// The route map: the page titles top to bottom, a node per page, the active page's node filled and its
// title in bold. Its nodes do not react to clicks.
class TWizardRouteMap : public TControl {
public:
    std::vector<std::wstring> Titles() const;
    // The page the map marks as the current one, or -1.
    int MarkedIndex() const;

protected:
    TWizardRouteMap() = default;
    LRESULT WndProc(UINT msg, WPARAM wParam, LPARAM lParam) override;
    friend class TWizard;

private:
    void Paint(HDC dc) override;
    TWizard* FWizard = nullptr;
    TColor FColor = clBtnFace;
};

struct TWizardArgs {
    TControlArgs Common{};
    int RouteMapWidth = 177;
    TColor RouteMapColor = clBtnFace;
    TColor RouteMapTextColor = clWindowText;
    int ButtonBarHeight = 42;
    // The logical page size the pages' controls were placed for; anchored controls follow the difference.
    // Zero: the actual page size.
    SIZE PageDesignSize{0, 0};
    std::array<std::wstring, WizardButtonKindCount> ButtonCaptions{L"&Start", L"&Last",  L"< &Back", L"&Next >",
                                                                   L"&Finish", L"Cancel", L"&Help"};
};

class TWizard : public TContainer {
public:
    static TWizard* Create(TContainer& parent, const TWizardArgs& args);

    TWizardPage* AddPage(const TWizardPageArgs& args);
    // The pages of the route, in order (the pages off the route are not among them).
    const std::vector<TWizardPage*>& Pages() const { return FPages; }
    TWizardPage* ActivePage() const { return FActive; }
    int ActivePageIndex() const;
    // Shows the page, fires its OnEnterPage with the page left, and sets the buttons as the page says.
    void SetActivePage(TWizardPage* page);
    // Moves forward or back one page from code (no Next event).
    void SelectNextPage();
    void SelectPriorPage();

    TButton* Button(TWizardButtonKind kind) const { return FButtons[static_cast<size_t>(kind)]; }
    TWizardRouteMap* RouteMap() const { return FRouteMap; }

    std::function<void(TWizard& Sender)> OnFinishButtonClick;
    std::function<void(TWizard& Sender)> OnCancelButtonClick;
    std::function<void(TWizard& Sender)> OnHelpButtonClick;

    // Applies the active page's visible and enabled buttons, and its default button.
    void UpdateButtons();
    // The button Enter presses on the active page (see above), or nullptr.
    TButton* DefaultButton() const;

protected:
    TWizard() = default;

private:
    void NextButtonClick();
    void LayoutButtons();
    // The active page's first field, else the default button, is the form's active control and gets the focus.
    void FocusActivePage();

    std::vector<TWizardPage*> FPages;
    TWizardPage* FActive = nullptr;
    TWizardRouteMap* FRouteMap = nullptr;
    TContainer* FButtonBar = nullptr;
    std::array<TButton*, WizardButtonKindCount> FButtons{};
    int FRouteMapWidth = 177;
    int FButtonBarHeight = 42;
    SIZE FPageDesignSize{0, 0};
};

}  // namespace ui
