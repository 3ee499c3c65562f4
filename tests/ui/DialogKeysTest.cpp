// The form as a dialog box at the keyboard and on a small screen, on real windows: children that ask their
// parent to close or to move the focus, focus kept through disabling and message boxes, accelerators outside
// the caption, the window shrunk to a work area, list lines shortened with a tool-tip, and the folder pickers
// opened on a start folder.
#include <gtest/gtest.h>

#include <shlobj.h>

#include <atomic>
#include <thread>

#include "KeyboardInput.h"
#include "MessageBoxCloser.h"
#include "TestSupport.h"
#include "rtl/Text.h"
#include "ui/Button.h"
#include "ui/FolderBrowser.h"
#include "ui/Form.h"
#include "ui/ListBox.h"
#include "ui/Memo.h"
#include "ui/MessageDialogs.h"
#include "ui/Panel.h"

using namespace ui;
using namespace TestSupport;

namespace {

class TestForm : public TForm {
public:
    explicit TestForm(int width = 400, int height = 300, int minHeight = 0) {
        TFormArgs args;
        args.Caption = L"keys";
        args.ClientWidth = width;
        args.ClientHeight = height;
        args.MinClientHeight = minHeight;
        args.Color = clWhite;
        args.MainForm = false;
        CreateForm(args);
    }
    ~TestForm() override { DestroyHandle(); }
};

std::wstring WindowText(HWND h) {
    wchar_t text[128] = L"";
    GetWindowTextW(h, text, 128);
    return text;
}

// EnumThreadWindows: the first shown, enabled dialog box into *found.
BOOL CALLBACK FindShownDialog(HWND h, LPARAM found) {
    wchar_t name[16] = L"";
    GetClassNameW(h, name, 16);
    if (std::wstring(name) == L"#32770" && IsWindowVisible(h) && IsWindowEnabled(h)) {
        *reinterpret_cast<HWND*>(found) = h;
        return FALSE;
    }
    return TRUE;
}

// The first text field under a window (depth first), or nullptr.
HWND FindNameField(HWND parent) {
    for (HWND child = GetWindow(parent, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT)) {
        wchar_t name[16] = L"";
        GetClassNameW(child, name, 16);
        if (_wcsicmp(name, L"Edit") == 0 && IsWindowVisible(child)) return child;
        if (HWND inner = FindNameField(child)) return inner;
    }
    return nullptr;
}

}  // namespace

// A multi-line edit asks its parent to close on Escape, and to move the focus on Tab: inside the form that is
// the form's Escape and Tab, and the panel it sits on stays.
TEST(DialogKeys, AChildAskingItsParentToCloseOrMoveTheFocusIsHeardAsTheFormsKey) {
    TestForm form;
    TPanel* panel = TPanel::Create(form, {.Common = {.Bounds = {10, 10, 300, 150}}});
    TMemo* memo = TMemo::Create(*panel, {.Common = {.Bounds = {5, 5, 200, 100}}});
    TButton* ok = TButton::Create(form, {.Common = {.Bounds = {10, 200, 75, 25}}, .Caption = L"OK"});
    TButton* cancel = TButton::Create(form, {.Common = {.Bounds = {100, 200, 75, 25}}, .Caption = L"Cancel", .Cancel = true});
    int cancels = 0, oks = 0;
    cancel->OnClick = [&](TButton&) { ++cancels; };
    ok->OnClick = [&](TButton&) { ++oks; };
    form.SetDefaultButton(ok);
    form.Show();
    SetForegroundWindow(form.Handle());
    RunWindowMessages(30);

    SendMessageW(panel->Handle(), WM_CLOSE, 0, 0);
    EXPECT_EQ(1, cancels);
    EXPECT_TRUE(IsWindow(panel->Handle()));
    EXPECT_TRUE(memo->Showing());

    // The keys themselves, with the focus in the memo: Escape is Cancel, Enter the default button, Tab moves on;
    // none of them moves the focus out of the memo but Tab.
    memo->SetFocus();
    PressKey(VK_ESCAPE);
    EXPECT_EQ(2, cancels);
    EXPECT_TRUE(memo->Focused());
    PressKey(VK_RETURN);
    EXPECT_EQ(1, oks);
    EXPECT_TRUE(memo->Focused());
    EXPECT_EQ(L"", memo->Caption());
    PressKey(VK_TAB);
    EXPECT_TRUE(ok->Focused());
    SendMessageW(panel->Handle(), WM_NEXTDLGCTL, 0, 0);
    EXPECT_TRUE(cancel->Focused());
    SendMessageW(panel->Handle(), WM_NEXTDLGCTL, 1, 0);
    EXPECT_TRUE(ok->Focused());
    EXPECT_TRUE(panel->Showing());
}

