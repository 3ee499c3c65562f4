// Whole installation runs through the real window under Xvfb, on simulated IDEs whose dcc32.exe is the
// stand-in compiler: the log files line by line, the generated package, the compiled output, the IDEs'
// path lists, "Known Packages", "Package Cache" and EnvOptions.proj, the message boxes and the page the
// wizard ends on.
#include <gtest/gtest.h>

#include <algorithm>

#include "BuildSettings.h"
#include "RunHarness.h"
#include "Screenshot.h"
#include "SimulatedIde.h"
#include "StandInCompiler.h"
#include "TestSupport.h"
#include "ide/BorRADToolInstallations.h"
#include "platform/FileSystem.h"
#include "platform/UniqueHandle.h"
#include "rtl/Text.h"
#include "ui/Application.h"

using namespace TestSupport;
using namespace RunTests;
using K = ui::TWizardButtonKind;

namespace {

const char* const CloudIni = "[TIPO]\r\nPACOTE=Cloud\r\n";
const char* const UniGuiIni = "[TIPO]\r\nPACOTE=UniGui\r\n";
const char* const NoneIni = "[TIPO]\r\nPACOTE=None\r\n";
const wchar_t kSuccessBox[] = L"Instalação efetuada com sucesso!\r---\rInstallation successful!";
const wchar_t kErrorQuestion[] =
    L"Ocorreram erros durante o processo de instalação, \r\npara maiores informações verifique o arquivo de log "
    L"gerado.\r\n\r\nDeseja visualizar o arquivo de log gerado?";

SimulatedIde::Options WithStandIn(SimulatedIde::Options o) {
    return o.WithStandInCompiler();
}

// The steps every version logs before its packages are compiled.
std::vector<std::wstring> Preparation(bool generate, bool removeOld = true) {
    std::vector<std::wstring> lines;
    if (generate) lines = {L"", L"Criando os dpk da versão selecionada..."};
    if (removeOld) lines.push_back(L"Removendo instalações antigas...");
    for (const wchar_t* l : {L"Removendo diretorios e pacotes antigos instalados...", L"Criando diretórios de bibliotecas...",
                             L"Adicionando library paths..."})
        lines.push_back(l);
    return lines;
}

// The compile of one package as the run and the IDE layer log it; the compiler's own lines in between.
std::vector<std::wstring> Compiled(const std::wstring& packages, const std::wstring& entry) {
    return {L"", L"COMPILANDO OS PACOTES...", L"Compiling package " + packages + entry, AnyLines, L"Compilation success",
            L"Pacote \"" + entry + L"\" compilado com sucesso."};
}

std::vector<std::wstring> Installed(const std::wstring& packages, const std::wstring& entry, const std::wstring& bpl,
                                    bool cleansCache) {
    std::vector<std::wstring> lines{L"", L"INSTALANDO OS PACOTES...", L"Installing package " + packages + entry,
                                    L"Compiling package " + packages + entry, AnyLines, L"Compilation success"};
    if (cleansCache) {
        lines.push_back(L"Cleaning package cache for " + Text::ExtractFileName(bpl));
        lines.push_back(L"Cleaning ok");
    }
    for (const std::wstring& l : {L"Registering package " + bpl, std::wstring(L"Registration ok"),
                                  std::wstring(L"Installation of package finished"),
                                  L"Pacote \"" + entry + L"\" instalado com sucesso."})
        lines.push_back(l);
    return lines;
}

const std::vector<std::wstring> Succeeded{L"", L"Instalação efetuada com sucesso."};

// The memo holds the run's own lines only: the compiler's and the IDE layer's go to the file alone.
std::vector<std::wstring> WithoutToolLines(const std::vector<std::wstring>& pattern) {
    std::vector<std::wstring> own;
    for (const auto& l : pattern) {
        if (l == AnyLines) continue;
        bool tool = false;
        for (const wchar_t* prefix : {L"Compiling package ", L"Compilation ", L"Installing package ", L"Cleaning ",
                                      L"Registering package ", L"Registration ", L"Installation of package "})
            tool = tool || Text::StartsWith(l, prefix);
        if (!tool) own.push_back(l);
    }
    return own;
}

bool HasValue(const std::vector<std::pair<std::wstring, std::wstring>>& values, const std::wstring& name) {
    return std::any_of(values.begin(), values.end(), [&](const auto& v) { return Text::SameText(v.first, name); });
}

std::wstring Quoted(const std::wstring& s) { return L"'" + s + L"'"; }

}  // namespace

