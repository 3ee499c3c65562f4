// Undo from the wizard's own window after real runs on simulated IDEs (the stand-in compiler as dcc32.exe):
// "Desfazer" on the Finalization page, the question after a failed version, a place that changed since the
// run, a running IDE. What the run may change is compared byte for byte: the IDEs' whole per-user keys, their
// EnvOptions.proj and the product folder (its logs excepted).
#include <gtest/gtest.h>

#include <map>

#include "MachineDump.h"
#include "RunHarness.h"
#include "Screenshot.h"
#include "SimulatedIde.h"
#include "StandInCompiler.h"
#include "TestSupport.h"
#include "ide/BorRADToolInstallations.h"
#include "ide/IdeReleaseTable.h"
#include "ide/InstallationSnapshot.h"
#include "ide/SnapshotUndo.h"
#include "platform/FileSystem.h"
#include "rtl/Text.h"

using namespace TestSupport;
using namespace RunTests;

namespace {

const char* const CloudIni = "[TIPO]\r\nPACOTE=Cloud\r\n";
const char* const UniGuiIni = "[TIPO]\r\nPACOTE=UniGui\r\n";
const wchar_t kErrorQuestion[] =
    L"Ocorreram erros durante o processo de instalação, \r\npara maiores informações verifique o arquivo de log "
    L"gerado.\r\n\r\nDeseja visualizar o arquivo de log gerado?";

bool Has(const std::wstring& text, const std::wstring& part) { return text.find(part) != std::wstring::npos; }

// An IDE with what earlier installations leave behind, which a run removes and an undo must bring back.
SimulatedIde::Options Installed(SimulatedIde::Options o) {
    return o.WithTools({})
        .WithStandInCompiler()
        .WithUserValue(L"Library", L"Search Path", L"$(DELPHI)\\Lib;C:\\Antigo\\TCloudTarvex\\Lib")
        .WithKnownPackage(L"C:\\Antigo\\TCloudTarvex250.bpl", L"QZ - Cloud (antigo)")
        .WithKnownPackage(L"$(BDS)\\bin\\dclusr260.bpl", L"Pacote do usuário")
        .WithPackageCacheEntry(L"TCloudTarvex.bpl");
}

using TState = TMachineState;

TState Capture(const std::vector<const SimulatedIde*>& ides, const ProductFolder& product) {
    return CaptureMachineState(ides, product.Root(), {L"Log"});
}

void ExpectSame(const TState& expected, const TState& actual) { ExpectSameMachineState(expected, actual); }

// The entries of b that differ from a (or that a lacks).
template <class T>
std::map<std::wstring, T> Changed(const std::map<std::wstring, T>& a, const std::map<std::wstring, T>& b) {
    std::map<std::wstring, T> changed;
    for (const auto& [key, value] : b) {
        const auto found = a.find(key);
        if (found == a.end() || found->second != value) changed[key] = value;
    }
    return changed;
}

// A log ends with the undo: its heading, the places kept as they were found (Kept lines), each place put back,
// and the last line.
void ExpectUndoAtEnd(const std::wstring& log, const std::vector<std::wstring>& kept = {}) {
    SCOPED_TRACE(Text::ToUtf8(log));
    const std::vector<std::wstring> lines = ReadLog(log);
    const auto heading = std::find(lines.rbegin(), lines.rend(), L"DESFAZENDO A INSTALAÇÃO...");
    ASSERT_NE(lines.rend(), heading);
    const auto first = heading.base();  // the line after the heading
    ASSERT_NE(lines.begin() + 1, first);
    EXPECT_EQ(L"", *(first - 2));
    EXPECT_EQ(L"Instalação desfeita.", lines.back());
    std::vector<std::wstring> keptFound;
    size_t putBack = 0;
    for (auto it = first; it + 1 < lines.end(); ++it) {
        if (Text::StartsWith(*it, L"Mantido como está, alterado depois da instalação: "))
            keptFound.push_back(*it);
        else if (Text::StartsWith(*it, L"Restaurado: ") || Text::StartsWith(*it, L"Removido: "))
            ++putBack;
        else
            ADD_FAILURE() << "unexpected line: " << Text::ToUtf8(*it);
    }
    EXPECT_GT(putBack, 0u);
    EXPECT_EQ(kept, keptFound);
}

// Starts a stand-in for a running IDE (a copy of an idle program named BDS.EXE) while it lives.
struct RunningIde {
    TempFolder Folder{L"bds"};
    std::unique_ptr<RunningProgram> Program;
    RunningIde() {
        const std::wstring bds = Folder / L"BDS.EXE";
        if (!CopyFileW(FixtureProgram(L"idle_process").c_str(), bds.c_str(), FALSE)) throw Exception(L"cannot copy BDS.EXE");
        Program = std::make_unique<RunningProgram>(bds);
    }
};

}  // namespace

