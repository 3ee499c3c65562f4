// TfrmPrincipal: "Suporte", the one file for the maker's support.
#include "BuildSettings.h"
#include "install/InstallChoices.h"
#include "platform/MessageWait.h"
#include "rtl/Text.h"
#include "ui/Application.h"
#include "wizard/FrmPrincipal.h"
#include "wizard/SupportArchive.h"

// Gathers the diagnosis and the logs into one archive for the root folder, then names the file in
// a message and opens its folder. Nothing happens while a run is under way, before the IDE
// collection exists, or when no root folder comes back. The run scope covers only the writing and
// ends with the try block, before either message box opens. A failure shows its message and
// returns.
void TfrmPrincipal::btnSuporteClick(ui::TButton&) {
    if (RunUnderWay() || !FRadToolInstall) return;
    const std::optional<std::wstring> root = DiagnosisRootFolder();
    if (!root) return;
    TSupportArchive archive;
    try {
        TRunScope scope(*this);
        // Off the window's thread: the diagnosis reads every IDE, the archive compresses every log.
        MessageWait::RunWhilePumping([&] { archive = WriteSupportArchive(*FRadToolInstall, FTipoInstalacao, *root); });
    } catch (const Exception& e) {
        FServices.Dialogs->ShowMessageBox(Handle(), L"Não foi possível gravar o arquivo para o suporte.\r---\rThe support "
                                                    L"archive could not be written.\r\n\r\n" + e.Message(),
                                          ui::ApplicationTitle(), MB_ICONERROR);
        return;
    }
    // Reached only after a successful write, so a failed attempt leaves the path of an earlier
    // archive in place.
    FSupportArchive = archive.File;
    FServices.Dialogs->ShowMessageBox(
        Handle(),
        L"Arquivo para o suporte gravado:\r\n" + archive.File + L"\r\n\r\nAnexe-o ao e-mail para " +
            BuildSettings::SupportEmailAddress + L".\r---\rSupport archive written; attach it to the mail to " +
            BuildSettings::SupportEmailAddress + L".",
        ui::ApplicationTitle(), MB_ICONINFORMATION);
    FServices.Shell->Open(Handle(), Text::ExtractFileDir(archive.File));
}