TEST(InstallationRun, CloudOnWin32InstallsEveryTickedVersionAndEndsOnFinalization) {
    ProductFolder product;
    SimulatedIde d7(WithStandIn(SimulatedIde::Delphi(7).WithTools({}))
                        .WithUserValue(L"Library", L"Search Path", L"$(DELPHI)\\Lib;C:\\Antigo\\TCloudTarvex\\Lib"));
    SimulatedIde rio(WithStandIn(SimulatedIde::Bds(20).WithTools({}))
                         .WithKnownPackage(L"C:\\Antigo\\TCloudTarvex250.bpl", L"QZ - Cloud (antigo)")
                         .WithKnownPackage(L"C:\\Antigo\\QZPayGate260.bpl", L"QZ PayGate (antigo)")
                         .WithKnownPackage(L"$(BDS)\\bin\\dclusr260.bpl", L"Pacote do usuário")
                         .WithPackageCacheEntry(L"TCloudTarvex.bpl"));
    {
        // An earlier installation left its folder in the Win32 search path.
        TBorRADToolInstallations all;
        for (int i = 0; i < all.Count(); ++i) {
            auto& inst = all.Installations(i);
            if (inst.IDEVersionNumberStr() == L"d26")
                inst.SetRawLibrarySearchPath(bpWin32, inst.GetRawLibrarySearchPath(bpWin32) + L";C:\\Antigo\\QZPayGate\\Lib");
        }
    }
    // The first compile waits until a second has passed since the first log line, so the two versions'
    // logs, named by the second they start in, are two files. While it waits, the step under way is read
    // off the window (its text as the system keeps it: the window's thread is busy with the compiler).
    const std::wstring flag = product / L"Packages\\go.flag";
    WriteStandInSwitches(product / L"Packages\\TCloudTarvex.dpk", "wait-for=" + Text::ToUtf8(flag));
    Wizard w(CloudIni);
    TfrmPrincipal& frm = *w.Frm;
    const HWND stepWindow = frm.lblProgresso->Handle();
    const COLORREF stepColor = frm.lblProgresso->Font().Color;
    std::wstring stepWhileCompiling;
    WhenReady release([&] { return LogHas(product, L"Waiting for " + flag); },
                      [&] {
                          wchar_t text[256] = L"";
                          InternalGetWindowText(stepWindow, text, 256);
                          stepWhileCompiling = text;
                          Sleep(1100);
                          WriteFileBytes(flag, "");
                      });

    const int lineD7 = w.LineOf(L"Delphi 7"), lineRio = w.LineOf(L"Delphi 10.3 Rio");
    w.ToInstallation(product.Root(), {lineD7, lineRio}, 0);
    w.Run();

    ASSERT_EQ(1u, w.Harness.Dialogs->Boxes.size());
    EXPECT_EQ(kSuccessBox, w.Harness.Dialogs->Boxes[0].Text);
    EXPECT_EQ(frm.wzPageFinalization, frm.Wizard->ActivePage());
    EXPECT_TRUE(frm.InstacaoConcluida());
    EXPECT_EQ(0, frm.CountErros());

    // Progress: six steps per version, all done; the taskbar button plain again.
    EXPECT_EQ(L"Delphi 7 (1 de 2): Compilando os pacotes...", stepWhileCompiling);
    EXPECT_EQ(12, frm.pbProgresso->Max());
    EXPECT_EQ(12, frm.pbProgresso->Position());
    EXPECT_EQ(ui::TProgressState::psNormal, frm.pbProgresso->State());
    EXPECT_EQ(L"Instalação concluída.", frm.lblProgresso->Caption());
    EXPECT_EQ(stepColor, frm.lblProgresso->Font().Color);
    ASSERT_NE(nullptr, frm.Progress().Taskbar());
    EXPECT_EQ(ui::TTaskbarState::tsNone, frm.Progress().Taskbar()->Requested());

    const std::wstring packages = product / L"Packages\\";
    const std::wstring libD7 = product / L"Lib\\Delphi\\LibD7", libRio = product / L"Lib\\Delphi\\LibD26";
    const auto logs = product.LogFiles();
    ASSERT_EQ(2u, logs.size());
    ExpectLines(ReadLog(logs[0]), Concat({Header(frm, product.Root(), L"Delphi 7", frm.InstallationOfLine(lineD7), L"Win32"),
                                          Preparation(true), Compiled(packages, L"TCloudTarvex.dpk"),
                                          Installed(packages, L"TCloudTarvex.dpk", libD7 + L"\\TCloudTarvex.bpl", false),
                                          Succeeded}));
    const auto rioPattern =
        Concat({Header(frm, product.Root(), L"Delphi 10.3 Rio", frm.InstallationOfLine(lineRio), L"Win32"),
                Preparation(true), Compiled(packages, L"TCloudTarvex.dpk"),
                Installed(packages, L"TCloudTarvex.dpk", libRio + L"\\TCloudTarvex.bpl", true), Succeeded});
    const auto rioLog = ReadLog(logs[1]);
    ExpectLines(rioLog, rioPattern);
    // The compiler's launch line reaches the log with the IDE's own dcc32.exe.
    EXPECT_TRUE(std::any_of(rioLog.begin(), rioLog.end(),
                            [&](const auto& l) { return Text::StartsWithNoCase(l, rio.BinFolder() + L"\\dcc32.exe"); }));
    // The memo shows the last version only, without the compiler's lines.
    EXPECT_EQ(WithoutToolLines(rioPattern), frm.mmoLog->Lines());

    // The package project file was generated from the units in Sources.
    const auto dpk = ReadLog(packages + L"TCloudTarvex.dpk");
    ASSERT_FALSE(dpk.empty());
    EXPECT_EQ(L"package TCloudTarvex;", dpk[0]);
    EXPECT_NE(dpk.end(), std::find(dpk.begin(), dpk.end(), L"  QZTarvexButton in '..\\Sources\\QZTarvexButton.pas', "));
    for (const auto& lib : {libD7, libRio}) {
        EXPECT_TRUE(FileSystem::FileExists(lib + L"\\TCloudTarvex.bpl")) << Text::ToUtf8(lib);
        EXPECT_TRUE(FileSystem::FileExists(lib + L"\\TCloudTarvex.dcp")) << Text::ToUtf8(lib);
        EXPECT_TRUE(FileSystem::FileExists(lib + L"\\QZTarvexButton.dcu")) << Text::ToUtf8(lib);
    }

    // Delphi 7: the old folder is gone from the search path, the library and Sources folders were added.
    const std::wstring d7Key = d7.ConfigDataLocation();
    const auto d7Library = UserValues(d7Key + L"\\Library");
    auto value = [](const auto& values, const std::wstring& name) {
        for (const auto& v : values)
            if (v.first == name) return v.second;
        return std::wstring(L"<missing>");
    };
    EXPECT_EQ(L"$(DELPHI)\\Lib;" + libD7 + L";" + product.Root() + L"Sources", value(d7Library, L"Search Path"));
    EXPECT_EQ(L";" + libD7, value(d7Library, L"Browsing Path"));
    EXPECT_EQ(L";" + libD7, value(UserValues(d7Key + L"\\Debugging"), L"Debug DCUs Path"));
    const auto d7Known = UserValues(d7Key + L"\\Known Packages");
    ASSERT_EQ(1u, d7Known.size());
    EXPECT_EQ(libD7 + L"\\TCloudTarvex.bpl", d7Known[0].first);
    EXPECT_EQ(Quoted(std::wstring(L"QZ - Cloud - [") + BuildSettings::StoreWebAddress + L"]"), d7Known[0].second);

    // Delphi 10.3 Rio: the earlier registrations of the maker's packages are gone, the user's own package stays,
    // the new one is registered and its package cache entry was cleaned.
    const std::wstring rioKey = rio.ConfigDataLocation();
    const auto rioKnown = UserValues(rioKey + L"\\Known Packages");
    EXPECT_FALSE(HasValue(rioKnown, L"C:\\Antigo\\TCloudTarvex250.bpl"));
    EXPECT_FALSE(HasValue(rioKnown, L"C:\\Antigo\\QZPayGate260.bpl"));  // one of the Cloud line's old names
    EXPECT_TRUE(HasValue(rioKnown, L"$(BDS)\\bin\\dclusr260.bpl"));
    EXPECT_TRUE(HasValue(rioKnown, libRio + L"\\TCloudTarvex.bpl"));
    EXPECT_FALSE(UserKeyExists(rioKey + L"\\Package Cache\\TCloudTarvex.bpl"));
    const std::wstring rioSearch = value(UserValues(rioKey + L"\\Library\\Win32"), L"Search Path");
    EXPECT_TRUE(Text::EndsWith(rioSearch, L";" + libRio + L";" + product.Root() + L"Sources")) << Text::ToUtf8(rioSearch);
    EXPECT_EQ(std::wstring::npos, rioSearch.find(L"QZPayGate"));
    const std::wstring envOptions = Text::FromUtf8(ReadFileBytes(rio.EnvOptionsPath()));
    EXPECT_NE(std::wstring::npos, envOptions.find(libRio + L";" + product.Root() + L"Sources"));
    EXPECT_EQ(std::wstring::npos, envOptions.find(L"C:\\Antigo\\QZPayGate\\Lib"));
}