// A control disabled while it has the focus gets it back when enabled again, unless the focus went elsewhere;
// a window activated again with the focus nowhere gives it to its active control.
TEST(DialogKeys, TheFocusComesBackToADisabledControlAndNeverStaysNowhere) {
    TestForm form;
    TButton* run = TButton::Create(form, {.Common = {.Bounds = {10, 10, 75, 25}}, .Caption = L"Run"});
    TButton* other = TButton::Create(form, {.Common = {.Bounds = {100, 10, 75, 25}}, .Caption = L"Other"});
    form.SetActiveControl(other);
    form.Show();
    SetForegroundWindow(form.Handle());
    RunWindowMessages(30);

    run->SetFocus();
    run->SetEnabled(false);
    EXPECT_FALSE(run->Focused());
    run->SetEnabled(true);
    EXPECT_TRUE(run->Focused());

    // The focus taken by another control meanwhile stays there.
    run->SetEnabled(false);
    other->SetFocus();
    run->SetEnabled(true);
    EXPECT_TRUE(other->Focused());

    // Disabled before a real message box and still disabled when it closes (so the active control, the same
    // one, cannot take the focus): enabled afterwards, it gets the focus.
    form.SetActiveControl(run);
    run->SetFocus();
    run->SetEnabled(false);
    {
        MessageBoxCloser closer(L"Focus");
        TSystemMessageDialogs().ShowMessageBox(form.Handle(), L"box", L"Focus", MB_OK);
        ASSERT_EQ(1u, closer.Texts().size());
    }
    RunWindowMessages(30);
    EXPECT_FALSE(other->Focused());
    run->SetEnabled(true);
    EXPECT_TRUE(run->Focused());

    // Focus nowhere when the box opens, and the control stays disabled: the active control takes it.
    form.SetActiveControl(other);
    run->SetFocus();
    run->SetEnabled(false);
    {
        MessageBoxCloser closer(L"Focus");
        TSystemMessageDialogs().ShowMessageBox(form.Handle(), L"box", L"Focus", MB_OK);
    }
    RunWindowMessages(30);
    EXPECT_EQ(form.Handle(), GetActiveWindow());
    EXPECT_TRUE(other->Focused());
}

TEST(DialogKeys, AnAcceleratorLetterIsUnderlinedWithoutChangingTheCaption) {
    TestForm form;
    TButton* run = TButton::Create(form, {.Common = {.Bounds = {10, 10, 90, 25}}, .Caption = L"Instalar", .Accelerator = L'i'});
    TButton* own = TButton::Create(form, {.Common = {.Bounds = {10, 40, 90, 25}}, .Caption = L"&Next >", .Accelerator = L'x'});
    struct Case {
        const wchar_t* Caption;
        const wchar_t* Shown;
    };
    for (const Case& c : {Case{L"Instalar", L"&Instalar"}, Case{L"Compilar", L"Comp&ilar"}, Case{L"Sobre", L"Sobre"},
                          Case{L"R&&D install", L"R&&D &install"}}) {
        run->SetCaption(c.Caption);
        EXPECT_EQ(c.Caption, run->Caption());
        EXPECT_EQ(c.Shown, WindowText(run->Handle()));
    }
    // A caption that marks its own accelerator keeps it.
    EXPECT_EQ(L"&Next >", own->Caption());
    EXPECT_EQ(L"&Next >", WindowText(own->Handle()));

    int runs = 0;
    run->SetCaption(L"Instalar");
    run->OnClick = [&](TButton&) { ++runs; };
    form.Show();
    SetForegroundWindow(form.Handle());
    RunWindowMessages(30);
    own->SetFocus();
    PressKey('I', {VK_MENU});
    EXPECT_EQ(1, runs);
}

