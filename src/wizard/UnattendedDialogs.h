// Message boxes for an installation that nobody watches: nothing is shown and nothing waits. Each message
// goes to the console as lines (an error icon's to the error stream), a question is answered with its
// negative button (No, Cancel, Abort) and counted, and a plain message with OK.
#pragma once
#include "platform/ConsoleOutput.h"
#include "ui/MessageDialogs.h"

class TUnattendedDialogs : public ui::IMessageDialogs {
public:
    explicit TUnattendedDialogs(TConsoleOutput& console) : FConsole(console) {}

    int ShowMessageBox(HWND owner, const std::wstring& text, const std::wstring& caption, UINT flags) override;

    // The button a person would press to decline: IDNO, IDCANCEL or IDABORT; IDOK for an OK-only box.
    static int NegativeAnswer(UINT flags);

    int QuestionsAnswered() const { return FQuestions; }
    int ErrorsShown() const { return FErrors; }

private:
    TConsoleOutput& FConsole;
    int FQuestions = 0;
    int FErrors = 0;
};