TEST(InstallationRun, UniGuiOnWin64PreparesTheFirstTickedVersionOnly) {
    ProductFolder product;
    TempFolder fmsoft(L"uniGUI");
    const std::wstring uniFolder = fmsoft.Path() + L"\\uni-1.90.0.1501\\";
    TestSupport::CreateFolders(uniFolder);
    SimulatedIde berlin(WithStandIn(SimulatedIde::Bds(18).WithTools({L"dcc64.exe"})));
    SimulatedIde tokyo(WithStandIn(SimulatedIde::Bds(19).WithTools({L"dcc64.exe"})));
    SimulatedIde rio(WithStandIn(SimulatedIde::Bds(20).WithTools({L"dcc64.exe"})));

    Runner r(TTipoInstalacao::UniGui);
    r.Choose(product.Root(), {L"Delphi 10.1 Berlin", L"Delphi 10.2 Tokyo", L"Delphi 10.3 Rio"}, bpWin64, true, uniFolder);
    r.Go();

    EXPECT_TRUE(r.Observer.Asked.empty());
    EXPECT_EQ(1, r.Observer.Successes);
    EXPECT_TRUE(r.Run.InstacaoConcluida());
    // Only the first version was taken up.
    ASSERT_EQ(1u, r.Observer.Targets.size());

    const TChosenVersion& chosen = r.Choices.Versions[0];
    const auto& first = r.Installations.Installations(chosen.Installation);
    const std::wstring tag = Text::UpperCaseAscii(first.IDEVersionNumberStr());
    const std::wstring number = tag.substr(1);
    const auto logs = product.LogFiles();
    ASSERT_EQ(1u, logs.size());
    ExpectLines(ReadLog(logs[0]),
                Concat({Header(product.Root(), chosen.DisplayName, chosen.Installation, L"Win64"),
                        Preparation(true),
                        {L"", L"COPIANDO PASTAS...", L"copia da pasta tarvex efetuada com sucesso.",
                         L"Plataforma 64 Bits configurada com sucesso...",
                         L"Abra agora o pacote e instale: " + product.Root() + L"Packages\\"}}));
    // Only the first version's package was written; nothing was compiled.
    std::vector<std::wstring> written;
    for (const auto& e : FileSystem::ListEntries(product / L"Packages\\*.dpk")) written.push_back(e.Name);
    EXPECT_EQ(std::vector<std::wstring>{L"TUniTarvex" + number + L".dpk"}, written);
    const std::wstring lib = product / (L"Lib\\Delphi\\Lib" + tag + L"x64");
    EXPECT_TRUE(FileSystem::DirectoryExists(lib));
    EXPECT_EQ(2u, FileSystem::ListEntries(lib + L"\\*").size()) << "only . and ..";
    EXPECT_TRUE(FileSystem::FileExists(uniFolder + L"tarvex\\js\\tarvex.js"));
    // The Win64 lists of the prepared version hold the library and Sources folders.
    const std::wstring search = TBorRADToolInstallations().Installations(chosen.Installation).GetRawLibrarySearchPath(bpWin64);
    EXPECT_TRUE(Text::EndsWith(search, L";" + lib + L";" + product.Root() + L"Sources")) << Text::ToUtf8(search);
}

TEST(InstallationRun, CloudOnWin64WithoutA64BitIdeIsCompiledByDcc64WithoutInstalling) {
    ProductFolder product;
    SimulatedIde rio(WithStandIn(SimulatedIde::Bds(20).WithTools({})).WithStandInCompiler(L"dcc64.exe"));
    Runner r(TTipoInstalacao::Cloud);
    r.Choose(product.Root(), {L"Delphi 10.3 Rio"}, bpWin64);
    r.Go();

    EXPECT_TRUE(r.Observer.Asked.empty());
    EXPECT_EQ(1, r.Observer.Successes);
    const auto logs = product.LogFiles();
    ASSERT_EQ(1u, logs.size());
    const auto log = ReadLog(logs[0]);
    ExpectLines(log, Concat({Header(product.Root(), L"Delphi 10.3 Rio", 0, L"Win64"),
                             Preparation(true), Compiled(product / L"Packages\\", L"TCloudTarvex.dpk"),
                             {L"", L"Para a plataforma de 64 bits os pacotes são somente compilados."}, Succeeded}));
    // Win64 code comes from the IDE's dcc64.exe, not from dcc32.exe.
    EXPECT_TRUE(std::any_of(log.begin(), log.end(),
                            [&](const auto& l) { return Text::StartsWithNoCase(l, rio.BinFolder() + L"\\dcc64.exe"); }));
    const std::wstring bpl = product / L"Lib\\Delphi\\LibD26x64\\TCloudTarvex.bpl";
    EXPECT_NE(std::string::npos, ReadFileBytes(bpl).find("Platform: Win64"));
    EXPECT_TRUE(UserValues(rio.ConfigDataLocation() + L"\\Known Packages").empty());
}

