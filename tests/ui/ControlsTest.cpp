// The control layer on real windows: notifications reach the control that sent them, layout follows anchors
// and the window's DPI, keyboard navigation and accelerators work, and errors in handlers are reported.
#include <gtest/gtest.h>

#include <shobjidl.h>

#include <functional>
#include <thread>

#include "MessageBoxCloser.h"
#include "ScriptedDialogs.h"
#include "TestSupport.h"
#include "platform/ComApartment.h"
#include "platform/UniqueHandle.h"
#include "rtl/Exception.h"
#include "rtl/Text.h"
#include "ui/Application.h"
#include "ui/Button.h"
#include "ui/CheckListBox.h"
#include "ui/ComboBox.h"
#include "ui/Edit.h"
#include "ui/Form.h"
#include "ui/Label.h"
#include "ui/LinkLabel.h"
#include "ui/Memo.h"
#include "ui/Panel.h"
#include "ui/ProgressBar.h"
#include "ui/TaskbarProgress.h"
#include "ui/Wizard.h"

using namespace ui;

namespace {

class TestForm : public TForm {
public:
    TestForm(int width, int height, bool windowless = false) {
        TFormArgs args;
        args.Windowless = windowless;
        args.Caption = L"test";
        args.ClientWidth = width;
        args.ClientHeight = height;
        args.Color = clWhite;
        args.MainForm = false;
        CreateForm(args);
    }
    // Runs before TForm's own destructor, so the window is gone before the base part is torn down.
    ~TestForm() override { DestroyHandle(); }
};

// Relative to the parent, in the same terms as the Bounds a control is created with, so expected
// values do not depend on where the form lies on the screen.
RECT Rect(const TControl& c) { return c.ClientBoundsInParent(); }
int Width(const RECT& r) { return r.right - r.left; }
int Height(const RECT& r) { return r.bottom - r.top; }

}  // namespace

// The handler counts before it throws, so the count shows that it ran and the vector shows where
// its error went.
TEST(Controls, ClickReachesTheButtonAndAnErrorInItsHandlerIsReportedNotThrown) {
    TestForm form(300, 200);
    TButton* b = TButton::Create(form, {.Common = {.Bounds = {10, 10, 75, 25}}, .Caption = L"&Go"});
    std::vector<std::wstring> reported;
    // A C++ exception cannot be relied on to pass through Windows' message dispatch, so the error
    // is expected here and not as a throw out of Click.
    form.OnException = [&](std::exception_ptr e) { reported.push_back(ExceptionMessage(e)); };
    int clicks = 0;
    b->OnClick = [&](TButton&) {
        ++clicks;
        throw Exception(L"boom");
    };
    form.Show();
    // Click answers whether the press took place, not whether the handler succeeded: it is true
    // although the handler throws.
    EXPECT_TRUE(b->Click());
    EXPECT_EQ(1, clicks);
    ASSERT_EQ(1u, reported.size());
    EXPECT_EQ(L"boom", reported[0]);
    EXPECT_EQ(L"&Go", b->Caption());

    // A disabled button refuses the press: Click returns false and the count stays at 1.
    b->SetEnabled(false);
    EXPECT_FALSE(b->Click());
    EXPECT_EQ(1, clicks);
}

TEST(Controls, AWindowLeadsToItsControlWhileItLivesAndToNothingOnceDestroyed) {
    TestForm form(300, 200);
    TButton* button = TButton::Create(form, {.Common = {.Bounds = {10, 10, 75, 25}}, .Caption = L"&Go"});
    // Kept in a variable because the button no longer gives out this handle once its window is
    // destroyed.
    const HWND buttonWindow = button->Handle();
    EXPECT_EQ(button, TControl::FromHandle(buttonWindow));
    EXPECT_EQ(&form, TControl::FromHandle(form.Handle()));
    // A window this layer did not make, even a child of one of its forms.
    const HWND foreign = CreateWindowExW(0, L"STATIC", L"", WS_CHILD, 0, 0, 10, 10, form.Handle(), nullptr, nullptr, nullptr);
    // A failed creation would hand a null handle to the next check, which would then prove nothing
    // about foreign windows.
    ASSERT_NE(nullptr, foreign);
    EXPECT_EQ(nullptr, TControl::FromHandle(foreign));
    // Destroyed from outside: the control has no window any more, and its old handle leads nowhere.
    DestroyWindow(buttonWindow);
    EXPECT_EQ(nullptr, TControl::FromHandle(buttonWindow));
    EXPECT_EQ(nullptr, button->ExistingHandle());
    // Taken before Close for the same reason: the old handle is needed afterwards to show that it
    // leads nowhere.
    const HWND formWindow = form.Handle();
    form.Close();
    EXPECT_EQ(nullptr, TControl::FromHandle(formWindow));
}

