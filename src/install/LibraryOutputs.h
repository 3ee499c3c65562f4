// The files of a version's library folder that its run can change, by name: what the compiler writes there.
// The undo snapshot keeps these and nothing else of the folder, so files of earlier runs that the run cannot
// change cost it nothing.
#pragma once
#include <string>
#include <vector>

class TStringList;

// For each package of the run (package project file names, such as "TCloudTarvex.dpk", in Packages): its
// binary (<name>.bpl, and the name its present project file gives, {$LIBSUFFIX} included, when it names
// another) and its compiled package (<name>.dcp); and a compiled unit (<unit>.dcu) for each unit source of
// the Sources folder, since the generated package contains each of them and the compiler finds any other unit
// it uses there. Full paths in LibraryFolder, each once; none without packages. LibSuffixAuto is what the
// release's compiler makes of {$LIBSUFFIX AUTO}.
std::vector<std::wstring> LibraryOutputs(const TStringList& Packages, const std::wstring& DirRoot,
                                         const std::wstring& DirPackage, const std::wstring& LibraryFolder,
                                         const std::wstring& LibSuffixAuto);