// Delphi 12 Athens with its 64-bit IDE: a Win32 run installs into the 32-bit IDE, a Win64 run then compiles
// with dcc64 and installs into the 64-bit IDE, and neither takes the other's registration away.
TEST(InstallationRun, Win32ThenWin64OnAnIdeWithA64BitIdeFillsBothPackageLists) {
    ProductFolder product;
    SimulatedIde athens(WithStandIn(SimulatedIde::Bds(23).WithTools({}))
                            .WithStandInCompiler(L"dcc64.exe")
                            .With64BitIde()
                            .WithKnownPackage(L"$(BDS)\\bin\\dclusr290.bpl", L"Pacote do usuário"));
    const std::wstring key = athens.ConfigDataLocation();
    const std::wstring lib32 = product / L"Lib\\Delphi\\LibD29", lib64 = product / L"Lib\\Delphi\\LibD29x64";
    const std::wstring description = Quoted(std::wstring(L"QZ - Cloud - [") + BuildSettings::StoreWebAddress + L"]");
    for (const int platform : {0, 1}) {
        SCOPED_TRACE(platform == 0 ? "Win32" : "Win64");
        // The second run's log is named by a later second than the first's, so it is a file of its own.
        if (platform == 1) Sleep(1100);
        Wizard w(CloudIni);
        TfrmPrincipal& frm = *w.Frm;
        ASSERT_EQ(1, frm.chkDelphiVersion->Count());
        EXPECT_EQ(L"Delphi 12 Athens", frm.chkDelphiVersion->Item(0));
        w.ToInstallation(product.Root(), {0}, platform);
        EXPECT_EQ(L"Instalar", frm.btnInstalar->Caption());
        w.Run();
        ASSERT_EQ(frm.wzPageFinalization, frm.Wizard->ActivePage());
        const auto logs = product.LogFiles();
        ASSERT_EQ(static_cast<size_t>(platform + 1), logs.size());
        const std::wstring lib = platform == 0 ? lib32 : lib64;
        const auto log = ReadLog(logs.back());
        EXPECT_NE(log.end(), std::find(log.begin(), log.end(),
                                       platform == 0 ? L"INSTALANDO OS PACOTES..." : L"INSTALANDO OS PACOTES NA IDE DE 64 BITS..."));
        EXPECT_NE(std::string::npos,
                  ReadFileBytes(lib + L"\\TCloudTarvex.bpl").find(platform == 0 ? "Platform: Win32" : "Platform: Win64"));
    }
    // The 32-bit IDE keeps the Win32 package and the user's own; the 64-bit IDE has the Win64 package alone.
    const auto known = UserValues(key + L"\\Known Packages");
    EXPECT_TRUE(HasValue(known, lib32 + L"\\TCloudTarvex.bpl"));
    EXPECT_TRUE(HasValue(known, L"$(BDS)\\bin\\dclusr290.bpl"));
    EXPECT_FALSE(HasValue(known, lib64 + L"\\TCloudTarvex.bpl"));
    const auto known64 = UserValues(key + L"\\Known Packages x64");
    ASSERT_EQ(1u, known64.size());
    EXPECT_EQ(lib64 + L"\\TCloudTarvex.bpl", known64[0].first);
    EXPECT_EQ(description, known64[0].second);
    // Each platform's path lists name its own library folder.
    for (const auto& [platform, lib] : {std::pair{L"Win32", lib32}, std::pair{L"Win64", lib64}}) {
        const auto library = UserValues(key + L"\\Library\\" + platform);
        const auto search = std::find_if(library.begin(), library.end(), [](const auto& v) { return v.first == L"Search Path"; });
        ASSERT_NE(library.end(), search) << Text::ToUtf8(platform);
        EXPECT_TRUE(Text::EndsWith(search->second, L";" + lib + L";" + product.Root() + L"Sources")) << Text::ToUtf8(search->second);
    }
}

// The current releases and a release newer than the table, end to end on Win32: the package project is named
// from the release's tag, compiled with its scope names into its own library folder and registered.
TEST(InstallationRun, CurrentAndNewerReleasesInstallUnderTheirOwnTags) {
    struct Case {
        int versionKey;
        const wchar_t* displayName;
        const wchar_t* number;  // of the tag, as it names the package and the library folder
    };
    for (const Case& c : {Case{23, L"Delphi 12 Athens", L"29"}, Case{37, L"Delphi 13 Florence", L"37"},
                          Case{38, L"RAD Studio 38.0", L"38"}}) {
        SCOPED_TRACE(Text::ToUtf8(c.displayName));
        ProductFolder product;
        SimulatedIde ide(WithStandIn(SimulatedIde::Bds(c.versionKey).WithTools({})));
        const std::wstring package = std::wstring(L"TUniTarvex") + c.number + L".dpk";
        WriteStandInSwitches(product / (L"Packages\\" + package), "record-args=" + Text::ToUtf8(product / L"args.txt"));
        Runner r(TTipoInstalacao::UniGui);
        ASSERT_EQ(1, r.Installations.Count());
        r.Choose(product.Root(), {c.displayName}, bpWin32);
        r.Go();
        ASSERT_TRUE(r.Run.InstacaoConcluida());
        const std::wstring lib = product / (std::wstring(L"Lib\\Delphi\\LibD") + c.number);
        const std::wstring bpl = lib + L"\\" + Text::ChangeFileExt(package, L".bpl");
        EXPECT_TRUE(FileSystem::FileExists(bpl));
        EXPECT_TRUE(HasValue(UserValues(ide.ConfigDataLocation() + L"\\Known Packages"), bpl));
        const std::string args = ReadFileBytes(product / L"args.txt");
        EXPECT_NE(std::string::npos, args.find("arg=-NSWinapi;System.Win;")) << args;
        EXPECT_NE(std::string::npos, args.find("arg=--no-config")) << args;
    }
}