TEST(Controls, AnchoredControlsFollowTheDesignSizeAndEverythingScalesWithTheDpi) {
    TestForm form(400, 300);
    TPanel* panel = TPanel::Create(form, {.Common = {.Bounds = {0, 0, 400, 300}}, .Color = clWhite});
    panel->SetDesignSize({400, 340});  // the controls were placed for a panel 40 pixels higher
    // Anchored right and bottom, it moves with those edges and keeps its size; the panel below,
    // anchored on all four sides, changes its size instead.
    TButton* bottomRight = TButton::Create(
        *panel, {.Common = {.Bounds = {300, 300, 90, 25}, .Anchors = akRight | akBottom}, .Caption = L"x"});
    TPanel* stretched = TPanel::Create(
        *panel, {.Common = {.Bounds = {10, 10, 380, 280}, .Anchors = akLeft | akTop | akRight | akBottom}});
    // Given a position but no size, so the width measured below has to come from the text.
    TLabel* label = TLabel::Create(*panel, {.Common = {.Bounds = {10, 5}}, .Caption = L"Some text"});
    form.Show();

    // The panel is 40 pixels lower than its design height: the button moves up from 300 to 260 and
    // the stretched panel shrinks from 280 to 240. The design width equals the real one, so
    // nothing changes horizontally.
    EXPECT_EQ(260, Rect(*bottomRight).top);
    EXPECT_EQ(300, Rect(*bottomRight).left);
    EXPECT_EQ(240, Height(Rect(*stretched)));
    EXPECT_EQ(380, Width(Rect(*stretched)));
    int labelWidth96 = Width(Rect(*label));
    EXPECT_GT(labelWidth96, 20);

    RECT suggested{100, 100, 800, 700};
    // Plays the move to a 150 % monitor (144 / 96). The first parameter carries the new DPI for
    // both axes, the second points to the suggested window rectangle.
    SendMessageW(form.Handle(), WM_DPICHANGED, MAKEWPARAM(144, 144), reinterpret_cast<LPARAM>(&suggested));
    EXPECT_EQ(144u, form.CurrentDpi());
    RECT client;
    GetClientRect(form.Handle(), &client);
    // The client area is the old one times 1.5, 400 by 300 becoming 600 by 450. It does not follow
    // from the suggested rectangle, which is 700 by 600 outside.
    EXPECT_EQ(600, client.right);
    EXPECT_EQ(450, client.bottom);
    // The positions already adjusted by the anchors are what scales: 260 becomes 390, 300 becomes
    // 450, the width 90 becomes 135 and the height 240 becomes 360.
    EXPECT_EQ(390, Rect(*bottomRight).top);
    EXPECT_EQ(450, Rect(*bottomRight).left);
    EXPECT_EQ(135, Width(Rect(*bottomRight)));
    EXPECT_EQ(360, Height(Rect(*stretched)));
    // Text widths do not grow exactly with the DPI, so a factor of 1.3 is enough here: a label 60
    // pixels wide must come out wider than 78.
    EXPECT_GT(Width(Rect(*label)), labelWidth96 * 13 / 10);
}

// The icon's side in pixels and the colour of its middle pixel (0x00RRGGBB), read back from the window.
struct TIconSeen {
    // Both stay 0 when the window has no icon, so a missing icon fails the size checks.
    int Side = 0;
    DWORD Middle = 0;
};
// Asks the window itself through WM_GETICON, so it sees what was really set there. The icon handle
// still belongs to the window and is not destroyed here.
TIconSeen SeeIcon(HWND window, WPARAM which) {
    TIconSeen seen;
    HICON icon = reinterpret_cast<HICON>(SendMessageW(window, WM_GETICON, which, 0));
    ICONINFO info{};
    if (!icon || !GetIconInfo(icon, &info)) return seen;
    // GetIconInfo creates both bitmaps for the caller, so both need an owner, although the mask is
    // not looked at.
    unique_hbitmap color(info.hbmColor), mask(info.hbmMask);
    BITMAP bm{};
    GetObjectW(color.get(), sizeof bm, &bm);
    seen.Side = bm.bmWidth;
    BITMAPINFO bi{};
    // The negative height asks for rows from top to bottom, so that a pixel's index is row times
    // width plus column.
    bi.bmiHeader = {sizeof bi.bmiHeader, bm.bmWidth, -bm.bmHeight, 1, 32, BI_RGB, 0, 0, 0, 0, 0};
    std::vector<DWORD> pixels(static_cast<size_t>(bm.bmWidth) * bm.bmHeight);
    unique_hdc_window screen = GetWindowDc(nullptr);
    GetDIBits(screen.get().Dc, color.get(), 0, bm.bmHeight, pixels.data(), &bi, DIB_RGB_COLORS);
    // For a 32-pixel icon this is index 16 * 32 + 16 = 528. The mask drops the top byte, which is
    // not part of the colour.
    seen.Middle = pixels[static_cast<size_t>(bm.bmHeight / 2) * bm.bmWidth + bm.bmWidth / 2] & 0xFFFFFF;
    return seen;
}

