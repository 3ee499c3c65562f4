// Controls whose windows are made when first needed: the state given to them before answers the same once the
// window exists, and a wizard page's windows appear when the page is first shown, in the order they were made.
#include <gtest/gtest.h>

#include <commctrl.h>

#include <vector>

#include "TestSupport.h"
#include "ui/Button.h"
#include "ui/CheckBox.h"
#include "ui/CheckListBox.h"
#include "ui/ComboBox.h"
#include "ui/Edit.h"
#include "ui/Form.h"
#include "ui/GroupBox.h"
#include "ui/Label.h"
#include "ui/LinkLabel.h"
#include "ui/ListBox.h"
#include "ui/Memo.h"
#include "ui/Panel.h"
#include "ui/ProgressBar.h"
#include "ui/Wizard.h"

using namespace ui;

namespace {

class TestForm : public TForm {
public:
    explicit TestForm(bool windowless = false) {
        TFormArgs args;
        args.Windowless = windowless;
        args.Caption = L"deferred";
        args.ClientWidth = 640;
        args.ClientHeight = 400;
        args.Color = clWhite;
        args.MainForm = false;
        CreateForm(args);
    }
    ~TestForm() override { DestroyHandle(); }
};

// One control of each kind on a panel, given the same state through the same calls.
struct Controls {
    TPanel* Panel;
    TLabel* Label;
    TLinkLabel* Link;
    TEdit* Edit;
    TButton* Button;
    TCheckBox* Check;
    TCheckListBox* CheckList;
    TComboBox* List;
    TComboBox* Editable;
    TListBox* Lines;
    TMemo* Memo;
    TProgressBar* Bar;
    TGroupBox* Group;
    TButton* Anchored;
};

Controls MakeControls(TForm& form, int left, bool deferred) {
    Controls c{};
    TPanelArgs panel;
    panel.Common = {.Bounds = {left, 0, 310, 400}, .Visible = !deferred, .Deferred = deferred};
    panel.Color = clWhite;
    c.Panel = TPanel::Create(form, panel);
    TContainer& p = *c.Panel;
    c.Label = TLabel::Create(p, {.Common = {.Bounds = {5, 5}}, .Caption = L"Versões do Delphi"});
    c.Link = TLinkLabel::Create(p, {.Common = {.Bounds = {150, 5}}, .Caption = L"www.example.com", .Hint = L"site"});
    c.Edit = TEdit::Create(p, {.Common = {.Bounds = {5, 25, 140, 21}}, .Text = L"C:\\dir", .TextHint = L"Ex: C:\\x"});
    c.Button = TButton::Create(p, {.Common = {.Bounds = {150, 25, 75, 25}}, .Caption = L"&Go"});
    c.Check = TCheckBox::Create(p, {.Common = {.Bounds = {5, 55, 140, 20}}, .Caption = L"remove", .Checked = true});
    c.CheckList = TCheckListBox::Create(p, {.Common = {.Bounds = {5, 80, 140, 80}}});
    c.List = TComboBox::Create(p, {.Common = {.Bounds = {150, 80, 140, 21}},
                                   .Style = TComboBoxStyle::csDropDownList,
                                   .Items = {L"Win32", L"Win64"},
                                   .ItemIndex = 0});
    c.Editable = TComboBox::Create(p, {.Common = {.Bounds = {150, 110, 140, 21}}});
    c.Lines = TListBox::Create(p, {.Common = {.Bounds = {150, 140, 140, 60}}});
    c.Memo = TMemo::Create(p, {.Common = {.Bounds = {5, 210, 290, 80}}});
    c.Bar = TProgressBar::Create(p, {.Common = {.Bounds = {5, 300, 290, 18}}, .Max = 50});
    c.Group = TGroupBox::Create(p, {.Common = {.Bounds = {5, 325, 140, 40}}, .Caption = L"grupo"});
    TLabel::Create(*c.Group, {.Common = {.Bounds = {8, 18}}, .Caption = L"inside"});
    // Placed for a panel 40 pixels higher: anchored to the bottom, it sits 40 pixels higher.
    c.Panel->SetDesignSize({310, 440});
    c.Anchored = TButton::Create(
        p, {.Common = {.Bounds = {150, 405, 75, 25}, .Anchors = akLeft | akBottom}, .Caption = L"bottom"});

    c.Label->SetHint(L"the whole text");
    c.Edit->SetText(L"C:\\other");
    c.Button->SetEnabled(false);
    c.CheckList->Add(L"Delphi 7", 7);
    c.CheckList->Add(L"Delphi 12", 12);
    c.CheckList->Add(L"Delphi 13", 13);
    c.CheckList->SetChecked(1, true);
    c.List->Add(L"ARM", 42);
    c.List->SetItemIndex(2);
    c.Editable->Add(L"typed before", 5);
    c.Editable->SetText(L"free text");
    c.Lines->Add(L"a");
    c.Lines->Add(L"b");
    c.Memo->AddLine(L"one\r\ntwo");
    c.Memo->AddLine(L"three");
    c.Bar->SetPosition(20);
    c.Bar->SetState(TProgressState::psError);
    return c;
}

std::vector<HWND> ChildWindows(HWND parent) {
    std::vector<HWND> windows;
    for (HWND w = GetWindow(parent, GW_CHILD); w; w = GetWindow(w, GW_HWNDNEXT)) windows.push_back(w);
    return windows;
}

// The windows of the controls that have one, in the order the controls were made.
std::vector<HWND> WindowsOf(const TContainer& container) {
    std::vector<HWND> windows;
    for (const auto& c : container.Controls())
        if (c->ExistingHandle()) windows.push_back(c->ExistingHandle());
    return windows;
}

int ClassCount(HWND parent, const wchar_t* className) {
    int count = 0;
    for (HWND w : ChildWindows(parent)) {
        wchar_t name[64] = L"";
        GetClassNameW(w, name, 64);
        count += lstrcmpiW(name, className) == 0;
    }
    return count;
}

}  // namespace

