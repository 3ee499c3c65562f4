// TfrmPrincipal: the paths of the version being worked on and the run log.
#include "common/QZUtils.h"
#include "rtl/DateTime.h"
#include "rtl/Text.h"
#include "ui/Application.h"
#include "wizard/FrmPrincipal.h"
#include "wizard/LogFileName.h"

// Recomputes the form's version, package, library and log paths from what the controls show now.
// It must run after the version is selected and before the first log line, because AddLog writes
// to the vLogGenerator file named here.
void TfrmPrincipal::DeriveTargetPaths() {
    vVersion = InstallationOfLine(cmbDelphiVersion->ItemIndex());
    const TBorRADToolInstallation& installation = FRadToolInstall->Installations(vVersion);
    const std::wstring& tag = installation.IDEVersionNumberStr();
    // Only the library folder uses the upper-case tag: "d26" gives Lib\Delphi\LibD26 for Win32 and
    // Lib\Delphi\LibD26x64 for Win64, so the two platforms never share compiled units.
    std::wstring upperTag = Text::AnsiUpperCase(tag);
    // The text after the leading letter, at most two characters: "d7" -> 7, "d26" -> 26.
    vVersionNumber = Text::StrToInt(tag.size() > 1 ? std::wstring_view(tag).substr(1, 2) : std::wstring_view());
    vDirRoot = Text::IncludeTrailingPathDelimiter(edtDiretorio->Text());
    vDirPackage = vDirRoot + L"Packages\\";
    vLogGenerator = vDirRoot + L"Log\\" + LogFileName(DateTime::Now());
    switch (cmbPlatform->ItemIndex()) {
        case 0:
            FPlatform = bpWin32;
            vDirLibrary = vDirRoot + L"Lib\\Delphi\\Lib" + upperTag;
            break;
        case 1:
            FPlatform = bpWin64;
            vDirLibrary = vDirRoot + L"Lib\\Delphi\\Lib" + upperTag + L"x64";
            break;
        default:
            break;
    }
}

void TfrmPrincipal::ShowRunInfo() {
    lbInfo->Clear();
    for (const std::wstring& line : {cmbDelphiVersion->Text() + L" " + cmbPlatform->Text(),
                                     L"Dir. Instalação  : " + edtDiretorio->Text(), L"Dir. Bibliotecas : " + vDirLibrary}) {
        lbInfo->Add(line);
        if (FOnRunLine) FOnRunLine(line);
    }
    // Pending messages run here, so event handlers can be entered before this returns.
    ui::ProcessMessages();
}

// Sends one line to the memo, the optional listener and the log file. Text that the compiler hands
// straight to CompilerOutput skips the first two and reaches only the file.
void TfrmPrincipal::AddLog(const std::wstring& Line) {
    mmoLog->AddLine(Line);
    if (FOnRunLine) FOnRunLine(Line);
    CompilerOutput(Line);
    ui::ProcessMessages();
}

void TfrmPrincipal::CompilerOutput(const std::wstring& Output) {
    TUtils::WriteFile(vLogGenerator, Text::ToCodePageNoBestFit(Output, CP_ACP));
}