TEST(Controls, TheFormsIconIsItsPictureAtTheSizesOfItsDpiAndChangesAtOnce) {
    // The middle of the logo is the stem of its "T", in the logo's blue (9, 110, 169).
    const DWORD stemBlue = 0x096EA9;
    TestForm form(200, 100);
    form.SetIconPicture(TPictureKind::pkLogo);
    form.Show();
    // Before any DPI message the sizes are those the system reports for large and small icons.
    EXPECT_EQ(GetSystemMetrics(SM_CXICON), SeeIcon(form.Handle(), ICON_BIG).Side);
    EXPECT_EQ(GetSystemMetrics(SM_CXSMICON), SeeIcon(form.Handle(), ICON_SMALL).Side);
    EXPECT_EQ(stemBlue, SeeIcon(form.Handle(), ICON_BIG).Middle);

    // Changed while shown: on the window at once; a new DPI draws it again at that DPI's size.
    form.SetIconPicture(TPictureKind::pkTick);
    EXPECT_NE(stemBlue, SeeIcon(form.Handle(), ICON_BIG).Middle);
    form.SetIconPicture(TPictureKind::pkLogo);
    RECT suggested{100, 100, 500, 400};
    SendMessageW(form.Handle(), WM_DPICHANGED, MAKEWPARAM(192, 192), reinterpret_cast<LPARAM>(&suggested));
    // 192 is twice 96, so a small icon of 16 pixels must come back with 32. The system metric
    // itself is not changed by the message sent to the form, which is why it is doubled here.
    EXPECT_EQ(2 * GetSystemMetrics(SM_CXSMICON), SeeIcon(form.Handle(), ICON_SMALL).Side);
    EXPECT_EQ(stemBlue, SeeIcon(form.Handle(), ICON_BIG).Middle);
}

TEST(Controls, CheckListTogglesWithSpaceAndKeepsTheNumberOfEachLine) {
    TestForm form(300, 200);
    TCheckListBox* list = TCheckListBox::Create(form, {.Common = {.Bounds = {10, 10, 200, 150}}});
    // The numbers differ from the line indexes 0 and 1, so a list that mixed up the two would
    // fail.
    list->Add(L"first", 7);
    list->Add(L"second", 3);
    form.Show();
    EXPECT_EQ(7, list->ItemData(0));
    EXPECT_EQ(3, list->ItemData(1));
    EXPECT_FALSE(list->Checked(0));

    int toggled = -1;
    list->OnClickCheck = [&](TCheckListBox&, int index) { toggled = index; };
    list->SetFocus();
    // The space key acts on the line with the caret. Putting it on the second line shows that the
    // first one is left alone.
    SendMessageW(list->Handle(), LB_SETCARETINDEX, 1, FALSE);
    SendMessageW(list->Handle(), WM_CHAR, L' ', 0);
    EXPECT_TRUE(list->Checked(1));
    EXPECT_FALSE(list->Checked(0));
    EXPECT_EQ(1, toggled);

    // A click on the first line's box ticks it.
    RECT item;
    SendMessageW(list->Handle(), LB_GETITEMRECT, 0, reinterpret_cast<LPARAM>(&item));
    LPARAM at = MAKELPARAM(item.left + 5, (item.top + item.bottom) / 2);
    SendMessageW(list->Handle(), WM_LBUTTONDOWN, MK_LBUTTON, at);
    SendMessageW(list->Handle(), WM_LBUTTONUP, 0, at);
    EXPECT_TRUE(list->Checked(0));
    // With two lines, 2 is the first index past the end.
    EXPECT_THROW(list->Checked(2), EListError);
}