// The window takes its client size where the work area has room; on a lower work area it gets lower down to its
// minimum, inside the area, and anchored children follow; below the minimum it keeps its top in the area.
TEST(DialogKeys, TheWindowFitsTheWorkAreaDownToItsMinimumClientSize) {
    TestForm form(400, 300, 240);
    TPanel* bottom = TPanel::Create(form, {.Common = {.Bounds = {0, 260, 400, 40}, .Anchors = akLeft | akRight | akBottom}});
    TPanel* fill = TPanel::Create(form, {.Common = {.Bounds = {0, 0, 400, 260}, .Anchors = akLeft | akTop | akRight | akBottom}});
    form.Show();
    RECT window0, client0;
    GetWindowRect(form.Handle(), &window0);
    GetClientRect(form.Handle(), &client0);
    const int frameHeight = (window0.bottom - window0.top) - client0.bottom;
    struct Case {
        const char* Name;
        RECT Work;
        int ClientHeight;
        bool Inside;
    };
    const Case cases[] = {
        {"room", {0, 0, 1000, 800}, 300, true},
        {"lower", {50, 20, 1000, 20 + 270 + frameHeight}, 270, true},
        {"at the minimum", {0, 0, 1000, 240 + frameHeight}, 240, true},
        {"below the minimum", {0, 100, 1000, 100 + 200}, 240, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        form.PlaceInWorkArea(c.Work);
        RECT window, client;
        GetWindowRect(form.Handle(), &window);
        GetClientRect(form.Handle(), &client);
        EXPECT_EQ(400, client.right);
        EXPECT_EQ(c.ClientHeight, client.bottom);
        EXPECT_GE(window.left, c.Work.left);
        EXPECT_GE(window.top, c.Work.top);
        if (c.Inside) {
            EXPECT_LE(window.bottom, c.Work.bottom);
            // Centred.
            EXPECT_LE(std::abs((window.left - c.Work.left) - (c.Work.right - window.right)), 1);
        } else {
            EXPECT_EQ(c.Work.top, window.top);
        }
        const RECT b = bottom->ClientBoundsInParent(), f = fill->ClientBoundsInParent();
        EXPECT_EQ(client.bottom, b.bottom);
        EXPECT_EQ(40, b.bottom - b.top);
        EXPECT_EQ(b.top, f.bottom);
    }
}

// Lines wider than the list are drawn shortened: a path keeps its start and its last name around the
// ellipsis, other text ends in one; the line under the mouse shows whole in the tool-tip when it is shortened.
TEST(DialogKeys, LongListLinesAreShortenedWithTheWholeLineInTheToolTip) {
    TestForm form(800, 200);
    TListBox* list = TListBox::Create(form, {.Common = {.Bounds = {10, 10, 200, 80}}, .ShortenLongLines = true});
    const std::wstring path = L"Pasta: C:\\Program Files (x86)\\Embarcadero\\Studio\\20.0\\Lib\\Delphi\\LibD26";
    const std::wstring words = L"Uma linha de texto comprida demais para caber na lista inteira";
    const std::wstring shortLine = L"Lib: C:\\Lib\\D7";
    list->Add(path);
    list->Add(words);
    list->Add(shortLine);
    form.Show();
    const std::wstring shownPath = list->ShownText(0), shownWords = list->ShownText(1);
    EXPECT_EQ(0u, shownPath.find(L"Pasta: C:\\")) << Text::ToUtf8(shownPath);
    EXPECT_TRUE(shownPath.ends_with(L"...\\LibD26")) << Text::ToUtf8(shownPath);
    EXPECT_TRUE(shownWords.ends_with(L"...")) << Text::ToUtf8(shownWords);
    EXPECT_EQ(0u, shownWords.find(L"Uma linha"));
    EXPECT_EQ(shortLine, list->ShownText(2));
    // Items keep their whole text.
    EXPECT_EQ(path, list->Item(0));

    auto hover = [&](int line) {
        RECT r{};
        SendMessageW(list->Handle(), LB_GETITEMRECT, line, reinterpret_cast<LPARAM>(&r));
        SendMessageW(list->Handle(), WM_MOUSEMOVE, 0, MAKELPARAM(r.left + 3, (r.top + r.bottom) / 2));
        return list->Hint();
    };
    EXPECT_EQ(path, hover(0));
    EXPECT_EQ(words, hover(1));
    EXPECT_EQ(L"", hover(2));
    EXPECT_EQ(path, hover(0));
    list->Clear();
    EXPECT_EQ(L"", list->Hint());

    // A wider list shows the path whole.
    list->SetBounds({10, 10, 780, 80});
    list->Add(path);
    EXPECT_EQ(path, list->ShownText(0));
}

TEST(DialogKeys, TheNearestExistingFolderGoesUpFromAPathThatIsNotThere) {
    TempFolder folder(L"nearest");
    const std::wstring base = folder.Path() + L"\\";
    struct Case {
        std::wstring Path;
        std::wstring Expected;
    };
    const Case cases[] = {
        {base, base},
        {folder.Path(), folder.Path()},
        {base + L"missing\\deeper\\", base},
        {base + L"missing", base},
        {L"C:\\", L"C:\\"},
        {L"C:\\no such folder here\\x", L"C:\\"},
        {L"", L""},
        {L"relative\\folder", L""},
        {L"B:\\nothing\\", L""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(Text::ToUtf8(c.Path));
        EXPECT_EQ(c.Expected, NearestExistingFolder(c.Path));
    }
}

// The real pickers under the window, both kinds: each opens on the start folder (the nearest that exists), so
// OK pressed at once returns that folder. A thread of its own presses OK on the picker once it shows.
TEST(DialogKeys, BothFolderPickersOpenOnTheStartFolder) {
    TestForm form;
    form.Show();
    TempFolder folder(L"picker");
    ASSERT_TRUE(CreateDirectoryW((folder / L"Inner").c_str(), nullptr));
    const std::wstring start = folder / L"Inner";
    auto longPath = [](const std::wstring& p) {
        wchar_t buffer[MAX_PATH] = L"";
        GetLongPathNameW(p.c_str(), buffer, MAX_PATH);
        std::wstring s = buffer;
        while (s.size() > 3 && s.back() == L'\\') s.pop_back();
        return s;
    };
    for (auto kind : {TShellFolderBrowser::TDialog::fdModernWhereAvailable, TShellFolderBrowser::TDialog::fdOlderBrowser}) {
        SCOPED_TRACE(kind == TShellFolderBrowser::TDialog::fdOlderBrowser ? "older browser" : "folder dialog");
        // Presses OK on the picker once it has settled, again on any box that follows it (so a picker that does
        // not take OK fails the test instead of waiting), and cancels whatever is still open after a while.
        std::atomic<bool> stop{false};
        std::vector<std::wstring> captions;
        std::thread presser([&] {
            const ULONGLONG end = GetTickCount64() + 20000;
            int presses = 0;
            while (!stop && GetTickCount64() < end) {
                HWND picker = nullptr;
                EnumThreadWindows(GetWindowThreadProcessId(form.Handle(), nullptr), FindShownDialog,
                                  reinterpret_cast<LPARAM>(&picker));
                if (picker) {
                    Sleep(700);  // the picker finishes moving to its start folder
                    captions.push_back(WindowText(picker));
                    // The folder dialog's name field, when it has one: "." names the folder it shows.
                    if (HWND name = FindNameField(picker)) SendMessageW(name, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(L"."));
                    const int button = ++presses > 3 ? IDCANCEL : IDOK;
                    PostMessageW(picker, WM_COMMAND, MAKEWPARAM(button, BN_CLICKED),
                                 reinterpret_cast<LPARAM>(GetDlgItem(picker, button)));
                    Sleep(300);
                    continue;
                }
                Sleep(50);
            }
        });
        const std::optional<std::wstring> chosen = TShellFolderBrowser(kind).BrowseForFolder(
            form.Handle(), L"Selecione o diretório", BIF_RETURNONLYFSDIRS | BIF_NEWDIALOGSTYLE | BIF_VALIDATE,
            start + L"\\not yet\\");
        stop = true;
        presser.join();
        ASSERT_TRUE(chosen.has_value());
        EXPECT_TRUE(Text::SameText(longPath(start), longPath(*chosen))) << Text::ToUtf8(*chosen);
        ASSERT_FALSE(captions.empty());
        if (kind == TShellFolderBrowser::TDialog::fdModernWhereAvailable) {
            EXPECT_EQ(L"Selecione o diretório", captions[0]);
        }
        EXPECT_EQ(1u, captions.size());
    }
}