TEST(WizardUndo, DesfazerOnTheFinalizationPageGivesBackEveryVersionByteForByte) {
    ProductFolder product;
    SimulatedIde d7(Installed(SimulatedIde::Delphi(7)));
    SimulatedIde rio(Installed(SimulatedIde::Bds(20)));
    SimulatedIde florence(Installed(SimulatedIde::Of(IdeReleaseTable::ReleaseOf(brBorlandDevStudio, 37))));
    const std::vector<const SimulatedIde*> ides{&d7, &rio, &florence};
    const TState before = Capture(ides, product);

    Wizard w(CloudIni);
    TfrmPrincipal& frm = *w.Frm;
    w.ToInstallation(product.Root(),
                     {w.LineOf(L"Delphi 7"), w.LineOf(L"Delphi 10.3 Rio"), w.LineOf(L"Delphi 13 Florence")}, 0);
    w.Run();
    ASSERT_EQ(frm.wzPageFinalization, frm.Wizard->ActivePage());
    const TState installed = Capture(ides, product);
    for (size_t i = 0; i < ides.size(); ++i) {
        EXPECT_NE(before.Keys[i], installed.Keys[i]) << "the run changed nothing of IDE " << i;
        EXPECT_TRUE(std::any_of(installed.Keys[i].begin(), installed.Keys[i].end(), [](const auto& entry) {
            return Text::StartsWith(entry.first, L"\\Known Packages|") && Has(entry.first, L"\\TCloudTarvex.bpl");
        }));
    }
    EXPECT_NE(before.EnvOptions, installed.EnvOptions);
    EXPECT_TRUE(frm.btnDesfazer->Visible() && frm.btnDesfazer->Enabled());
    (void)SaveWindowScreenshot(frm.Handle(), L"wizard-finalization-undo");

    // The question names the IDEs; No changes nothing.
    w.Harness.Dialogs->Boxes.clear();
    frm.btnDesfazer->Click();
    ASSERT_EQ(1u, w.Harness.Dialogs->Boxes.size());
    const RecordedBox question = w.Harness.Dialogs->Boxes[0];
    EXPECT_EQ(L"Desfazer", question.Caption);
    EXPECT_EQ(static_cast<UINT>(MB_ICONQUESTION | MB_YESNO), question.Flags);
    for (const wchar_t* name : {L"\r\n  Delphi 7", L"\r\n  Delphi 10.3 Rio", L"\r\n  Delphi 13 Florence"})
        EXPECT_TRUE(Has(question.Text, name)) << Text::ToUtf8(question.Text);
    ExpectSame(installed, Capture(ides, product));

    w.Harness.Dialogs->Boxes.clear();
    w.Harness.Dialogs->Answers = {IDYES};
    frm.btnDesfazer->Click();
    ASSERT_EQ(2u, w.Harness.Dialogs->Boxes.size());
    EXPECT_EQ(L"Instalação desfeita.\r---\rInstallation undone.", w.Harness.Dialogs->Boxes[1].Text);
    ExpectSame(before, Capture(ides, product));
    EXPECT_FALSE(frm.btnDesfazer->Enabled());
    EXPECT_EQ(L"Instalação desfeita.", frm.lbl13->Caption());
    const std::vector<std::wstring> logs = product.LogFiles();
    ASSERT_FALSE(logs.empty());
    for (const std::wstring& log : logs) ExpectUndoAtEnd(log);
}

