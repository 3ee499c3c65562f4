// TInstallationRun: the run, phase by phase, its log, and the compiler hooks put on every installation.
#include "install/InstallationRun.h"

#include "common/QZSistema.h"
#include "ide/BorRADToolInstallation.h"
#include "ide/BorRADToolInstallations.h"
#include "ide/InstallationSnapshot.h"
#include "install/ErrorPlace.h"
#include "install/FailureCause.h"
#include "install/InstalledIdeFacts.h"
#include "install/RunLog.h"
#include "install/OldInstallationRemoval.h"
#include "install/UniGuiInstallation.h"
#include "install/WizardCompilerOptions.h"
#include "packaging/BorlandCommandLineTool.h"
#include "packaging/DCC32.h"
#include "packaging/Generator.h"
#include "packaging/PackageSource.h"
#include "platform/FileSystem.h"
#include "platform/MessageWait.h"
#include "rtl/Text.h"

// The loop over the versions: the observer hears when the first version is taken up (before anything lets
// pending messages run, so a click waiting in the queue finds the run's buttons disabled) and when the loop is
// left, whatever way.
class TInstallationRun::TWorkScope {
public:
    explicit TWorkScope(TInstallationRun& run) : R(run) {}
    ~TWorkScope() {
        if (FStarted) R.FObserver.WorkEnded(R.FCountErros == 0);
    }
    TWorkScope(const TWorkScope&) = delete;
    TWorkScope& operator=(const TWorkScope&) = delete;
    void Start() {
        if (FStarted) return;
        FStarted = true;
        R.FObserver.WorkStarted();
    }

private:
    TInstallationRun& R;
    bool FStarted = false;
};

// The version's snapshot (InstallationRunUndo.cpp): Taken when the scope is made, after the log's header and before the first change; finished (the state after
// the run recorded) when the version ends, whatever way. A version ended by an error is rolled back on the way
// out when the run was made for that.
class TInstallationRun::TVersionSnapshotScope {
public:
    explicit TVersionSnapshotScope(TInstallationRun& run) : R(run), FUncaught(std::uncaught_exceptions()) {
        R.BeginVersionSnapshot();
    }
    ~TVersionSnapshotScope() { R.EndVersionSnapshot(std::uncaught_exceptions() > FUncaught); }
    TVersionSnapshotScope(const TVersionSnapshotScope&) = delete;
    TVersionSnapshotScope& operator=(const TVersionSnapshotScope&) = delete;

private:
    TInstallationRun& R;
    int FUncaught;
};

TInstallationRun::TInstallationRun(IInstallRunObserver& Observer, TInstallRunSettings Settings)
    : FObserver(Observer), FSettings(Settings) {}

TInstallationRun::~TInstallationRun() = default;

void TInstallationRun::InstallCompilerHooks(TBorRADToolInstallation& Installation) {
    auto hook = [this](TBorlandCommandLineTool& tool) { CompilerBeforeExecute(tool); };
    // Set for the compilers when they are made, so start-up makes none (making one reads the IDE's settings).
    Installation.SetDelphiCompilerBeforeExecute(bpWin32, hook);
    // Win64 packages come from the Win64 compiler, with the same options made for the Win64 folders.
    if (Installation.CommandLineTools().Contains(clDcc64)) Installation.SetDelphiCompilerBeforeExecute(bpWin64, hook);
    Installation.SetOutputCallback([this](const std::wstring& text) { CompilerOutput(text); });
}

void TInstallationRun::CompilerBeforeExecute(TBorlandCommandLineTool& Sender) {
    FillWizardCompilerOptions(Sender, CurrentInstallation(), FTarget.FPlatform, FTarget.vDirLibrary);
}

TBorRADToolInstallation& TInstallationRun::CurrentInstallation() { return FRadToolInstall->Installations(FTarget.vVersion); }

void TInstallationRun::AddLog(const std::wstring& Line) {
    FObserver.LogLine(Line);
    CompilerOutput(Line);
    MessageWait::LetMessagesRun();
}

void TInstallationRun::CompilerOutput(const std::wstring& Output) {
    AppendToRunLog(FTarget.vLogGenerator, Output);
}

