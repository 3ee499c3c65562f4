/*
 * Captures the state of a simulated IDE so that two moments can be compared, and plays an
 * installation run on it. CaptureMachine gathers the registry key, EnvOptions.proj and the product
 * folder into one comparable value. ChangeAsARunDoes purges the old entries first, then writes the
 * package and compiled files, extends the path lists and registers the package last. The paths it
 * writes to come from LibraryFolder and PackageFile, which callers can use to name the same
 * places.
 */
#include "SnapshotTestSupport.h"

#include <gtest/gtest.h>

#include "TestSupport.h"
#include "ide/BorRADToolIdePackages.h"
#include "platform/FileSystem.h"
#include "platform/Registry.h"
#include "rtl/Text.h"

namespace SnapshotTestSupport {

namespace {
// Drops each item that contains the fragment anywhere, in any letter case:
// "$(DELPHI)\Lib;C:\Old\QZOld\Lib" without "QZOld" is "$(DELPHI)\Lib".
std::wstring WithoutFragment(const std::wstring& list, const std::wstring& fragment) {
    std::vector<std::wstring> kept;
    for (const auto& item : Text::Split(list, L';'))
        if (Text::FindNoCase(item, fragment) == std::wstring::npos) kept.push_back(item);
    return Text::Join(kept, L";");
}
}  // namespace

TMachineState CaptureMachine(const SimulatedIde& ide, const std::wstring& root) {
    TMachineState state;
    state.Registry = DumpRegistry(HKEY_CURRENT_USER, ide.ConfigDataLocation());
    // Without an EnvOptions.proj the string stays empty, so two captures of such an IDE still
    // compare equal.
    if (!ide.EnvOptionsPath().empty()) state.EnvOptions = TestSupport::ReadFileBytes(ide.EnvOptionsPath());
    state.Root = DumpFolder(root);
    return state;
}

std::wstring LibraryFolder(const std::wstring& root, const TBorRADToolInstallation& installation, TBDSPlatform platform) {
    return root + L"\\Lib\\Delphi\\Lib" + Text::UpperCaseAscii(installation.IDEVersionNumberStr()) +
           (platform == bpWin64 ? L"x64" : L"");
}

std::wstring PackageFile(const std::wstring& root, const TBorRADToolInstallation& installation) {
    // substr(1) drops the leading letter of the version: "d26" gives TUniTarvex26.dpk.
    return root + L"\\Packages\\TUniTarvex" + installation.IDEVersionNumberStr().substr(1) + L".dpk";
}

// The ASSERT macros in here leave this function alone; the caller goes on unless it checks
// HasFatalFailure.
void ChangeAsARunDoes(TBorRADToolInstallation& installation, TBDSPlatform platform, const std::wstring& root) {
    installation.SetRawLibrarySearchPath(platform, WithoutFragment(installation.GetRawLibrarySearchPath(platform), L"QZOld"));
    installation.SetRawLibraryBrowsingPath(platform,
                                           WithoutFragment(installation.GetRawLibraryBrowsingPath(platform), L"QZOld"));
    installation.SetRawDebugDCUPath(platform, WithoutFragment(installation.GetRawDebugDCUPath(platform), L"QZOld"));
    // Design-time packages go to the IDE that loads the platform's packages: the 64-bit IDE's lists for Win64
    // where there is one.
    const TBDSPlatform idePlatform = installation.HasIdeFor(platform) ? platform : bpWin32;
    TBorRADToolIdePackages& packages = installation.IdePackages(idePlatform);
    // Counts down because a removal moves the later packages up; the indexes still to be visited
    // stay valid.
    for (int i = packages.Count() - 1; i >= 0; --i)
        if (Text::FindNoCase(packages.PackageFileNames(i), L"QZOld") != std::wstring::npos)
            (void)packages.RemovePackage(packages.PackageFileNames(i));

    const std::wstring dpk = PackageFile(root, installation);
    TestSupport::WriteFileBytes(dpk, "package TUniTarvex;\r\n\r\ncontains QZUnit;\r\nend.\r\n");
    const std::wstring library = LibraryFolder(root, installation, platform);
    ASSERT_TRUE(FileSystem::ForceDirectories(library));
    (void)installation.AddToLibraryBrowsingPath(library, platform);
    (void)installation.AddToLibrarySearchPath(library, platform);
    (void)installation.AddToLibrarySearchPath(root + L"\\Sources", platform);
    (void)installation.AddToDebugDCUPath(library, platform);

    const std::wstring bpl = library + L"\\" + Text::ChangeFileExt(Text::ExtractFileName(dpk), L".bpl");
    // The length is given because the text holds a zero byte, at which a plain conversion would
    // stop: 21 characters and three bytes make 24.
    TestSupport::WriteFileBytes(bpl, std::string("MZ new package binary\0\x01\x02", 24));
    TestSupport::WriteFileBytes(Text::ChangeFileExt(bpl, L".dcp"), "new compiled package");
    TestSupport::WriteFileBytes(library + L"\\QZUnit.dcu", "new compiled unit");
    ASSERT_TRUE(installation.RegisterPackage(bpl, L"QZ components", idePlatform));
}

}  // namespace SnapshotTestSupport
