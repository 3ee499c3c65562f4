/*
 * Builds the simulated machine on disk and in the registry for the benchmarks, and puts its
 * starting state back between runs. The constructor generates the options text once, chooses the
 * installations, creates them with BDS 20.0 last, fills the product folder and ends with a reset.
 * Later resets write the same stored text again, so runs start from equal contents. The folder of
 * the earlier installation appears both in the options file and in the registry values, which ties
 * the two halves together.
 */
#include "BenchMachine.h"

#include <algorithm>

#include "common/QZUtils.h"
#include "ide/IdeReleaseTable.h"
#include "platform/FileSystem.h"
#include "platform/Registry.h"
#include "rtl/Text.h"

namespace Bench {

namespace {
const char kOldFolder[] = "C:\\Componentes\\TCloudTarvex\\Lib";
const wchar_t kOldPackage[] = L"C:\\Componentes\\TCloudTarvex\\Lib\\TCloudTarvex25.bpl";

// Changes the first occurrence only, and returns the text as it came when there is none.
std::string Replace(std::string text, const std::string& from, const std::string& to) {
    const size_t at = text.find(from);
    if (at != std::string::npos) text.replace(at, from.size(), to);
    return text;
}

// One property group of a platform the wizard never asks for, with path lists as long as an IDE's.
std::string OtherPlatformGroup(int n) {
    const std::string platform = "Platform" + std::to_string(n);
    std::string paths;
    // The first path gets no semicolon in front, so the list joins cleanly to the text before it
    // and after it.
    for (int k = 0; k < 12; ++k)
        paths += (k ? ";" : "") + std::string("$(BDS)\\source\\component") + std::to_string(k) + "\\" + platform;
    return "  <PropertyGroup Condition=\"'$(Platform)'=='" + platform + "'\">\r\n" +
           "    <DelphiLibraryPath>$(BDSLIB)\\$(Platform)\\release;$(BDSUSERDIR)\\Imports;" + paths +
           "</DelphiLibraryPath>\r\n" + "    <DelphiBrowsingPath>" + paths + "</DelphiBrowsingPath>\r\n" +
           "    <DelphiDebugDCUPath>$(BDSLIB)\\$(Platform)\\debug;" + paths + "</DelphiDebugDCUPath>\r\n" +
           "    <DelphiDLLOutputPath>$(BDSCOMMONDIR)\\Bpl\\$(Platform)</DelphiDLLOutputPath>\r\n" +
           "    <DelphiDCPOutput>$(BDSCOMMONDIR)\\Dcp\\$(Platform)</DelphiDCPOutput>\r\n" + "  </PropertyGroup>\r\n";
}
}  // namespace

std::wstring BinFolder() { return Text::ExtractFileDir(FileSystem::ModuleFileName()); }

std::string EnvOptionsText(size_t minBytes) {
    std::string text = FileSystem::ReadAllBytes(TestSupport::FixtureDataFile(L"EnvOptions.proj"));
    // The Win32 group's search and browsing paths end with the earlier installation's folder.
    const std::string win32 = "<PropertyGroup Condition=\"'$(Platform)'=='Win32'\">";
    // Both searches start at the Win32 group, so the same tags in earlier groups are passed over.
    // The insertions come after this position, which therefore stays valid for the second tag. The
    // sample must hold the group and both tags, because inserting at npos throws
    // std::out_of_range.
    const size_t group = text.find(win32);
    for (const char* tag : {"</DelphiLibraryPath>", "</DelphiBrowsingPath>"}) {
        const size_t end = text.find(tag, group);
        text.insert(end, std::string(";") + kOldFolder);
    }
    if (minBytes > text.size()) {
        std::string groups;
        // Whole groups are added until the sum reaches minBytes, so the result is exact or too
        // long by less than one group.
        for (int n = 0; text.size() + groups.size() < minBytes; ++n) groups += OtherPlatformGroup(n);
        // The groups go in front of this comment of the sample; the text would not grow without
        // it, as Replace would find nothing.
        text = Replace(text, "  <!-- Options of the code editor", groups + "  <!-- Options of the code editor");
    }
    return text;
}

TMachine::TMachine(bool bigEnvOptions, int compileDelayMs)
    : TMachine(TMachineOptions{.EnvOptionsBytes = bigEnvOptions ? kMegabyte : 0, .CompileDelayMs = compileDelayMs}) {}

// The options text is made before the body runs, since both the BDS 20.0 installation and Reset
// take it from the field.
TMachine::TMachine(const TMachineOptions& options)
    : FEnvOptions(EnvOptionsText(options.EnvOptionsBytes)), FCompileDelayMs(options.CompileDelayMs) {
    // The first ten, newest last; beyond them every other row of the release table, in its order.
    std::vector<SimulatedIde::Options> others;
    others.push_back(SimulatedIde::Delphi(7));
    for (int version : {11, 12, 14, 15, 16, 17, 18, 19}) others.push_back(SimulatedIde::Bds(version));
    // BDS 20.0 is created separately below, hence one less. With Ides = 3, wanted is 2 and the
    // erase leaves BDS 18.0 and 19.0; with Ides = 1 nothing is left.
    const int wanted = std::max(0, options.Ides - 1);
    if (wanted < static_cast<int>(others.size())) others.erase(others.begin(), others.end() - wanted);
    for (const TIdeRelease& row : IdeReleaseTable::Rows()) {
        if (static_cast<int>(others.size()) >= wanted) break;
        // Skips the rows already in the list, and BDS 20.0, which would otherwise be installed
        // twice.
        const bool listed = (row.Kind == brDelphi && row.VersionKey == 7) ||
                            (row.Kind == brBorlandDevStudio && row.VersionKey >= 11 && row.VersionKey <= 20);
        // Every installation the wizard lists has the Delphi compiler (it hooks onto each one's at start-up).
        if (!listed) others.push_back(SimulatedIde::Of(row).WithTools({L"dcc32.exe"}));
    }
    if (static_cast<int>(others.size()) < wanted)
        throw Exception(L"the release table has fewer rows than the " + std::to_wstring(options.Ides) + L" IDEs asked for");
    // The compiling IDEs other than BDS 20.0 are the BDS ones listed last of the first ten.
    int compilers = options.CompilingIdes - 1;
    // Walks backwards over the first nine entries, so further table rows are not considered. With
    // ten IDEs and CompilingIdes = 5 it takes BDS 19.0, 18.0, 17.0 and 16.0; Delphi 7 is passed
    // over by its kind.
    for (size_t i = std::min<size_t>(others.size(), 9); i-- > 0 && compilers > 0;) {
        if (others[i].IdeKind != SimulatedIde::Kind::Bds) continue;
        others[i].WithStandInCompiler();
        --compilers;
    }
    for (auto& o : others) {
        if (o.IdeKind == SimulatedIde::Kind::Bds && o.Version >= 5) o.WithSampleEnvironmentProj();
        FIdes.push_back(std::make_unique<SimulatedIde>(o));
        if (!o.ToolSources.empty()) FCompilingTags.push_back(IdeReleaseTable::ReleaseOf(brBorlandDevStudio, o.Version).Tag);
    }
    // Must be added last, because Rio() returns the last element. Its tag likewise follows the
    // loop's tags.
    FIdes.push_back(std::make_unique<SimulatedIde>(SimulatedIde::Bds(20)
                                                       .WithTools({L"dcc64.exe"})
                                                       .WithStandInCompiler()
                                                       .WithSampleEnvironmentProj()
                                                       .WithEnvOptionsText(FEnvOptions)));
    FCompilingTags.push_back(L"d26");

    FProduct = std::make_unique<TestSupport::TempFolder>(L"produto bench");
    const std::wstring sample = TestSupport::FixtureDataFile(L"product");
    if (!TUtils::CopyDir(sample + L"\\Sources", FProduct->Path() + L"\\Sources") ||
        !TUtils::CopyDir(sample + L"\\tarvex", FProduct->Path() + L"\\tarvex"))
        throw Exception(L"cannot copy the sample product folder from " + sample);
    if (!FileSystem::ForceDirectories(FProduct->Path() + L"\\Packages"))
        throw Exception(L"cannot create the Packages folder in " + FProduct->Path());
    FileSystem::WriteAllBytes(FProduct->Path() + L"\\config.ini", "[TIPO]\r\nPACOTE=Cloud\r\n");
    // A delay of 4000 writes the line sleep=4000; with no delay the file is not created.
    if (options.CompileDelayMs > 0)
        FileSystem::WriteAllBytes(FProduct->Path() + L"\\Packages\\TCloudTarvex.stand-in",
                                  "sleep=" + std::to_string(options.CompileDelayMs) + "\r\n");
    // Needs the BDS 20.0 installation and the product folder, so it comes after both.
    Reset();
}

TMachine::~TMachine() = default;

std::wstring TMachine::CopyInstaller() const {
    const std::wstring target = ProductRoot() + L"QZInstaller.exe";
    // FALSE lets the copy overwrite one left by an earlier call.
    if (!CopyFileW((BinFolder() + L"\\QZInstaller.exe").c_str(), target.c_str(), FALSE))
        throw Exception(L"cannot copy QZInstaller.exe into " + ProductRoot());
    return target;
}

void TMachine::Reset() const {
    const SimulatedIde& rio = Rio();
    FileSystem::WriteAllBytes(rio.EnvOptionsPath(), FEnvOptions);
    const std::wstring user = rio.ConfigDataLocation();
    // The whole trees go before the old values are written, so entries that a run added do not
    // survive into the next one.
    RegKey::DeleteTree(HKEY_CURRENT_USER, user + L"\\Library");
    RegKey::DeleteTree(HKEY_CURRENT_USER, user + L"\\Known Packages");
    RegKey::DeleteTree(HKEY_CURRENT_USER, user + L"\\Package Cache");
    const std::wstring old = Text::FromAnsi(kOldFolder);
    RegKey library = RegKey::Create(HKEY_CURRENT_USER, user + L"\\Library\\Win32");
    library.WriteString(L"Search Path", L"$(BDSLIB)\\$(Platform)\\release;$(BDS)\\Imports;" + old);
    library.WriteString(L"Browsing Path", L"$(BDS)\\SOURCE\\VCL;" + old);
    RegKey::Create(HKEY_CURRENT_USER, user + L"\\Known Packages").WriteString(kOldPackage, L"QZ Cloud (versão antiga)");
    RegKey::Create(HKEY_CURRENT_USER, user + L"\\Package Cache\\TCloudTarvex.bpl").WriteString(L"Stamp", L"1");
    TestSupport::DeleteTree(ProductRoot() + L"Log");
}

}  // namespace Bench