TEST(InstallationRun, AFailedCompileIsCountedAndLaterVersionsAreCompiledButNotInstalled) {
    ProductFolder product;
    SimulatedIde d7(WithStandIn(SimulatedIde::Delphi(7).WithTools({})));
    SimulatedIde rio(WithStandIn(SimulatedIde::Bds(20).WithTools({})));
    WriteStandInSwitches(product / L"Packages\\TUniTarvex7.dpk", "fail");

    Wizard w(UniGuiIni);
    TfrmPrincipal& frm = *w.Frm;
    const int lineD7 = w.LineOf(L"Delphi 7"), lineRio = w.LineOf(L"Delphi 10.3 Rio");
    w.ToInstallation(product.Root(), {lineD7, lineRio}, 0);

    // While the first question is on screen, a timer looks at the window at the next moment it handles
    // messages, which is while the second version is taken up; it also tries to start a second run.
    struct Probe {
        bool taken = false, runButton = true, back = true, next = true, cancel = true;
        size_t logsBefore = 0, logsAfter = 0;
    };
    static Probe probe;
    static TfrmPrincipal* probed = nullptr;
    static ProductFolder* probedProduct = nullptr;
    probe = Probe{};
    probed = &frm;
    probedProduct = &product;
    // The progress as each question shows it: the version's steps done, and the failure on the bar and the
    // taskbar button.
    struct Shown {
        int position, max;
        ui::TProgressState state;
        ui::TTaskbarState taskbar;
        std::wstring step;
    };
    std::vector<Shown> shown;
    w.Harness.Dialogs->OnShow = [&](const RecordedBox& box) {
        if (box.Text != kErrorQuestion) return;  // the offer to undo the version that follows it
        const ui::TTaskbarProgress* taskbar = frm.Progress().Taskbar();
        shown.push_back({frm.pbProgresso->Position(), frm.pbProgresso->Max(), frm.pbProgresso->State(),
                         taskbar ? taskbar->Requested() : ui::TTaskbarState::tsNone, frm.lblProgresso->Caption()});
        if (probe.taken) return;
        SetTimer(nullptr, 0, USER_TIMER_MINIMUM, [](HWND, UINT, UINT_PTR id, DWORD) CALLBACK {
            KillTimer(nullptr, id);
            if (probe.taken) return;
            probe.taken = true;
            probe.runButton = probed->btnInstalar->Enabled();
            probe.back = probed->wzPageInstalation->ButtonEnabled(K::bkBack);
            probe.next = probed->wzPageInstalation->ButtonEnabled(K::bkNext);
            probe.cancel = probed->wzPageInstalation->ButtonEnabled(K::bkCancel);
            probe.logsBefore = probedProduct->LogFiles().size();
            probed->RunInstallation();  // a second run inside the run does nothing
            probe.logsAfter = probedProduct->LogFiles().size();
        });
        // The timer is due by the time the box is answered, and the second version starts in a later
        // second than the first, so its log (named by the second it starts in) is a file of its own.
        Sleep(1100);
    };
    w.Run();

    // Asked once per version, each time followed by the offer to undo the version (answered No); no success
    // message.
    ASSERT_EQ(4u, w.Harness.Dialogs->Boxes.size());
    for (size_t i = 0; i < w.Harness.Dialogs->Boxes.size(); ++i) {
        const RecordedBox& box = w.Harness.Dialogs->Boxes[i];
        EXPECT_EQ(i % 2 == 0, box.Text == kErrorQuestion) << i;
        EXPECT_EQ(i % 2 == 0 ? L"Instalação" : L"Desfazer", box.Caption);
        if (i % 2 == 1) {
            EXPECT_EQ(L"Deseja desfazer as alterações que a instalação fez no " +
                          std::wstring(i == 1 ? L"Delphi 7" : L"Delphi 10.3 Rio") +
                          L"?\r\nO Delphi volta a ficar como estava antes desta versão ser instalada.\r---\rDo you want to "
                          L"undo the changes the installation made to this Delphi version?",
                      box.Text);
        }
        EXPECT_EQ(static_cast<UINT>(MB_ICONQUESTION | MB_YESNO), box.Flags);
    }
    EXPECT_TRUE(probe.taken);
    EXPECT_FALSE(probe.runButton || probe.back || probe.next || probe.cancel)
        << "between two versions the buttons stay disabled";
    EXPECT_EQ(probe.logsBefore, probe.logsAfter);

    EXPECT_EQ(frm.wzPageInstalation, frm.Wizard->ActivePage());
    EXPECT_EQ(1, frm.CountErros());
    EXPECT_FALSE(frm.InstacaoConcluida());
    EXPECT_TRUE(frm.btnInstalar->Enabled());
    EXPECT_TRUE(w.Enabled(K::bkBack));
    EXPECT_FALSE(w.Enabled(K::bkNext));
    EXPECT_TRUE(w.Enabled(K::bkCancel));
    EXPECT_TRUE(w.Harness.Shell->Calls.empty()) << "No: the log is not opened";

    ASSERT_EQ(2u, shown.size());
    for (int i = 0; i < 2; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(6 * (i + 1), shown[i].position);
        EXPECT_EQ(12, shown[i].max);
        EXPECT_EQ(ui::TProgressState::psError, shown[i].state);
        EXPECT_EQ(ui::TTaskbarState::tsError, shown[i].taskbar);
    }
    EXPECT_EQ(L"Delphi 7 (1 de 2): terminada com erros.", shown[0].step);
    EXPECT_EQ(L"Delphi 10.3 Rio (2 de 2): terminada com erros.", shown[1].step);
    // After the run: every step went by, the failure stays on the bar, the words (in red) and the button.
    SaveWindowScreenshot(frm.Handle(), L"wizard_run_failed_compile");
    const COLORREF words = frm.lblProgresso->Font().Color;
    EXPECT_TRUE(GetRValue(words) > 128 && GetGValue(words) < 64 && GetBValue(words) < 64) << std::hex << words;
    EXPECT_EQ(12, frm.pbProgresso->Position());
    EXPECT_EQ(ui::TProgressState::psError, frm.pbProgresso->State());
    EXPECT_EQ(L"Instalação terminada com 1 erro(s); veja o log.", frm.lblProgresso->Caption());
    EXPECT_EQ(ui::TTaskbarState::tsError, frm.Progress().Taskbar()->Requested());

    const std::wstring packages = product / L"Packages\\";
    const std::vector<std::wstring> copyRefused{L"", L"COPIANDO PASTAS...",
                                                L"pasta do uniGUI não informada: a pasta tarvex não foi copiada."};
    const auto logs = product.LogFiles();
    ASSERT_EQ(2u, logs.size());
    ExpectLines(ReadLog(logs[0]),
                Concat({Header(frm, product.Root(), L"Delphi 7", frm.InstallationOfLine(lineD7), L"Win32"), Preparation(true),
                        copyRefused,
                        {L"", L"COMPILANDO OS PACOTES...", L"Compiling package " + packages + L"TUniTarvex7.dpk", AnyLines,
                         L"Compilation failure", L"Erro ao compilar o pacote \"TUniTarvex7.dpk\"."},
                        {L"", L"Abortando... Ocorreram erros na compilação dos pacotes."}}));
    ExpectLines(ReadLog(logs[1]),
                Concat({Header(frm, product.Root(), L"Delphi 10.3 Rio", frm.InstallationOfLine(lineRio), L"Win32"),
                        Preparation(true), copyRefused, Compiled(packages, L"TUniTarvex26.dpk"),
                        {L"", L"Abortando... Ocorreram erros na compilação dos pacotes."}}));
    EXPECT_TRUE(FileSystem::FileExists(product / L"Lib\\Delphi\\LibD26\\TUniTarvex26.bpl"));
    EXPECT_TRUE(UserValues(d7.ConfigDataLocation() + L"\\Known Packages").empty());
    EXPECT_TRUE(UserValues(rio.ConfigDataLocation() + L"\\Known Packages").empty());

    // Yes on a new run: the log opens and the later versions are left alone.
    w.Harness.Dialogs->Boxes.clear();
    w.Harness.Dialogs->OnShow = nullptr;
    w.Harness.Dialogs->Answers = {IDYES};
    w.Run();
    ASSERT_EQ(2u, w.Harness.Dialogs->Boxes.size()) << "the question, then the offer to undo the version";
    ASSERT_EQ(1u, w.Harness.Shell->Calls.size());
    EXPECT_EQ(frm.Run().Target().vLogGenerator, w.Harness.Shell->Calls[0].Target);
    EXPECT_EQ(frm.Handle(), w.Harness.Shell->Calls[0].Owner);
    // The memo shows the version the run stopped at.
    const auto memo = frm.mmoLog->Lines();
    ASSERT_GE(memo.size(), 2u);
    EXPECT_EQ(L"Versão do delphi: Delphi 7 (" + std::to_wstring(frm.InstallationOfLine(lineD7)) + L")", memo[1]);
    EXPECT_EQ(L"Abortando... Ocorreram erros na compilação dos pacotes.", memo.back());
    EXPECT_FALSE(w.Enabled(K::bkNext));
    EXPECT_TRUE(frm.btnInstalar->Enabled());
    // The run ended with the first version: the second one's steps are not done.
    EXPECT_EQ(6, frm.pbProgresso->Position());
    EXPECT_EQ(12, frm.pbProgresso->Max());
    EXPECT_EQ(ui::TTaskbarState::tsError, frm.Progress().Taskbar()->Requested());
}