TEST(Controls, LinkLabelOpensOnClickAndOnEnterAndCarriesItsToolTip) {
    TestForm form(300, 200);
    // Created before the link although it lies below it: tab order follows creation, so the link
    // comes next after the button.
    TButton* before = TButton::Create(form, {.Common = {.Bounds = {10, 60, 75, 25}}, .Caption = L"b"});
    TLinkLabel* link = TLinkLabel::Create(
        form, {.Common = {.Bounds = {10, 10}}, .Caption = L"www.example.com", .Hint = L"Example site"});
    int clicks = 0;
    link->OnClick = [&](TLinkLabel&) { ++clicks; };
    form.Show();
    EXPECT_TRUE(link->Font().Underline);
    EXPECT_EQ(L"Example site", link->Hint());
    link->Click();
    EXPECT_EQ(1, clicks);

    // Tab from the button reaches the link; Enter there opens it.
    before->SetFocus();
    EXPECT_EQ(link->Handle(), GetNextDlgTabItem(form.Handle(), before->Handle(), FALSE));
    link->SetFocus();
    MSG msg{link->Handle(), WM_KEYDOWN, VK_RETURN, 0, 0, {}};
    // Does what a message loop does: the form layer looks at the key first, and it is dispatched
    // only if not taken there. The count of 2 also shows that the key did not open the link twice.
    if (!TForm::PreTranslateMessage(msg)) DispatchMessageW(&msg);
    EXPECT_EQ(2, clicks);
}

TEST(Controls, WizardMovesOnNextUnlessStoppedAndShowsEachPagesButtons) {
    TestForm form(500, 300);
    TWizard* wizard = TWizard::Create(form, {.Common = {.Bounds = {0, 0, 500, 300}}, .RouteMapWidth = 120});
    using K = TWizardButtonKind;
    TWizardPage* one = wizard->AddPage({.Title = L"One", .VisibleButtons = {K::bkNext, K::bkCancel}});
    TWizardPage* two = wizard->AddPage({.Title = L"Two", .VisibleButtons = {K::bkBack, K::bkNext, K::bkCancel}});
    // Back is enabled here but not visible, and Cancel is neither, so the checks at the end can
    // tell the two settings apart.
    TWizardPage* three = wizard->AddPage(
        {.Title = L"Three", .VisibleButtons = {K::bkFinish}, .EnabledButtons = {K::bkBack, K::bkFinish}});
    // Captured by reference, so the test can let the same handler first refuse and then allow the
    // move.
    bool stop = true;
    int nextPresses = 0;
    one->OnNextButtonClick = [&](TWizardPage&, bool& Stop) {
        ++nextPresses;
        Stop = stop;
    };
    // Records each page entered with the page it was entered from, to be checked as one sequence
    // at the end.
    std::vector<std::pair<TWizardPage*, TWizardPage*>> entered;
    for (auto* p : {one, two, three})
        p->OnEnterPage = [&](TWizardPage& page, TWizardPage* from) { entered.push_back({&page, from}); };
    int cancels = 0;
    wizard->OnCancelButtonClick = [&](TWizard&) { ++cancels; };
    // This first activation already counts as entering a page; with no page before it, the origin
    // recorded is null.
    wizard->SetActivePage(one);
    form.Show();

    EXPECT_EQ((std::vector<std::wstring>{L"One", L"Two", L"Three"}), wizard->RouteMap()->Titles());
    EXPECT_EQ(0, wizard->RouteMap()->MarkedIndex());
    EXPECT_FALSE(wizard->Button(K::bkBack)->Visible());
    EXPECT_TRUE(wizard->Button(K::bkNext)->Showing());
    EXPECT_EQ(L"&Next >", wizard->Button(K::bkNext)->Caption());

    // Refused by the handler: the page stays, and no entry is recorded.
    wizard->Button(K::bkNext)->Click();
    EXPECT_EQ(one, wizard->ActivePage());
    stop = false;
    wizard->Button(K::bkNext)->Click();
    EXPECT_EQ(two, wizard->ActivePage());
    EXPECT_EQ(2, nextPresses);
    EXPECT_EQ(1, wizard->RouteMap()->MarkedIndex());
    EXPECT_TRUE(two->Showing());
    EXPECT_FALSE(one->Showing());

    // Set on the page, seen on the wizard's button, because this page is the active one.
    two->SetButtonEnabled(K::bkNext, false);
    EXPECT_FALSE(wizard->Button(K::bkNext)->Enabled());
    two->SetButtonEnabled(K::bkNext, true);
    EXPECT_TRUE(wizard->Button(K::bkNext)->Enabled());

    // Escape presses Cancel.
    wizard->Button(K::bkBack)->SetFocus();
    // Sent to a button other than Cancel, so the press has to come from the key's meaning and not
    // from the focus.
    MSG esc{wizard->Button(K::bkBack)->Handle(), WM_KEYDOWN, VK_ESCAPE, 0, 0, {}};
    EXPECT_TRUE(TForm::PreTranslateMessage(esc));
    EXPECT_EQ(1, cancels);

    // The Back accelerator (Alt+B) goes back.
    MSG alt{wizard->Button(K::bkNext)->Handle(), WM_SYSCHAR, L'b', 1 << 29, 0, {}};
    EXPECT_TRUE(TForm::PreTranslateMessage(alt));
    // Lets a press that is queued and not carried out at once take effect before the page is
    // checked.
    TestSupport::PumpMessages(20);
    EXPECT_EQ(one, wizard->ActivePage());

    // Goes there directly from the first page, so neither the second page nor its Next button is
    // involved.
    wizard->SetActivePage(three);
    EXPECT_FALSE(wizard->Button(K::bkBack)->Visible());
    EXPECT_TRUE(wizard->Button(K::bkBack)->Enabled());
    EXPECT_FALSE(wizard->Button(K::bkNext)->Visible());
    EXPECT_TRUE(wizard->Button(K::bkFinish)->Showing());
    EXPECT_FALSE(wizard->Button(K::bkCancel)->Enabled());

    // One from nowhere, two from one, one again through Back, then three. The refused Next must
    // not appear, or there would be five.
    ASSERT_EQ(4u, entered.size());
    EXPECT_EQ(one, entered[0].first);
    EXPECT_EQ(nullptr, entered[0].second);
    EXPECT_EQ(two, entered[1].first);
    EXPECT_EQ(one, entered[1].second);
    EXPECT_EQ(one, entered[2].first);
    EXPECT_EQ(three, entered[3].first);
}

