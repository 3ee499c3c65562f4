/*
 * Builds the target record of one version, taking the version number from the installation's tag,
 * the folders from the chosen root, and the platform from the choices or, failing that, from the
 * previous target. The root is settled first because the package, log and library folders are all
 * made by appending to it, which relies on its trailing separator.
 */
#include "install/TargetPaths.h"

#include "ide/BorRADToolInstallation.h"
#include "install/LogFileName.h"
#include "platform/CanonicalPath.h"
#include "rtl/Text.h"

TVersionTarget DeriveTargetPaths(const TBorRADToolInstallation& Installation, const TChosenVersion& Version,
                                 const TInstallChoices& Choices, TDateTime Now, const TVersionTarget& Previous) {
    TVersionTarget target;
    target.vVersion = Version.Installation;
    target.DisplayName = Version.DisplayName;
    const std::wstring& tag = Installation.IDEVersionNumberStr();
    const std::wstring upperTag = Text::AnsiUpperCase(tag);
    // The text after the leading letter, at most two characters: "d7" -> 7, "d26" -> 26.
    target.vVersionNumber = Text::StrToInt(tag.size() > 1 ? std::wstring_view(tag).substr(1, 2) : std::wstring_view());
    // In canonical form ("\\?\C:\Comp" is "C:\Comp"), so no path list receives another form of the folder.
    target.vDirRoot =
        Text::IncludeTrailingPathDelimiter(CanonicalPath::Of(Choices.RootFolder).value_or(Choices.RootFolder));
    target.vDirPackage = target.vDirRoot + L"Packages\\";
    target.vLogGenerator = target.vDirRoot + L"Log\\" + LogFileName(Now);
    // Set before the choice is looked at, so a choice other than Win32 or Win64 keeps both values
    // together; the library folder is then not rebuilt for this root or tag.
    target.FPlatform = Previous.FPlatform;
    target.vDirLibrary = Previous.vDirLibrary;
    if (Choices.Platform == bpWin32) {
        target.FPlatform = bpWin32;
        // Root C:\Comp and tag "d26" give C:\Comp\Lib\Delphi\LibD26.
        target.vDirLibrary = target.vDirRoot + L"Lib\\Delphi\\Lib" + upperTag;
    } else if (Choices.Platform == bpWin64) {
        target.FPlatform = bpWin64;
        target.vDirLibrary = target.vDirRoot + L"Lib\\Delphi\\Lib" + upperTag + L"x64";
    }
    return target;
}