void TInstallationRun::RunInstallation(TBorRADToolInstallations& Installations, const TInstallChoices& Choices) {
    if (FRunning) return;
    FRunning = true;
    struct TRunningFlag {
        bool& Flag;
        ~TRunningFlag() { Flag = false; }
    } running{FRunning};
    FRadToolInstall = &Installations;
    FChoices = Choices;
    FCountErros = 0;
    FInstacaoConcluida = false;
    FObserver.RunStarted(static_cast<int>(FChoices.Versions.size()));
    FRunId = NewSnapshotRunId();
    try {
        TWorkScope work(*this);
        WorkOnVersions(work);
    } catch (...) {
        FObserver.RunFinished(TRunEnd::reStoppedByError, FCountErros);
        throw;
    }
    FObserver.RunFinished(TRunEnd::reCompleted, FCountErros);
    CloseRun();
}

void TInstallationRun::WorkOnVersions(TWorkScope& Work) {
    int version = 0;
    for (const TChosenVersion& chosen : FChoices.Versions)
        if (WorkOnVersion(chosen, version++, Work) == TVersionOutcome::voEndRun) return;
}

TInstallationRun::TVersionOutcome TInstallationRun::WorkOnVersion(const TChosenVersion& Chosen, int Version,
                                                                  TWorkScope& Work) {
    auto enter = [&](TRunPhase phase) { FObserver.PhaseEntered(Version, Chosen.DisplayName, phase, FCountErros); };
    enter(TRunPhase::rpPrepare);
    FLogReady = false;
    FStopLogged = false;
    try {
        BeginVersion(Chosen, Work);
        TVersionSnapshotScope snapshot(*this);
        // The error is logged before the snapshot's scope ends, so a roll-back's lines follow it.
        try {
            enter(TRunPhase::rpGenerate);
            GeneratePackageFile();
            enter(TRunPhase::rpRemove);
            RemoveEarlierInstallations();
            enter(TRunPhase::rpLibrary);
            PrepareLibraryFolder();
            if (FChoices.Kind == TTipoInstalacao::UniGui) (void)CopyUniGuiFolder();
            if (FChoices.Kind == TTipoInstalacao::UniGui && FChoices.Platform == bpWin64) {
                PrepareUniGuiForWin64();
                return TVersionOutcome::voEndRun;
            }
            const std::unique_ptr<TStringList> packages = BuildPackageList(FChoices.Kind, FTarget.vVersionNumber);
            enter(TRunPhase::rpCompile);
            BuildPackages(*packages, TPackageStep::psCompile);
            enter(TRunPhase::rpInstall);
            InstallPackagesOrSayWhyNot(*packages);
            // Before the question, so a failed version shows on the bar and the taskbar button while it is asked.
            FObserver.VersionFinished(Version, FCountErros);
            return CloseVersion();
        } catch (...) {
            LogStoppingError(std::current_exception());
            throw;
        }
    } catch (...) {
        LogStoppingError(std::current_exception());
        throw;
    }
}

void TInstallationRun::BeginVersion(const TChosenVersion& Chosen, TWorkScope& Work) {
    Work.Start();
    FObserver.LogCleared();
    FTarget = DeriveTargetPaths(FRadToolInstall->Installations(Chosen.Installation), Chosen, FChoices, DateTime::Now(),
                                FTarget);
    FLogReady = true;
    FObserver.VersionBegun(FTarget);
    ShowRunInfo();
    const std::wstring header = HeaderBlock(FChoices, FTarget);
    FObserver.LogCleared();
    AddLog(header);
}

void TInstallationRun::ShowRunInfo() {
    FObserver.RunInfo({FTarget.DisplayName + L" " + FChoices.PlatformText, L"Dir. Instalação  : " + FChoices.RootFolder,
                       L"Dir. Bibliotecas : " + FTarget.vDirLibrary});
    MessageWait::LetMessagesRun();
}

std::wstring TInstallationRun::HeaderBlock(const TInstallChoices& Choices, const TVersionTarget& Target) {
    return L"Caminho: " + Choices.RootFolder + L"\r\n" +                                                          //
           L"Versão do delphi: " + Target.DisplayName + L" (" + std::to_wstring(Target.vVersion) + L")\r\n" +     //
           L"Plataforma: " + Choices.PlatformText + L"(" + std::to_wstring(static_cast<int>(Target.FPlatform)) +  //
           L")\r\n" + L"Instalador: " + TSistema::GetVersao() + L"\r\n" + std::wstring(80, L'=');
}