// A page off the route is shown only by SetActivePage: the route map neither lists nor marks it, and Next and
// Back lead neither to it nor away from it.
TEST(Controls, WizardPageOffTheRouteIsReachedOnlyFromCode) {
    TestForm form(500, 300);
    TWizard* wizard = TWizard::Create(form, {.Common = {.Bounds = {0, 0, 500, 300}}, .RouteMapWidth = 120});
    using K = TWizardButtonKind;
    TWizardPage* one = wizard->AddPage({.Title = L"One", .VisibleButtons = {K::bkNext, K::bkCancel}});
    // Added between the two others, so a wizard that simply took the next page added would land
    // here.
    TWizardPage* side =
        wizard->AddPage({.Title = L"Side", .VisibleButtons = {K::bkBack, K::bkNext, K::bkCancel}, .OffRoute = true});
    TWizardPage* two = wizard->AddPage({.Title = L"Two", .VisibleButtons = {K::bkBack, K::bkNext, K::bkCancel}});
    wizard->SetActivePage(one);
    form.Show();
    // Both the titles and Pages() leave the side page out, so the indexes in the route map count
    // route pages only: the second page is at 1, not 2.
    EXPECT_EQ((std::vector<std::wstring>{L"One", L"Two"}), wizard->RouteMap()->Titles());
    EXPECT_EQ((std::vector<TWizardPage*>{one, two}), wizard->Pages());
    wizard->Button(K::bkNext)->Click();
    EXPECT_EQ(two, wizard->ActivePage());

    wizard->SetActivePage(side);
    EXPECT_TRUE(side->Showing());
    EXPECT_FALSE(two->Showing());
    // No title is marked while a page off the route is active.
    EXPECT_EQ(-1, wizard->RouteMap()->MarkedIndex());
    // The page shows both buttons and they can be pressed, yet neither press changes the page.
    wizard->Button(K::bkNext)->Click();
    EXPECT_EQ(side, wizard->ActivePage());
    wizard->Button(K::bkBack)->Click();
    EXPECT_EQ(side, wizard->ActivePage());
    wizard->SetActivePage(one);
    EXPECT_EQ(0, wizard->RouteMap()->MarkedIndex());
    EXPECT_FALSE(side->Showing());
}

