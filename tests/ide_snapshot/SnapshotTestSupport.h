// What the snapshot tests compare: the whole per-user key of an IDE and whole folders, byte for byte; and the
// changes an installation run makes, made through the IDE layer as the run makes them.
#pragma once
#include <map>
#include <string>

#include "MachineDump.h"
#include "SimulatedIde.h"
#include "ide/BorRADToolInstallation.h"

namespace SnapshotTestSupport {

using TestSupport::DumpFolder;
using TestSupport::DumpRegistry;

// Everything a run may change for one IDE: its per-user key, EnvOptions.proj and the product's root folder.
struct TMachineState {
    std::map<std::wstring, std::wstring> Registry;
    std::string EnvOptions;
    std::map<std::wstring, std::string> Root;
    friend bool operator==(const TMachineState&, const TMachineState&) = default;
};
TMachineState CaptureMachine(const SimulatedIde& ide, const std::wstring& root);

// The run's library folder for an IDE and platform under a root ("<root>\Lib\Delphi\LibD26x64").
std::wstring LibraryFolder(const std::wstring& root, const TBorRADToolInstallation& installation, TBDSPlatform platform);
// The package project file the run writes ("<root>\Packages\TUniTarvex<N>.dpk").
std::wstring PackageFile(const std::wstring& root, const TBorRADToolInstallation& installation);

// What a run changes, through the same IDE-layer operations: the path lists purged of "QZOld" entries and
// given the library and Sources folders, "QZOld" registrations removed, the package project file and the
// compiled files written, the package registered (which on BDS also cleans its package cache entry).
void ChangeAsARunDoes(TBorRADToolInstallation& installation, TBDSPlatform platform, const std::wstring& root);

}  // namespace SnapshotTestSupport