// Someone else changes a path list after the run (here another installation adds its folder), and the IDE is
// started: the undo is refused while the IDE runs; then it lists the changed places and changes nothing unless
// told to go on, when it puts back the rest and leaves those places as they are.
TEST(WizardUndo, AnUndoIsRefusedWhileTheIdeRunsAndAfterAnOutsideChangeChangesNothingUnlessToldToGoOn) {
    ProductFolder product;
    SimulatedIde rio(Installed(SimulatedIde::Bds(20)));
    const std::vector<const SimulatedIde*> ides{&rio};
    const TState before = Capture(ides, product);
    Wizard w(CloudIni);
    TfrmPrincipal& frm = *w.Frm;
    w.ToInstallation(product.Root(), {0}, 0);
    w.Run();
    ASSERT_EQ(frm.wzPageFinalization, frm.Wizard->ActivePage());
    const TState installed = Capture(ides, product);

    {
        RunningIde ide;
        w.Harness.Dialogs->Boxes.clear();
        w.Harness.Dialogs->Answers = {IDYES, IDYES};
        frm.btnDesfazer->Click();
        ASSERT_EQ(1u, w.Harness.Dialogs->Boxes.size());
        EXPECT_EQ(L"Feche a IDE do Delphi antes de desfazer a instalação.\r---\rClose the IDE of Delphi before undoing "
                  L"the installation.",
                  w.Harness.Dialogs->Boxes[0].Text);
        EXPECT_EQ(static_cast<UINT>(MB_ICONERROR), w.Harness.Dialogs->Boxes[0].Flags);
        ExpectSame(installed, Capture(ides, product));
    }

    {
        TBorRADToolInstallations all;
        TBorRADToolInstallation& installation = all.Installations(0);
        installation.SetRawLibrarySearchPath(bpWin32,
                                             installation.GetRawLibrarySearchPath(bpWin32) + L";C:\\Outro\\Componente\\Lib");
    }
    const TState changed = Capture(ides, product);
    const std::string logBefore = ReadFileBytes(product.LogFiles().at(0));

    w.Harness.Dialogs->Boxes.clear();
    w.Harness.Dialogs->Answers = {IDYES, IDNO};
    frm.btnDesfazer->Click();
    ASSERT_EQ(2u, w.Harness.Dialogs->Boxes.size());
    const RecordedBox conflicts = w.Harness.Dialogs->Boxes[1];
    EXPECT_EQ(static_cast<UINT>(MB_ICONWARNING | MB_YESNO), conflicts.Flags);
    std::wstring key = rio.ConfigDataLocation();
    if (Text::StartsWith(key, L"\\")) key.erase(0, 1);
    const std::wstring valuePlace = L"registry value HKEY_CURRENT_USER\\" + key + L"\\Library\\Win32 [Search Path]";
    const std::wstring filePlace = L"file " + rio.EnvOptionsPath();
    for (const std::wstring& place : {valuePlace, filePlace})
        EXPECT_TRUE(Has(conflicts.Text, L"\r\n  Delphi 10.3 Rio: " + place)) << Text::ToUtf8(conflicts.Text);
    ExpectSame(changed, Capture(ides, product));
    EXPECT_EQ(logBefore, ReadFileBytes(product.LogFiles().at(0)));
    EXPECT_TRUE(frm.btnDesfazer->Enabled());

    w.Harness.Dialogs->Boxes.clear();
    w.Harness.Dialogs->Answers = {IDYES, IDYES};
    frm.btnDesfazer->Click();
    ASSERT_EQ(3u, w.Harness.Dialogs->Boxes.size());
    EXPECT_EQ(L"Instalação desfeita.\r---\rInstallation undone.", w.Harness.Dialogs->Boxes[2].Text);
    // Back as before, but for the outside change, which stays whole, with the keys that hold it.
    TState expected = before;
    for (const auto& [entry, value] : Changed(installed.Keys[0], changed.Keys[0])) {
        expected.Keys[0][entry] = value;
        for (size_t end = entry.find(L'|'); end != std::wstring::npos && end > 0; end = entry.rfind(L'\\', end - 1))
            expected.Keys[0][entry.substr(0, end) + L"\\"] = L"key";
    }
    expected.EnvOptions = changed.EnvOptions;
    ExpectSame(expected, Capture(ides, product));
    EXPECT_EQ(1u, Changed(installed.Keys[0], changed.Keys[0]).size());
    ExpectUndoAtEnd(product.LogFiles().at(0),
                    {L"Mantido como está, alterado depois da instalação: " + valuePlace,
                     L"Mantido como está, alterado depois da instalação: " + filePlace});
}