TEST(Controls, MemoShowsEmbeddedLineBreaksAsLinesAndEditShowsItsHint) {
    TestForm form(300, 200);
    TMemo* memo = TMemo::Create(form, {.Common = {.Bounds = {10, 10, 200, 100}}});
    TEdit* edit = TEdit::Create(form, {.Common = {.Bounds = {10, 120, 200, 21}}, .TextHint = L"Ex: C:\\x"});
    // Both kinds of line break split a line, and an empty text counts as a line of its own: three
    // calls give five lines.
    memo->AddLine(L"one\r\ntwo");
    memo->AddLine(L"");
    memo->AddLine(L"three\nfour");
    EXPECT_EQ((std::vector<std::wstring>{L"one", L"two", L"", L"three", L"four"}), memo->Lines());
    memo->Clear();
    // A cleared memo has no lines at all, not a single empty one.
    EXPECT_TRUE(memo->Lines().empty());
    EXPECT_EQ(L"Ex: C:\\x", edit->TextHint());
}

// Lines that follow each other closely reach the edit window together, through a timer that the message
// pumping runs; none is lost or shown twice, and a Clear also drops lines that still wait.
TEST(Controls, MemoLinesInQuickSuccessionAllReachTheWindowAndClearDropsWaitingOnes) {
    TestForm form(300, 200);
    TMemo* memo = TMemo::Create(form, {.Common = {.Bounds = {10, 10, 200, 100}}});
    // Reads the text from the native window, while Lines() answers for the memo; comparing both
    // shows what has been flushed so far. The extra character holds the terminator, which the
    // final resize removes again.
    auto windowText = [&] {
        std::wstring text(static_cast<size_t>(GetWindowTextLengthW(memo->Handle())) + 1, L'\0');
        text.resize(static_cast<size_t>(GetWindowTextW(memo->Handle(), text.data(), static_cast<int>(text.size()))));
        return text;
    };
    // Runs messages for up to 200 rounds of 10 ms, roughly two seconds, and returns as soon as the
    // condition holds. The last call decides the result when the rounds run out.
    auto pumpUntil = [&](const std::function<bool()>& done) {
        for (int i = 0; i < 200 && !done(); ++i) {
            ProcessMessages();
            Sleep(10);
        }
        return done();
    };
    const std::wstring all = L"one\r\ntwo\r\nthree\r\nfour";
    memo->AddLine(L"one");
    EXPECT_EQ(L"one", windowText());  // the first line after a quiet spell shows at once
    memo->AddLine(L"two");
    memo->AddLine(L"three\nfour");
    // The memo already knows all its lines, whether or not the window shows them yet.
    EXPECT_EQ((std::vector<std::wstring>{L"one", L"two", L"three", L"four"}), memo->Lines());
    EXPECT_TRUE(pumpUntil([&] { return windowText() == all; })) << Text::ToUtf8(windowText());
    // Gives a second, unwanted flush time to happen: lines written twice would show up in the text
    // now.
    Sleep(2 * TMemo::kFlushIntervalMs);
    ProcessMessages();
    EXPECT_EQ(all, windowText());

    // After the quiet spell above, the first line shows at once and the second waits, so Clear has
    // both a shown and a waiting line to remove.
    memo->AddLine(L"five");
    memo->AddLine(L"six");
    memo->Clear();
    // Long enough for a timer left over from before Clear to fire and bring the waiting line back,
    // if it could.
    Sleep(2 * TMemo::kFlushIntervalMs);
    ProcessMessages();
    EXPECT_EQ(L"", windowText());
    EXPECT_TRUE(memo->Lines().empty());
    memo->AddLine(L"seven");
    // Waits and does not compare at once, because this line may either show immediately or go
    // through the timer.
    EXPECT_TRUE(pumpUntil([&] { return windowText() == L"seven"; })) << Text::ToUtf8(windowText());
}

TEST(Controls, SystemMessageBoxShowsTheTextAndReturnsTheButtonPressed) {
    const std::wstring caption = L"QZ message box test";
    std::wstring shown;
    // The message box blocks the calling thread until it is answered, so a second thread has to
    // find it by its caption and press Yes.
    std::thread answerer([&] {
        for (int i = 0; i < 200; ++i) {
            if (HWND box = FindWindowW(L"#32770", caption.c_str())) {
                wchar_t text[256] = L"";
                // 0xFFFF is the id of the control that holds a message box's text.
                GetDlgItemTextW(box, 0xFFFF, text, 256);
                shown = text;
                // Posted, not sent, so that this thread does not wait for the box to finish its
                // work.
                PostMessageW(box, WM_COMMAND, MAKEWPARAM(IDYES, BN_CLICKED), 0);
                return;
            }
            Sleep(25);
        }
    });
    TSystemMessageDialogs dialogs;
    int answer = dialogs.ShowMessageBox(nullptr, L"Deseja realmente cancelar a instalação?", caption,
                                    MB_ICONQUESTION | MB_YESNO);
    // Joined before the text is read: the other thread writes it, and the join makes that write
    // visible here.
    answerer.join();
    EXPECT_EQ(IDYES, answer);
    EXPECT_EQ(L"Deseja realmente cancelar a instalação?", shown);
}