void TInstallationRun::GeneratePackageFile() {
    if (FChoices.Kind != TTipoInstalacao::UniGui && FChoices.Kind != TTipoInstalacao::Cloud) return;
    AddLog(L"");
    AddLog(L"Criando os dpk da versão selecionada...");
    TGenerator::Dpk(FChoices.Kind, FTarget.vDirRoot, FTarget.vVersionNumber, FChoices.Mobile);
}

void TInstallationRun::RemoveEarlierInstallations() {
    if (FChoices.RemoveOld) {
        AddLog(L"Removendo instalações antigas...");
        RemoveOldInstallations(FChoices.Kind);
    }
    AddLog(L"Removendo diretorios e pacotes antigos instalados...");
    RemoveProductPaths();
}

void TInstallationRun::RemoveOldInstallations(TTipoInstalacao Kind) {
    // All fragments in one pass over the three path lists and the package registrations (EnvOptions.proj may be
    // large), off the window's thread, which keeps answering meanwhile.
    TBorRADToolInstallation& installation = CurrentInstallation();
    MessageWait::RunWhilePumping([&] {
        OldInstallationRemoval::RemoveByFragments(installation, OldInstallationRemoval::OldInstallationFragments(Kind),
                                                  FTarget.FPlatform);
    });
}

void TInstallationRun::RemoveProductPaths() {
    TBorRADToolInstallation& installation = CurrentInstallation();
    MessageWait::RunWhilePumping([&] {
        OldInstallationRemoval::RemoveByFragment(installation, OldInstallationRemoval::ProductFragment(FChoices.Kind),
                                                 FTarget.FPlatform);
    });
}

void TInstallationRun::PrepareLibraryFolder() {
    AddLog(L"Criando diretórios de bibliotecas...");
    if (!FileSystem::DirectoryExists(FTarget.vDirLibrary)) (void)FileSystem::ForceDirectories(FTarget.vDirLibrary);
    AddLog(L"Adicionando library paths...");
    AddLibraryPaths();
}

void TInstallationRun::AddLibraryPaths() {
    TBorRADToolInstallation& installation = CurrentInstallation();
    const TVersionTarget& t = FTarget;
    // Off the window's thread, which keeps answering meanwhile.
    MessageWait::RunWhilePumping([&] {
        (void)installation.AddToLibraryBrowsingPath(t.vDirLibrary, t.FPlatform);
        (void)installation.AddToLibrarySearchPath(t.vDirLibrary, t.FPlatform);
        (void)installation.AddToLibrarySearchPath(t.vDirRoot + L"Sources", t.FPlatform);
        (void)installation.AddToDebugDCUPath(t.vDirLibrary, t.FPlatform);
    });
}

bool TInstallationRun::CopyUniGuiFolder() {
    const UniGuiInstallation::TCopyOutcome outcome = UniGuiInstallation::CopyTarvexFolder(
        FChoices.UniGuiFolder, FChoices.RootFolder, [this](const std::wstring& line) { AddLog(line); });
    if (UniGuiInstallation::FailsTheRun(outcome)) ++FCountErros;
    return outcome == UniGuiInstallation::TCopyOutcome::coCopied;
}

void TInstallationRun::PrepareUniGuiForWin64() {
    TBorRADToolInstallation& installation = CurrentInstallation();
    MessageWait::RunWhilePumping([&] { OldInstallationRemoval::RemoveByFragment(installation, L"UniTarvex", bpWin64); });
    AddLog(L"Plataforma 64 Bits configurada com sucesso...");
    AddLog(L"Abra agora o pacote e instale: " + FTarget.vDirPackage);
}

std::unique_ptr<TStringList> TInstallationRun::BuildPackageList(TTipoInstalacao Kind, int VersionNumber) {
    auto list = std::make_unique<TStringList>();
    switch (Kind) {
        case TTipoInstalacao::UniGui: list->Add(L"TUniTarvex" + std::to_wstring(VersionNumber) + L".dpk"); break;
        case TTipoInstalacao::Cloud: list->Add(L"TCloudTarvex.dpk"); break;
        default: break;
    }
    return list;
}

