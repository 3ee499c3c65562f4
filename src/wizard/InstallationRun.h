// The installation run and the steps the wizard's window hooks in: for every ticked IDE version a new log
// with its header, the package project file, the removal of earlier installations, the library folder and
// path lists, the uniGUI folder copy, the compile and, on Win32, the install of the packages; the compiler
// options the wizard puts on every compile; and the uniGUI detection shown on the Configuration page.
//
// Everything runs on the user-interface thread. A run holds the window's run scope, so a close request is
// refused until the run has ended, and it keeps the run button and Back, Next and Cancel of the Installation page
// disabled from its first version to its closing step, so no second run can start inside it.
#pragma once
#include <memory>
#include <string>

#include "ide/IdeTypes.h"
#include "packaging/PackagingTypes.h"
#include "rtl/StringList.h"
#include "wizard/FrmPrincipal.h"

class TBorRADToolInstallation;
class TBorlandCommandLineTool;

class TInstallationRun {
public:
    TInstallationRun() = delete;

    // The window's hooks filled with the steps below.
    static TfrmPrincipalHooks Hooks();

    // Puts CompilerBeforeExecute on the installation's DCC32 tool and the window's CompilerOutput on the
    // installation as its output callback. Reading DCC32 raises "dcc32.exe not found" when it is missing.
    static void InstallCompilerHooks(TfrmPrincipal& Form, TBorRADToolInstallation& Installation);
    // Replaces the tool's options with the wizard's own for the version being worked on (FillCompilerOptions).
    static void CompilerBeforeExecute(TfrmPrincipal& Form, TBorlandCommandLineTool& Sender);
    // The run over every ticked version; its outcome is in the window's error count, its completion flag,
    // the logs and the page it ends on. An error raised by a step ends the run and reaches the caller.
    static void RunInstallation(TfrmPrincipal& Form);

    // The library output folder to the browsing, search and debug paths, the Sources folder to the search path.
    static void AddLibraryPaths(TfrmPrincipal& Form);
    // Removes from the three path lists of the platform, and from the registered packages, every entry that
    // contains the fragment (ASCII letter case ignored); the lists are written back in any case.
    static void RemoveByFragment(TfrmPrincipal& Form, const std::wstring& Fragment, TBDSPlatform Platform);
    // RemoveByFragment with each fragment of the product line's fixed list.
    static void RemoveOldInstallations(TfrmPrincipal& Form, TTipoInstalacao Kind);
    // RemoveByFragment with the product line's own fragment.
    static void RemoveProductPaths(TfrmPrincipal& Form);

    // Reads uniGUI's uninstall entries, shows them in the uniGUI group, sets the mobile flag and returns the
    // newest "uni-" version folder (with a backslash) or empty.
    static std::wstring DetectUniGui(TfrmPrincipal& Form);
    // Copies root\tarvex into the uniGUI folder box's folder (see UniGuiInstallation::CopyTarvexFolder).
    static bool CopyUniGuiFolder(TfrmPrincipal& Form);

    // The package project files of a product line for an IDE version, in build order; owned by the caller.
    // UniGui: "TUniTarvex<version>.dpk"; Cloud: "TCloudTarvex.dpk"; None: no entry.
    static std::unique_ptr<TStringList> BuildPackageList(TTipoInstalacao Kind, int VersionNumber);
    // The five-line header of a version's log, joined by CR LF; the last line (80 "=") has no line break.
    static std::wstring HeaderBlock(const std::wstring& RootFolderText, const std::wstring& DisplayName, int VersionIndex,
                                    const std::wstring& PlatformText, TBDSPlatform Platform,
                                    const std::wstring& ProgramVersion);
    // Replaces the tool's options with: --no-config (when supported), -B -$O- -$W+ -$Y- -M -Q -H- -W- -DRELEASE,
    // unit search paths (the IDE's library folder, its library search path, the library output folder), include
    // and resource paths (the search path), the three output folders (the library output folder), and the unit
    // scope names of the installation's release, when it has any.
    static void FillCompilerOptions(TBorlandCommandLineTool& Tool, const TBorRADToolInstallation& Installation,
                                    TBDSPlatform Platform, const std::wstring& LibraryFolder);

private:
    // Returns normally when the loop over the versions is over (all done, the 64-bit uniGUI preparation,
    // or Yes to the log question); the closing step follows.
    class TRunButtons;
    static void WorkOnVersions(TfrmPrincipal& Form, TRunButtons& Buttons);
    static TBorRADToolInstallation& Installation(TfrmPrincipal& Form);
};