TEST(Controls, AfterARealMessageBoxTheFocusGoesBackToTheControlThatHadIt) {
    TestForm form(300, 200);
    TEdit* first = TEdit::Create(form, {.Common = {.Bounds = {10, 10, 200, 21}}});
    TPanel* panel = TPanel::Create(form, {.Common = {.Bounds = {10, 40, 280, 60}}, .Color = clWhite});
    TEdit* inPanel = TEdit::Create(*panel, {.Common = {.Bounds = {5, 5, 200, 21}}});
    TButton* last = TButton::Create(form, {.Common = {.Bounds = {10, 120, 75, 25}}, .Caption = L"b"});
    form.Show();
    SetForegroundWindow(form.Handle());
    const std::wstring caption = L"QZ focus test";
    // Has to exist before the first box opens, because each ShowMessageBox below waits for an
    // answer, and it stays for all three.
    TestSupport::MessageBoxCloser closer(caption);
    TSystemMessageDialogs dialogs;
    // The edit inside the panel is a grandchild of the form, so a focus remembered only among
    // direct children would fail on it.
    for (TControl* control : std::initializer_list<TControl*>{inPanel, last, first}) {
        control->SetFocus();
        // If the control did not have the focus beforehand, the check after the box would say
        // nothing about giving it back.
        ASSERT_EQ(control->Handle(), GetFocus());
        EXPECT_EQ(IDOK, dialogs.ShowMessageBox(form.Handle(), L"texto", caption, MB_OK | MB_ICONERROR));
        // Handles the activation messages that follow the closing of the box before the focus is
        // looked at.
        TestSupport::PumpMessages(30);
        EXPECT_EQ(form.Handle(), GetActiveWindow());
        EXPECT_EQ(control->Handle(), GetFocus()) << "not on the form itself";
    }
    // One text per control: each round really showed a box and had it closed.
    EXPECT_EQ(3u, closer.Texts().size());
}

// The bar keeps its position between 0 and its maximum (at least 1), whatever order the two are set in; a
// window answers from the common control itself, a window-free form from the object.
TEST(Controls, ProgressBarKeepsItsPositionWithinItsRangeWithOrWithoutAWindow) {
    struct Case {
        int max, position;
        int expectedMax, expectedPosition;
    };
    // A position past the end is cut to the maximum (13 of 12 gives 12) and a negative one to 0. A
    // maximum of 0 or -4 is raised to 1, so position 3 then gives 1.
    const Case cases[] = {{12, 5, 12, 5}, {12, 12, 12, 12}, {12, 13, 12, 12}, {12, -1, 12, 0}, {0, 1, 1, 1}, {-4, 3, 1, 1}};
    for (const bool windowless : {false, true}) {
        SCOPED_TRACE(windowless ? "windowless" : "window");
        TestForm form(300, 100, windowless);
        TProgressBar* bar = TProgressBar::Create(form, {.Common = {.Bounds = {10, 10, 200, 18}}, .Max = 50});
        form.Show();
        // Makes sure that the two rounds really test different things: no handle in the
        // window-free form, and one in the other.
        EXPECT_EQ(windowless, bar->Handle() == nullptr);
        EXPECT_EQ(50, bar->Max());
        EXPECT_EQ(0, bar->Position());
        // The cases run on the same bar, so each starts from the range and position the previous
        // one left.
        for (const Case& c : cases) {
            SCOPED_TRACE(testing::Message() << "max " << c.max << ", position " << c.position);
            bar->SetMax(c.max);
            bar->SetPosition(c.position);
            EXPECT_EQ(c.expectedMax, bar->Max());
            EXPECT_EQ(c.expectedPosition, bar->Position());
        }
        // A maximum below the position takes the position down with it.
        bar->SetMax(10);
        bar->SetPosition(9);
        // No position is set after this, so the drop from 9 to 4 comes from the new maximum alone.
        bar->SetMax(4);
        EXPECT_EQ(4, bar->Position());
    }
}

