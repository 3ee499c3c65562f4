/*
 * Stands in for message boxes: the text goes to the console, the answer is worked out from the
 * button flags alone, and the call returns at once. The owner window and the default-button flags
 * play no part.
 */
#include "wizard/UnattendedDialogs.h"

#include "rtl/Text.h"

namespace {

const wchar_t* ButtonName(int id) {
    switch (id) {
        case IDNO: return L"No";
        case IDCANCEL: return L"Cancel";
        case IDABORT: return L"Abort";
        default: return L"OK";
    }
}

}  // namespace

int TUnattendedDialogs::NegativeAnswer(UINT flags) {
    switch (flags & MB_TYPEMASK) {
        case MB_YESNO:
        case MB_YESNOCANCEL: return IDNO;
        case MB_OKCANCEL:
        case MB_RETRYCANCEL:
        case MB_CANCELTRYCONTINUE: return IDCANCEL;
        case MB_ABORTRETRYIGNORE: return IDABORT;
        default: return IDOK;
    }
}

int TUnattendedDialogs::ShowMessageBox(HWND, const std::wstring& text, const std::wstring& caption, UINT flags) {
    // The icon is a value within a masked field, not a single bit: MB_ICONWARNING (0x30) contains
    // the bit of MB_ICONERROR (0x10), so a plain bit test would count warnings as errors.
    const bool error = (flags & MB_ICONMASK) == MB_ICONERROR;
    if (error) ++FErrors;
    const auto stream = error ? TConsoleOutput::TStream::sError : TConsoleOutput::TStream::sOutput;
    // The bilingual messages put "---" on a line of its own between their two languages.
    std::wstring message = Text::ReplaceAll(text, L"\r---\r", L"\r\n");
    FConsole.WriteLine((caption.empty() ? std::wstring() : caption + L": ") + message, stream);
    const int answer = NegativeAnswer(flags);
    // IDOK marks a plain message, which is not counted as a question; a question with an error
    // icon raises both counters.
    if (answer != IDOK) {
        ++FQuestions;
        FConsole.WriteLine(std::wstring(L"  -> answered ") + ButtonName(answer) + L" (unattended)", stream);
    }
    return answer;
}