// After a failed version the run offers to undo it, after the question about the log: Yes puts the version
// back as it was and says so in its log; No leaves it as the run left it.
TEST(WizardUndo, AfterAFailedVersionTheRunOffersToUndoIt) {
    ProductFolder product;
    SimulatedIde d7(Installed(SimulatedIde::Delphi(7)));
    SimulatedIde rio(Installed(SimulatedIde::Bds(20)));
    WriteStandInSwitches(product / L"Packages\\TUniTarvex7.dpk", "fail");
    const TState before = Capture({&d7, &rio}, product);

    Runner r(TTipoInstalacao::UniGui);
    r.Choose(product.Root(), {L"Delphi 7", L"Delphi 10.3 Rio"}, bpWin32);
    // Delphi 7 fails to compile: undo it. Delphi 10.3 Rio compiles but is not installed: keep it.
    r.Observer.Answers = {false, true, false, false};
    // The second version starts in a later second than the first, so its log is a file of its own.
    r.Observer.OnQuestion = [&](const RecordingRunObserver::TAsked&) {
        if (r.Observer.Asked.size() == 1) Sleep(1100);
    };
    r.Go();

    using Q = RecordingRunObserver::TQuestion;
    const auto& asked = r.Observer.Asked;
    ASSERT_EQ(4u, asked.size());
    for (size_t i : {0u, 2u}) EXPECT_EQ(Q::qViewLog, asked[i].Question);
    for (const auto& [i, name] : {std::pair<size_t, std::wstring>{1, L"Delphi 7"}, {3, L"Delphi 10.3 Rio"}}) {
        EXPECT_EQ(Q::qUndoVersion, asked[i].Question);
        EXPECT_EQ(name, asked[i].About);
    }
    EXPECT_EQ(1, r.Run.CountErros());
    EXPECT_EQ(0, r.Observer.Successes);

    const TState after = Capture({&d7, &rio}, product);
    EXPECT_EQ(before.Keys[0], after.Keys[0]);
    EXPECT_NE(before.Keys[1], after.Keys[1]);
    EXPECT_FALSE(FileSystem::DirectoryExists(product / L"Lib\\Delphi\\LibD7"));
    EXPECT_FALSE(FileSystem::FileExists(product / L"Packages\\TUniTarvex7.dpk"));
    EXPECT_TRUE(FileSystem::FileExists(product / L"Lib\\Delphi\\LibD26\\TUniTarvex26.bpl"));
    const std::vector<std::wstring> logs = product.LogFiles();
    ASSERT_EQ(2u, logs.size());
    ExpectUndoAtEnd(logs[0]);
    EXPECT_EQ(L"Abortando... Ocorreram erros na compilação dos pacotes.", ReadLog(logs[1]).back());
}