// A drop-down list made windowless on a form that has windows: no window of its own, and every question about
// its lines, their numbers and the selection gets the answer the real list gives for the same steps.
TEST(Controls, AWindowlessListOnAFormWithWindowsAnswersAsTheRealListDoes) {
    TestForm form(300, 100);
    // Both lists get the same arguments except for the flag, so a difference in their answers
    // comes from the missing window.
    auto make = [&form](bool windowless) {
        TControlArgs common{.Bounds = {10, 10, 200, 21}, .Visible = false, .Windowless = windowless};
        return TComboBox::Create(form, {.Common = common, .Style = TComboBoxStyle::csDropDownList,
                                        .Items = {L"Delphi 7", L"Delphi 12 Athens"}, .ItemIndex = 1});
    };
    TComboBox* real = make(false);
    TComboBox* windowless = make(true);
    form.Show();
    ASSERT_NE(nullptr, real->Handle());
    EXPECT_EQ(nullptr, windowless->Handle());
    // The search starts behind the real list's window, where a child window created later would be
    // found.
    EXPECT_EQ(nullptr, FindWindowExW(form.Handle(), real->Handle(), L"ComboBox", nullptr));

    // Added after creation, with a number, so that lines given at creation and lines added later
    // are both compared.
    for (TComboBox* list : {real, windowless}) list->Add(L"Delphi 13 Florence", 42);
    // (A line past the end is left out: Windows clears the selection then, as the windowless list does, and
    // Wine keeps it.)
    const int selections[] = {1, 2, 0, -1, 2};
    for (const int line : selections) {
        SCOPED_TRACE(testing::Message() << "line " << line);
        for (TComboBox* list : {real, windowless}) list->SetItemIndex(line);
        EXPECT_EQ(real->ItemIndex(), windowless->ItemIndex());
        EXPECT_EQ(real->Text(), windowless->Text());
    }
    // Stops the test before the loop if the counts differ, since asking the windowless list for a
    // line it lacks would throw.
    ASSERT_EQ(3, windowless->Count());
    for (int line = 0; line < real->Count(); ++line) {
        EXPECT_EQ(real->Item(line), windowless->Item(line));
        EXPECT_EQ(real->ItemData(line), windowless->ItemData(line));
    }
    // Compared with fixed values as well, because two lists that were wrong in the same way would
    // agree with each other.
    EXPECT_EQ(L"Delphi 13 Florence", windowless->Text());
    EXPECT_EQ(42, windowless->ItemData(2));
    EXPECT_FALSE(windowless->Visible());
    EXPECT_THROW(windowless->Item(3), EListError);
}

// Whether the taskbar button can show progress is the shell's to say: the object agrees with a direct call of
// the shell's taskbar list for the same window, and where the shell refuses (or has no list) the calls fail
// nothing. Without a window nothing is asked of the shell at all.
TEST(Controls, TaskbarProgressIsShownWhereTheShellTakesItAndFailsNothingElsewhere) {
    TestForm form(300, 100);
    form.Show();
    // The shell's progress calls are meant for a window whose taskbar button exists, so the
    // messages that follow showing the form are handled first.
    TestSupport::PumpMessages(30);
    // Stands as the shell's answer when the taskbar list cannot be created at all.
    HRESULT shell = E_NOINTERFACE;
    {
        // Declared before the interface pointer, so the pointer is released first and COM is still
        // initialised then.
        ComApartment com;
        ComPtr<ITaskbarList3> list;
        if (SUCCEEDED(CoCreateInstance(CLSID_TaskbarList, nullptr, CLSCTX_INPROC_SERVER, IID_ITaskbarList3, list.put_void()))) {
            // HrInit has to succeed before the other methods may be used. Each further call runs
            // only if the one before succeeded, so the variable ends up with the first refusal.
            shell = list->HrInit();
            if (SUCCEEDED(shell)) shell = list->SetProgressValue(form.Handle(), 1, 4);
            if (SUCCEEDED(shell)) shell = list->SetProgressState(form.Handle(), TBPF_ERROR);
            // Takes the progress off the button again, so the object below starts from a plain
            // one.
            if (SUCCEEDED(shell)) shell = list->SetProgressState(form.Handle(), TBPF_NOPROGRESS);
        }
    }
    {
        TTaskbarProgress progress(form.Handle());
        // Ends with no progress for the same reason. Where the shell refuses, these calls must
        // simply return.
        for (const TTaskbarState state : {TTaskbarState::tsNormal, TTaskbarState::tsError, TTaskbarState::tsNone})
            progress.Show(state, 3, 12);
        EXPECT_EQ(SUCCEEDED(shell), progress.Available()) << std::hex << shell;
    }
    // With no window, Show must return quietly and the object must report that progress is not
    // available, whatever the shell said above.
    TTaskbarProgress none(nullptr);
    none.Show(TTaskbarState::tsError, 1, 2);
    EXPECT_FALSE(none.Available());
}