// A click waiting in the queue when the run starts (the user pressed Back just then) finds the buttons
// already disabled: the run lets pending messages run for the first time only after it disabled them.
TEST(InstallationRun, AClickWaitingWhenTheRunStartsFindsTheButtonsDisabled) {
    ProductFolder product;
    SimulatedIde rio(WithStandIn(SimulatedIde::Bds(20).WithTools({})));
    Wizard w(CloudIni);
    TfrmPrincipal& frm = *w.Frm;
    w.ToInstallation(product.Root(), {0}, 0);

    struct Probe {
        bool taken = false, runButton = true, back = true, next = true, cancel = true;
    };
    static Probe probe;
    static TfrmPrincipal* probed = nullptr;
    probe = Probe{};
    probed = &frm;
    SetTimer(nullptr, 0, USER_TIMER_MINIMUM, [](HWND, UINT, UINT_PTR id, DWORD) CALLBACK {
        KillTimer(nullptr, id);
        probe.taken = true;
        probe.runButton = probed->btnInstalar->Enabled();
        probe.back = probed->wzPageInstalation->ButtonEnabled(K::bkBack);
        probe.next = probed->wzPageInstalation->ButtonEnabled(K::bkNext);
        probe.cancel = probed->wzPageInstalation->ButtonEnabled(K::bkCancel);
        probed->Wizard->Button(K::bkBack)->Click();  // as the user would: a disabled button does nothing
    });
    Sleep(50);  // the timer is due when the run first lets messages run
    w.Run();

    EXPECT_TRUE(probe.taken);
    EXPECT_FALSE(probe.runButton || probe.back || probe.next || probe.cancel);
    ASSERT_EQ(1u, w.Harness.Dialogs->Boxes.size());
    EXPECT_EQ(kSuccessBox, w.Harness.Dialogs->Boxes[0].Text);
    EXPECT_EQ(frm.wzPageFinalization, frm.Wizard->ActivePage());
    EXPECT_TRUE(frm.InstacaoConcluida());
}