// The library folder holds what earlier runs left: the binaries this run compiles again and files it cannot
// change (other packages' units, the user's notes). The snapshot keeps only what the compile writes, so the
// others are neither copied nor watched, and the undo still gives back the whole folder byte for byte: the old
// binaries as they were, the new units removed, the other files untouched.
TEST(WizardUndo, TheSnapshotTakesWhatTheCompileWritesAndTheUndoGivesTheLibraryFolderBackByteForByte) {
    ProductFolder product;
    SimulatedIde rio(Installed(SimulatedIde::Bds(20)));
    const std::wstring library = product / L"Lib\\Delphi\\LibD26";
    WriteFileBytes(library + L"\\TCloudTarvex.bpl", "the binary of an earlier run");
    WriteFileBytes(library + L"\\QZTarvexGrid.dcu", "a unit of an earlier run");
    const std::vector<std::wstring> others = {library + L"\\QZOldUnit.dcu", library + L"\\TUniTarvex26.bpl",
                                              library + L"\\notas.txt", library + L"\\sub\\QZTarvexGrid.dcu"};
    for (const auto& other : others) WriteFileBytes(other, "left by someone else: " + Text::ToUtf8(other));
    const TState before = Capture({&rio}, product);

    Runner r(TTipoInstalacao::Cloud);
    r.Choose(product.Root(), {L"Delphi 10.3 Rio"}, bpWin32);
    r.Go();
    ASSERT_TRUE(r.Run.InstacaoConcluida());
    EXPECT_NE(ReadFileBytes(library + L"\\TCloudTarvex.bpl"), "the binary of an earlier run");
    EXPECT_TRUE(FileSystem::FileExists(library + L"\\QZTarvexReg.dcu"));

    const std::vector<std::wstring> logs = product.LogFiles();
    ASSERT_EQ(1u, logs.size());
    const TSnapshotFile file = TSnapshotFile::Load(TSnapshotFile::PathForLog(logs[0]));
    ASSERT_EQ(1u, file.Snapshots().size());
    const TInstallationSnapshot& snapshot = file.Snapshots()[0];
    EXPECT_TRUE(snapshot.Scope.Folders.empty());
    auto named = [](const std::vector<std::wstring>& paths, const std::wstring& path) {
        return std::any_of(paths.begin(), paths.end(), [&](const std::wstring& p) { return Text::SameText(p, path); });
    };
    for (const wchar_t* output : {L"\\TCloudTarvex.bpl", L"\\TCloudTarvex.dcp", L"\\QZTarvexGrid.dcu", L"\\QZTarvexReg.dcu"})
        EXPECT_TRUE(named(snapshot.Scope.Files, library + output)) << Text::ToUtf8(output);
    size_t copies = 0;
    for (const TSnapshotEntry& entry : snapshot.Entries) {
        EXPECT_FALSE(named(others, entry.Place.Path)) << Text::ToUtf8(entry.Place.Path);
        copies += entry.Copy.empty() ? 0 : 1;
    }
    for (const auto& other : others) EXPECT_FALSE(named(snapshot.Scope.Files, other)) << Text::ToUtf8(other);
    // The two binaries the compile wrote over, and EnvOptions.proj: nothing else was copied.
    EXPECT_EQ(3u, copies);
    EXPECT_EQ(3u, FileSystem::ListEntries(file.CopiesFolderOf(snapshot) + L"\\*.*").size() - 2);

    const TUndoOutcome outcome = UndoSnapshots(TSnapshotUndo::LatestRun(product / L"Log"), TUndoConflicts::ucStop);
    EXPECT_TRUE(outcome.Applied);
    EXPECT_TRUE(outcome.Conflicts.empty());
    ExpectSame(before, Capture({&rio}, product));
}