// Every kind of control, given its state while deferred, answers after its window is made as the same control
// made with a window and given the same state does; the answers then come from the windows.
TEST(DeferredControls, StateGivenBeforeTheWindowAnswersTheSameAfterItIsMade) {
    TestForm form;
    const Controls real = MakeControls(form, 0, false);
    const Controls late = MakeControls(form, 320, true);
    form.Show();

    // Deferred: no window, the state in the object, the place known.
    for (const auto& c : late.Panel->Controls()) EXPECT_EQ(nullptr, c->ExistingHandle());
    EXPECT_EQ(nullptr, late.Panel->ExistingHandle());
    EXPECT_TRUE(late.Panel->Deferred());
    EXPECT_FALSE(late.Edit->Showing());
    EXPECT_EQ(L"C:\\other", late.Edit->Text());
    EXPECT_EQ(L"ARM", late.List->Text());
    EXPECT_TRUE(late.CheckList->Checked(1));
    EXPECT_EQ((std::vector<std::wstring>{L"one", L"two", L"three"}), late.Memo->Lines());
    const RECT labelBefore = late.Label->ClientBoundsInParent();
    const RECT anchoredBefore = late.Anchored->ClientBoundsInParent();

    late.Panel->SetVisible(true);
    ASSERT_NE(nullptr, late.Panel->ExistingHandle());
    EXPECT_FALSE(late.Panel->Deferred());
    for (const auto& c : late.Panel->Controls()) EXPECT_NE(nullptr, c->ExistingHandle());
    EXPECT_TRUE(late.Edit->Showing());

    auto rect = [](const TControl* c) { return c->ClientBoundsInParent(); };
    auto sameRect = [](const RECT& a, const RECT& b) { return EqualRect(&a, &b) != 0; };
    // Where the deferred controls said they would go is where their windows went, and where the real ones are.
    EXPECT_TRUE(sameRect(labelBefore, rect(late.Label)));
    EXPECT_TRUE(sameRect(anchoredBefore, rect(late.Anchored)));
    EXPECT_TRUE(sameRect(rect(real.Label), rect(late.Label)));
    EXPECT_TRUE(sameRect(rect(real.Anchored), rect(late.Anchored)));
    EXPECT_EQ(rect(real.Group->Controls()[0].get()).right, rect(late.Group->Controls()[0].get()).right);

    EXPECT_EQ(real.Label->Hint(), late.Label->Hint());
    EXPECT_EQ(L"the whole text", late.Label->Hint());
    EXPECT_TRUE(GetWindowLongPtrW(late.Label->ExistingHandle(), GWL_STYLE) & SS_NOTIFY);  // the tool-tip sees the mouse
    EXPECT_EQ(L"site", late.Link->Hint());
    EXPECT_EQ(real.Link->Caption(), late.Link->Caption());
    EXPECT_EQ(L"C:\\other", late.Edit->Text());
    EXPECT_EQ(real.Edit->TextHint(), late.Edit->TextHint());
    EXPECT_EQ(L"Ex: C:\\x", late.Edit->TextHint());
    EXPECT_FALSE(IsWindowEnabled(late.Button->ExistingHandle()));
    EXPECT_EQ(L"&Go", late.Button->Caption());
    EXPECT_TRUE(late.Check->Checked());
    EXPECT_EQ(BST_CHECKED, SendMessageW(late.Check->ExistingHandle(), BM_GETCHECK, 0, 0));
    ASSERT_EQ(3, late.CheckList->Count());
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(real.CheckList->Item(i), late.CheckList->Item(i));
        EXPECT_EQ(real.CheckList->ItemData(i), late.CheckList->ItemData(i));
        EXPECT_EQ(real.CheckList->Checked(i), late.CheckList->Checked(i));
    }
    for (auto pick : {&Controls::List, &Controls::Editable}) {
        const TComboBox* r = real.*pick;
        const TComboBox* l = late.*pick;
        ASSERT_EQ(r->Count(), l->Count());
        for (int i = 0; i < r->Count(); ++i) {
            EXPECT_EQ(r->Item(i), l->Item(i));
            EXPECT_EQ(r->ItemData(i), l->ItemData(i));
        }
        EXPECT_EQ(r->ItemIndex(), l->ItemIndex());
        EXPECT_EQ(r->Text(), l->Text());
    }
    EXPECT_EQ(L"ARM", late.List->Text());
    EXPECT_EQ(L"free text", late.Editable->Text());
    ASSERT_EQ(2, late.Lines->Count());
    EXPECT_EQ(L"b", late.Lines->Item(1));
    EXPECT_EQ(real.Memo->Lines(), late.Memo->Lines());
    EXPECT_EQ(20, late.Bar->Position());
    EXPECT_EQ(50, late.Bar->Max());
    EXPECT_EQ(20, SendMessageW(late.Bar->ExistingHandle(), PBM_GETPOS, 0, 0));
    EXPECT_EQ(L"grupo", late.Group->Caption());
    EXPECT_EQ(SendMessageW(real.Edit->ExistingHandle(), WM_GETFONT, 0, 0),
              SendMessageW(late.Edit->ExistingHandle(), WM_GETFONT, 0, 0));

    // Later calls go to the windows: a line added now waits for the timer like any other and is not lost.
    for (const Controls* c : {&real, &late}) {
        c->Memo->AddLine(L"four");
        c->Memo->AddLine(L"five");
        c->List->SetItemIndex(0);
    }
    TestSupport::PumpMessages(3 * TMemo::kFlushIntervalMs);
    EXPECT_EQ(real.Memo->Lines(), late.Memo->Lines());
    EXPECT_EQ(5u, late.Memo->Lines().size());
    std::wstring memoText(64, L'\0');
    memoText.resize(static_cast<size_t>(GetWindowTextW(late.Memo->ExistingHandle(), memoText.data(), 64)));
    EXPECT_EQ(L"one\r\ntwo\r\nthree\r\nfour\r\nfive", memoText);
    EXPECT_EQ(L"Win32", late.List->Text());
}

