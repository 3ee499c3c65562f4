/*
 * Describes the installations found as lines of five tab-separated fields. InstallationListing
 * walks the collection by index and Platforms works out the fourth field.
 */
#include "wizard/InstallationListing.h"

#include "ide/BorRADToolInstallations.h"
#include "ide/EBorRADException.h"

namespace {

std::wstring Platforms(const TBorRADToolInstallation& installation) {
    std::wstring text;
    for (const TBDSPlatform platform : {bpWin32, bpWin64}) {
        if (!installation.Release().Platforms.Contains(platform)) continue;
        // The release supporting a platform is not enough; RequirePlatform answers for this
        // installation by raising. Only EBorRADException counts as a no, other exceptions reach
        // the caller.
        try {
            installation.RequirePlatform(platform);
        } catch (const EBorRADException&) {
            continue;  // the release builds for it, this installation's personalities do not
        }
        // Joined by a space, never a tab, so the list stays one field.
        text += (text.empty() ? L"" : L" ") + TBorRADToolInstallation::PlatformFolderName(platform);
    }
    return text.empty() ? L"none" : text;
}

}  // namespace

std::vector<std::wstring> InstallationListing(const TBorRADToolInstallations& Installations) {
    std::vector<std::wstring> lines;
    for (int i = 0; i < Installations.Count(); ++i) {
        const TBorRADToolInstallation& installation = Installations.Installations(i);
        const TIdeRelease& release = installation.Release();
        std::wstring name = release.DisplayName;
        // A nameless release is still listed: product name, then its version text or, if that is
        // empty too, the IDE version number.
        if (name.empty())
            name = installation.RadToolName() + L" " +
                   (release.VersionText.empty() ? std::to_wstring(installation.IDEVersionNumber()) : release.VersionText) +
                   L" (not offered)";
        lines.push_back(installation.IDEVersionNumberStr() + L"\t" + name + L"\t" + installation.RootDir() + L"\t" +
                        Platforms(installation) + L"\t" + (installation.Has64BitIde() ? L"64-bit IDE" : L"no 64-bit IDE"));
    }
    return lines;
}