void TInstallationRun::BuildPackages(const TStringList& Packages, TPackageStep Step) {
    struct TStepTexts {
        const wchar_t* Heading;
        const wchar_t* Done;
        const wchar_t* Failed;
    };
    const TStepTexts texts =
        Step == TPackageStep::psCompile
            ? TStepTexts{L"COMPILANDO OS PACOTES...", L"Pacote \"%ls\" compilado com sucesso.",
                         L"Erro ao compilar o pacote \"%ls\"."}
            : TStepTexts{FTarget.FPlatform == bpWin64 ? L"INSTALANDO OS PACOTES NA IDE DE 64 BITS..."
                                                      : L"INSTALANDO OS PACOTES...",
                         L"Pacote \"%ls\" instalado com sucesso.", L"Ocorreu um erro ao instalar o pacote \"%ls\"."};
    TBorRADToolInstallation& installation = CurrentInstallation();
    const TVersionTarget& t = FTarget;
    AddLog(L"");
    AddLog(texts.Heading);
    for (const auto& entry : Packages) {
        if (!IsPackageSourceFile(entry)) continue;
        const std::wstring package = t.vDirPackage + entry;
        if (Step == TPackageStep::psInstall) {
            // A run-only package has nothing to offer the IDE's designer: compiled, not installed.
            bool runOnly = false;
            ReadPackageSourceInfo(package, runOnly);
            if (runOnly) continue;
        }
        // Off the window's thread (making the compiler's options reads the IDE's settings, then it waits for the
        // compiler); its output goes only to the log file.
        bool ok = false;
        MessageWait::RunWhilePumping([&] {
            ok = Step == TPackageStep::psCompile
                     ? installation.CompilePackage(package, t.vDirLibrary, t.vDirLibrary, t.FPlatform)
                     : installation.InstallPackage(package, t.vDirLibrary, t.vDirLibrary, t.FPlatform);
        });
        if (!ok) {
            ++FCountErros;
            AddLog(Text::Format(texts.Failed, entry.c_str()));
            if (const std::optional<TFailureCause> cause = LikelyCauseInLog()) {
                AddLog(cause->Pt);
                AddLog(cause->En);
            }
            break;
        }
        AddLog(Text::Format(texts.Done, entry.c_str()));
    }
}

void TInstallationRun::InstallPackagesOrSayWhyNot(const TStringList& Packages) {
    if (!CurrentInstallation().HasIdeFor(FTarget.FPlatform)) {
        AddLog(L"");
        AddLog(L"Para a plataforma de 64 bits os pacotes são somente compilados.");
    } else if (FCountErros > 0) {
        AddLog(L"");
        AddLog(L"Abortando... Ocorreram erros na compilação dos pacotes.");
    } else {
        BuildPackages(Packages, TPackageStep::psInstall);
    }
}

std::optional<TFailureCause> TInstallationRun::LikelyCauseInLog() const {
    if (!FileSystem::FileExists(FTarget.vLogGenerator)) return std::nullopt;
    try {
        return LikelyFailureCause(Text::FromAnsi(FileSystem::ReadAllBytes(FTarget.vLogGenerator)));
    } catch (const Exception&) {
        return std::nullopt;  // a log that cannot be read names no cause
    }
}

void TInstallationRun::RecordIdeFacts() {
    // What the IDE is now, beside the packages built for it (inside the snapshot's library folder), so a later
    // diagnosis can tell the IDE was updated since.
    if (VersionFailed() || !FileSystem::DirectoryExists(FTarget.vDirLibrary)) return;
    try {
        InstalledIdeFacts::Record(CurrentInstallation(), FTarget.FPlatform, FTarget.vDirLibrary);
    } catch (const Exception& e) {
        CompilerOutput(L"The IDE's version could not be recorded: " + e.Message());
    }
}

TInstallationRun::TVersionOutcome TInstallationRun::CloseVersion() {
    RecordIdeFacts();
    FinishVersionSnapshot();
    if (FCountErros > 0) {
        // A roll-back comes first, so the log the question offers says what was put back.
        RollBackFailedVersion();
        const bool viewLog = FObserver.AskViewLog(FTarget.vLogGenerator, LikelyCauseInLog());
        OfferUndoOfFailedVersion();
        if (viewLog) return TVersionOutcome::voEndRun;
    }
    if (FCountErros == 0) {
        AddLog(L"");
        AddLog(L"Instalação efetuada com sucesso.");
    }
    return TVersionOutcome::voNextVersion;
}

void TInstallationRun::CloseRun() {
    if (FCountErros != 0) return;
    FInstacaoConcluida = true;
    FObserver.RunSucceeded();
}

void TInstallationRun::LogStoppingError(std::exception_ptr Error) noexcept {
    if (!FLogReady || FStopLogged) return;
    FStopLogged = true;
    try {
        CompilerOutput(StoppingErrorLine(Error));
    } catch (...) {
        // The log itself may be what failed; the error still reaches the caller.
    }
}