// A wizard page and its controls get their windows when the page is first shown: in the order the controls
// were made (so tab order and z-order are as if made at once), at the window's DPI of that moment, beside the
// pages made earlier. A window asked for makes its page's windows without showing them; a control that is
// windowless by itself stays so, as does every control of a windowless form.
TEST(DeferredControls, AWizardPagesWindowsAppearWhenItIsFirstShownInTheOrderTheyWereMade) {
    TestForm form;
    using K = TWizardButtonKind;
    TWizard* wizard = TWizard::Create(form, {.Common = {.Bounds = {0, 0, 640, 400}}, .RouteMapWidth = 120});
    TWizardPage* one = wizard->AddPage({.Title = L"One", .VisibleButtons = {K::bkNext, K::bkCancel}});
    TWizardPage* two = wizard->AddPage({.Title = L"Two", .VisibleButtons = {K::bkBack, K::bkNext}});
    TWizardPage* three = wizard->AddPage({.Title = L"Three", .VisibleButtons = {K::bkBack, K::bkFinish}});
    TEdit* first = TEdit::Create(*one, {.Common = {.Bounds = {10, 10, 100, 21}}});
    TEdit* a = TEdit::Create(*two, {.Common = {.Bounds = {10, 10, 100, 21}}});
    TPanel* hiddenPanel =
        TPanel::Create(*two, {.Common = {.Bounds = {10, 40, 200, 40}, .Visible = false}, .ParentColor = true});
    TEdit* inPanel = TEdit::Create(*hiddenPanel, {.Common = {.Bounds = {5, 5, 100, 21}}});
    TComboBox* selector = TComboBox::Create(
        *two, {.Common = {.Bounds = {10, 90, 100, 21}, .Visible = false, .Windowless = true}, .Items = {L"x"}});
    TButton* b = TButton::Create(*two, {.Common = {.Bounds = {10, 120, 75, 25}}, .Caption = L"b"});
    TCheckBox* c = TCheckBox::Create(*two, {.Common = {.Bounds = {10, 150, 120, 20}}, .Caption = L"c"});
    TEdit* onThree = TEdit::Create(*three, {.Common = {.Bounds = {10, 10, 100, 21}}});
    wizard->SetActivePage(one);
    form.Show();

    EXPECT_NE(nullptr, first->ExistingHandle());
    for (TControl* control : std::initializer_list<TControl*>{two, a, hiddenPanel, inPanel, b, c, three, onThree})
        EXPECT_EQ(nullptr, control->ExistingHandle());
    EXPECT_EQ(1, ClassCount(wizard->ExistingHandle(), L"QZWizardPage"));
    EXPECT_EQ(nullptr, wizard->Button(K::bkBack)->ExistingHandle());  // not shown on the first page

    // Asking for a window of the third page makes that page's windows, hidden, and behind the pages before it.
    const HWND edit = onThree->Handle();
    ASSERT_NE(nullptr, edit);
    EXPECT_EQ(edit, onThree->ExistingHandle());
    EXPECT_NE(nullptr, three->ExistingHandle());
    EXPECT_FALSE(IsWindowVisible(three->ExistingHandle()));
    EXPECT_FALSE(onThree->Showing());
    EXPECT_EQ(nullptr, two->ExistingHandle());
    EXPECT_EQ(WindowsOf(*wizard), ChildWindows(wizard->ExistingHandle()));

    // The DPI changes while the page is deferred: its windows are made for the new one.
    RECT suggested{0, 0, 960, 600};
    SendMessageW(form.Handle(), WM_DPICHANGED, MAKEWPARAM(144, 144), reinterpret_cast<LPARAM>(&suggested));
    wizard->Button(K::bkNext)->Click();
    ASSERT_EQ(two, wizard->ActivePage());
    ASSERT_NE(nullptr, two->ExistingHandle());
    EXPECT_TRUE(two->Showing());
    EXPECT_TRUE(a->Showing());
    EXPECT_FALSE(hiddenPanel->Showing());
    EXPECT_NE(nullptr, inPanel->ExistingHandle());  // made with its hidden panel
    EXPECT_EQ(nullptr, selector->ExistingHandle());
    EXPECT_EQ(nullptr, selector->Handle());
    EXPECT_EQ(L"x", selector->Item(0));
    EXPECT_EQ((std::vector<HWND>{a->ExistingHandle(), hiddenPanel->ExistingHandle(), b->ExistingHandle(),
                                 c->ExistingHandle()}),
              ChildWindows(two->ExistingHandle()));
    EXPECT_EQ(3, ClassCount(wizard->ExistingHandle(), L"QZWizardPage"));
    EXPECT_EQ(WindowsOf(*wizard), ChildWindows(wizard->ExistingHandle()));
    // The Back button, made before Next and Cancel, is first shown now.
    EXPECT_TRUE(wizard->Button(K::bkBack)->Showing());
    EXPECT_EQ(WindowsOf(*wizard->Button(K::bkBack)->Parent()),
              ChildWindows(wizard->Button(K::bkBack)->Parent()->ExistingHandle()));
    EXPECT_EQ(b->ExistingHandle(), GetNextDlgTabItem(form.Handle(), a->ExistingHandle(), FALSE));
    const RECT placed = b->ClientBoundsInParent();
    EXPECT_EQ(15, placed.left);
    EXPECT_EQ(180, placed.top);
    EXPECT_EQ(113, placed.right - placed.left);
    EXPECT_EQ(SendMessageW(first->ExistingHandle(), WM_GETFONT, 0, 0),
              SendMessageW(a->ExistingHandle(), WM_GETFONT, 0, 0));

    TestForm windowless(true);
    TWizard* quiet = TWizard::Create(windowless, {.Common = {.Bounds = {0, 0, 640, 400}}});
    quiet->AddPage({.Title = L"One", .VisibleButtons = {K::bkNext}});
    TWizardPage* second = quiet->AddPage({.Title = L"Two", .VisibleButtons = {K::bkBack}});
    TEdit* field = TEdit::Create(*second, {.Common = {.Bounds = {10, 10, 100, 21}}, .Text = L"t"});
    quiet->SetActivePage(second);
    EXPECT_EQ(nullptr, field->Handle());
    EXPECT_FALSE(field->Deferred());
    EXPECT_EQ(L"t", field->Text());
}