// The uniGUI folder copy fails in a way that must not pass unnoticed: a destination that is the product's own
// tarvex folder is refused, an old copy that cannot be deleted (a file in use) stops the copy. Either is a
// failure of the run: nothing is installed, the question is asked, no success is reported.
TEST(InstallationRun, AUniGuiCopyThatIsRefusedOrCannotDeleteTheOldCopyIsAFailureOfTheRun) {
    for (const bool fileInUse : {false, true}) {
        SCOPED_TRACE(fileInUse ? "old copy in use" : "destination is the source");
        ProductFolder product;
        TempFolder fmsoft(L"uniGUI");
        SimulatedIde rio(WithStandIn(SimulatedIde::Bds(20).WithTools({})));
        std::wstring uniFolder = product.Root();
        std::wstring failure = L"falha: o destino " + product.Root() + L"tarvex coincide com a pasta raiz " +
                               product.Root() + L", está dentro dela ou a contém; a pasta tarvex não foi copiada.";
        unique_hfile held;
        if (fileInUse) {
            uniFolder = fmsoft.Path() + L"\\uni-1.95.0.1580\\";
            WriteFileBytes(uniFolder + L"tarvex\\js\\antigo.js", "velho");
            held.reset(CreateFileW((uniFolder + L"tarvex\\js\\antigo.js").c_str(), GENERIC_READ, 0, nullptr,
                                   OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
            ASSERT_TRUE(held);
            failure = L"falha ao apagar a pasta " + uniFolder + L"tarvex: a pasta tarvex não foi copiada.";
        }
        Runner r(TTipoInstalacao::UniGui);
        r.Choose(product.Root(), {L"Delphi 10.3 Rio"}, bpWin32, true, uniFolder);
        r.Go();
        held.reset();

        using Q = RecordingRunObserver::TQuestion;
        ASSERT_EQ(2u, r.Observer.Asked.size()) << "the question, then the offer to undo the version";
        EXPECT_EQ(Q::qViewLog, r.Observer.Asked[0].Question);
        EXPECT_EQ(r.Run.Target().vLogGenerator, r.Observer.Asked[0].About);
        EXPECT_EQ(Q::qUndoVersion, r.Observer.Asked[1].Question);
        EXPECT_EQ(L"Delphi 10.3 Rio", r.Observer.Asked[1].About);
        EXPECT_EQ(0, r.Observer.Successes);
        EXPECT_EQ(1, r.Run.CountErros());
        EXPECT_FALSE(r.Run.InstacaoConcluida());
        EXPECT_EQ((std::vector<std::wstring>{L"started", L"ended with failures"}), r.Observer.Work);
        ExpectLines(ReadLog(product.LogFiles().at(0)),
                    Concat({Header(product.Root(), L"Delphi 10.3 Rio", 0, L"Win32"),
                            Preparation(true), {L"", L"COPIANDO PASTAS...", failure},
                            Compiled(product / L"Packages\\", L"TUniTarvex26.dpk"),
                            {L"", L"Abortando... Ocorreram erros na compilação dos pacotes."}}));
        EXPECT_TRUE(UserValues(rio.ConfigDataLocation() + L"\\Known Packages").empty());
        // Nothing of the product was lost, and no copy landed inside the old one.
        EXPECT_TRUE(FileSystem::FileExists(product / L"tarvex\\js\\tarvex.js"));
        EXPECT_FALSE(FileSystem::DirectoryExists(uniFolder + L"tarvex\\tarvex"));
    }
}

TEST(InstallationRun, ARunOnlyPackageIsCompiledButNotInstalled) {
    ProductFolder product;
    SimulatedIde rio(WithStandIn(SimulatedIde::Bds(20).WithTools({})));
    const std::wstring dpk = product / L"Packages\\TCloudTarvex.dpk";
    const std::wstring flag = product / L"Packages\\go.flag";
    WriteStandInSwitches(dpk, "wait-for=" + Text::ToUtf8(flag));
    // While the compiler waits (the window's thread is then only reading its output, nothing reads the
    // package file), the generated package declares itself run-only.
    WhenReady runOnly([&] { return LogHas(product, L"Waiting for " + flag); },
                      [&] {
                          std::string text = ReadFileBytes(dpk);
                          const std::string marker = "{$IMPLICITBUILD ON}\r\n";
                          text.insert(text.find(marker) + marker.size(), "{$RUNONLY}\r\n");
                          WriteFileBytes(dpk, text);
                          WriteFileBytes(flag, "");
                      });
    Runner r(TTipoInstalacao::Cloud);
    r.Choose(product.Root(), {L"Delphi 10.3 Rio"}, bpWin32);
    r.Go();

    EXPECT_TRUE(r.Run.InstacaoConcluida());
    const auto logs = product.LogFiles();
    ASSERT_EQ(1u, logs.size());
    ExpectLines(ReadLog(logs[0]), Concat({Header(product.Root(), L"Delphi 10.3 Rio", 0, L"Win32"),
                                          Preparation(true), Compiled(product / L"Packages\\", L"TCloudTarvex.dpk"),
                                          {L"", L"INSTALANDO OS PACOTES..."}, Succeeded}));
    EXPECT_TRUE(FileSystem::FileExists(product / L"Lib\\Delphi\\LibD26\\TCloudTarvex.bpl"));
    EXPECT_TRUE(UserValues(rio.ConfigDataLocation() + L"\\Known Packages").empty());
}

TEST(InstallationRun, Win64OnAnInstallationThatCannotBuildItStopsWithThePlatformError) {
    ProductFolder product;
    SimulatedIde d7(WithStandIn(SimulatedIde::Delphi(7).WithTools({})));
    Wizard w(CloudIni);
    TfrmPrincipal& frm = *w.Frm;
    w.ToInstallation(product.Root(), {0}, 1);
    w.Run();

    ASSERT_EQ(1u, w.Harness.Dialogs->Boxes.size());
    const auto& box = w.Harness.Dialogs->Boxes[0];
    EXPECT_EQ(L"This installation cannot generate binaries for an unknown platform.", box.Text);
    EXPECT_EQ(ui::ApplicationTitle(), box.Caption);
    EXPECT_TRUE(box.Flags & MB_ICONERROR);
    EXPECT_EQ(frm.wzPageInstalation, frm.Wizard->ActivePage());
    EXPECT_FALSE(frm.InstacaoConcluida());
    EXPECT_TRUE(frm.btnInstalar->Enabled());
    EXPECT_TRUE(w.Enabled(K::bkBack));
    EXPECT_TRUE(w.Enabled(K::bkNext));
    EXPECT_TRUE(w.Enabled(K::bkCancel));
    // Stopped in the removal of earlier installations, the third of the version's six steps.
    EXPECT_EQ(2, frm.pbProgresso->Position());
    EXPECT_EQ(6, frm.pbProgresso->Max());
    EXPECT_EQ(ui::TProgressState::psError, frm.pbProgresso->State());
    EXPECT_EQ(L"Instalação interrompida por um erro.", frm.lblProgresso->Caption());
    EXPECT_EQ(ui::TTaskbarState::tsError, frm.Progress().Taskbar()->Requested());
    // The error that ended the version closes its log, with the place that raised it.
    std::vector<std::wstring> log = ReadLog(product.LogFiles().at(0));
    ASSERT_FALSE(log.empty());
    const std::wstring last = log.back();
    log.pop_back();
    ExpectLines(log, Concat({Header(frm, product.Root(), L"Delphi 7", frm.InstallationOfLine(0), L"Win64"),
                             {L"", L"Criando os dpk da versão selecionada...", L"Removendo instalações antigas..."}}));
    EXPECT_TRUE(Text::StartsWith(last, L"ERRO: This installation cannot generate binaries for an unknown platform [origem: ide/"))
        << Text::ToUtf8(last);
}

TEST(InstallationRun, KindNoneOnlyPreparesTheLibraryFolderAndPaths) {
    ProductFolder product;
    SimulatedIde rio(WithStandIn(SimulatedIde::Bds(20).WithTools({})));
    Runner r(TTipoInstalacao::None);
    r.Choose(product.Root(), {L"Delphi 10.3 Rio"}, bpWin32);
    r.Go();

    EXPECT_TRUE(r.Observer.Asked.empty());
    EXPECT_EQ(1, r.Observer.Successes);
    // What the run showed: the version's info lines, and its own lines (the header as five), as the memo shows them.
    ASSERT_EQ(1u, r.Observer.RunInfos.size());
    const std::wstring lib = product / L"Lib\\Delphi\\LibD26";
    EXPECT_EQ((std::vector<std::wstring>{L"Delphi 10.3 Rio Win32", L"Dir. Instalação  : " + product.Root(),
                                         L"Dir. Bibliotecas : " + lib}),
              r.Observer.RunInfos[0]);
    EXPECT_EQ(ReadLog(product.LogFiles().at(0)), r.Observer.ShownLog);
    ExpectLines(ReadLog(product.LogFiles().at(0)),
                Concat({Header(product.Root(), L"Delphi 10.3 Rio", 0, L"Win32"),
                        Preparation(false), {L"", L"COMPILANDO OS PACOTES...", L"", L"INSTALANDO OS PACOTES..."}, Succeeded}));
    EXPECT_TRUE(FileSystem::ListEntries(product / L"Packages\\*.dpk").empty());
    EXPECT_TRUE(FileSystem::DirectoryExists(product / L"Lib\\Delphi\\LibD26"));
}

TEST(InstallationRun, TheCompilerGetsTheWizardsOptionsInOrderForEachVersionTag) {
    ProductFolder product;
    SimulatedIde d7(WithStandIn(SimulatedIde::Delphi(7).WithTools({})));
    SimulatedIde xe(WithStandIn(SimulatedIde::Bds(8).WithTools({})));
    SimulatedIde xe2(WithStandIn(SimulatedIde::Bds(9).WithTools({})));
    SimulatedIde xe3(WithStandIn(SimulatedIde::Bds(10).WithTools({})));
    SimulatedIde rio(WithStandIn(SimulatedIde::Bds(20).WithTools({})));
    for (const wchar_t* number : {L"7", L"15", L"16", L"17", L"26"}) {
        WriteStandInSwitches(product / (std::wstring(L"Packages\\TUniTarvex") + number + L".dpk"),
                             "record-args=" + Text::ToUtf8(product / (std::wstring(L"args") + number + L".txt")));
    }
    Runner r(TTipoInstalacao::UniGui);
    ASSERT_EQ(5, r.Installations.Count());
    r.Choose(product.Root(), {L"Delphi 7", L"Delphi XE", L"Delphi XE2", L"Delphi XE3", L"Delphi 10.3 Rio"}, bpWin32);
    r.Go();
    ASSERT_TRUE(r.Run.InstacaoConcluida());

    const std::wstring scopes16 =
        L"-NSData.Win;Datasnap.Win;Web.Win;Soap.Win;Xml.Win;Bde;Vcl;Vcl.Imaging;Vcl.Touch;Vcl.Samples;Vcl.Shell;System;"
        L"Xml;Data;Datasnap;Web;Soap;Winapi;System.Win";
    const std::wstring scopes17 =
        L"-NSWinapi;System.Win;Data.Win;Datasnap.Win;Web.Win;Soap.Win;Xml.Win;Bde;System;Xml;Data;Datasnap;Web;Soap;"
        L"Vcl;Vcl.Imaging;Vcl.Touch;Vcl.Samples;Vcl.Shell";
    TBorRADToolInstallations all;
    for (int i = 0; i < all.Count(); ++i) {
        const auto& inst = all.Installations(i);
        const std::wstring tag = inst.IDEVersionNumberStr();
        SCOPED_TRACE(Text::ToUtf8(tag));
        const std::wstring lib = product / (L"Lib\\Delphi\\Lib" + Text::UpperCaseAscii(tag));
        // Path options as the tool writes them: one trailing backslash dropped, 8.3 forms for old compilers.
        const std::wstring record = Text::FromUtf8(ReadFileBytes(product / (L"args" + tag.substr(1) + L".txt")));
        std::vector<std::wstring> options;
        std::wstring cwd;
        for (const auto& line : Text::Split(record, L'\n')) {
            const std::wstring l = Text::Trim(line);
            if (Text::StartsWith(l, L"arg=-")) options.push_back(l.substr(4));
            if (Text::StartsWith(l, L"cwd=")) cwd = l.substr(4);
        }
        // The old compilers get their path lists relative to the current folder (the package's folder, an
        // empty item as "."): both sides are brought back to full long paths to compare them.
        auto resolve = [&](const std::wstring& prefix, const std::wstring& list) {
            if (!inst.LongPathBug()) return prefix + list;
            std::vector<std::wstring> pieces = Text::Split(list, L';');
            for (auto& piece : pieces) {
                std::wstring full = piece.empty() || piece == L"." ? cwd
                                    : piece.size() > 1 && piece[1] == L':' ? piece
                                                                           : cwd + L"\\" + piece;
                piece = Text::LowerCaseAscii(FileSystem::LongPathName(FileSystem::FullPathName(full)));
            }
            return prefix + Text::Join(pieces, L";");
        };
        auto noSlash = [](std::wstring p) {
            if (!p.empty() && p.back() == L'\\') p.pop_back();
            return p;
        };
        for (auto& o : options)
            for (const wchar_t* prefix : {L"-U", L"-I", L"-R", L"-N0", L"-LE", L"-LN"})
                if (Text::StartsWith(o, prefix)) {
                    o = resolve(prefix, o.substr(wcslen(prefix)));
                    break;
                }
        const std::wstring search = noSlash(inst.GetLibrarySearchPath(bpWin32));
        std::vector<std::wstring> expected;
        if (inst.SupportsNoConfig()) expected.push_back(L"--no-config");
        for (const wchar_t* o : {L"-B", L"-$O-", L"-$W+", L"-$Y-", L"-M", L"-Q", L"-H-", L"-W-", L"-DRELEASE"}) expected.push_back(o);
        for (const auto& [prefix, list] : std::vector<std::pair<std::wstring, std::wstring>>{
                 {L"-U", noSlash(inst.GetLibFolderName(bpWin32))}, {L"-U", search}, {L"-U", lib}, {L"-I", search},
                 {L"-R", search}, {L"-N0", lib}, {L"-LE", lib}, {L"-LN", lib}})
            expected.push_back(resolve(prefix, list));
        if (tag == L"d16") expected.push_back(scopes16);
        if (tag == L"d17" || tag == L"d26") expected.push_back(scopes17);
        EXPECT_EQ(expected, options);
    }
}

TEST(InstallationRun, ClosingTheWindowDuringARunIsRefusedAndTheRunGoesOn) {
    ProductFolder product;
    SimulatedIde rio(WithStandIn(SimulatedIde::Bds(20).WithTools({})));
    const std::wstring flag = product / L"Packages\\go.flag";
    WriteStandInSwitches(product / L"Packages\\TCloudTarvex.dpk", "wait-for=" + Text::ToUtf8(flag));
    Wizard w(CloudIni);
    TfrmPrincipal& frm = *w.Frm;
    w.ToInstallation(product.Root(), {0}, 0);
    const HWND window = frm.Handle();
    // The close box is pressed while the compiler works.
    WhenReady closer([&] { return LogHas(product, L"COMPILANDO OS PACOTES..."); },
                     [&] {
                         PostMessageW(window, WM_SYSCOMMAND, SC_CLOSE, 0);
                         Sleep(200);
                         WriteFileBytes(flag, "");
                     });
    frm.btnInstalar->Click();

    // The run went on to its end with the installation collection still alive.
    const auto log = ReadLog(product.LogFiles().at(0));
    ASSERT_FALSE(log.empty());
    EXPECT_EQ(L"Instalação efetuada com sucesso.", log.back());
    ASSERT_EQ(1u, w.Harness.Dialogs->Boxes.size());
    EXPECT_EQ(kSuccessBox, w.Harness.Dialogs->Boxes[0].Text);
    EXPECT_TRUE(UserValues(rio.ConfigDataLocation() + L"\\Known Packages").size() == 1);
    // The refused close does not happen later; the window closes when asked again.
    PumpMessages(200);
    EXPECT_FALSE(frm.Closed());
    SendMessageW(window, WM_SYSCOMMAND, SC_CLOSE, 0);
    EXPECT_TRUE(frm.Closed());
    EXPECT_EQ(nullptr, frm.RadToolInstall());
}

TEST(InstallationRun, AnInstallationWithoutItsCompilerStopsTheStartUpWithTheToolError) {
    SimulatedIde rio(SimulatedIde::Bds(20).WithTools({}));  // no bin\dcc32.exe
    Wizard w(CloudIni);
    TfrmPrincipal& frm = *w.Frm;
    ASSERT_EQ(1u, w.Harness.Dialogs->Boxes.size());
    EXPECT_EQ(L"dcc32.exe not found.", w.Harness.Dialogs->Boxes[0].Text);
    EXPECT_TRUE(w.Harness.Dialogs->Boxes[0].Flags & MB_ICONERROR);
    // The rest of the start-up did not run: no lines, no kind read, no root folder.
    EXPECT_EQ(0, frm.chkDelphiVersion->Count());
    EXPECT_EQ(TTipoInstalacao::None, frm.TipoInstalacao());
    EXPECT_EQ(L"", frm.edtDiretorio->Text());
}
