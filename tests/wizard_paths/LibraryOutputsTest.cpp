// The files of the library folder that a version's compile writes, by name: what the undo snapshot keeps of the
// folder.
#include <gtest/gtest.h>

#include <algorithm>

#include "TestSupport.h"
#include "install/LibraryOutputs.h"
#include "rtl/StringList.h"

using namespace TestSupport;

namespace {

// Strips the folder and its backslash from each path. A path outside the folder is reported but
// still cut, because EXPECT goes on; one shorter than that prefix makes the second substr throw.
std::vector<std::wstring> Names(const std::vector<std::wstring>& paths, const std::wstring& folder) {
    std::vector<std::wstring> names;
    for (const auto& path : paths) {
        EXPECT_EQ(folder + L"\\", path.substr(0, folder.size() + 1)) << path.c_str();
        names.push_back(path.substr(folder.size() + 1));
    }
    return names;
}

}  // namespace

// Each case builds a fresh root with the same sources, so the units expected are QZGrid and QZReg
// wherever a package is compiled, and only the binaries differ with the project text and the
// suffix.
TEST(LibraryOutputs, NameThePackagesBinariesAndACompiledUnitPerUnitSourceOfSources) {
    struct Case {
        const char* Name;
        std::vector<std::wstring> Packages;
        const char* ProjectText;  // the package project file as it is now in Packages (null: none)
        // What stands in for AUTO in the project file: L"370" adds TCloudTarvex370.bpl to the
        // plain .bpl, while an empty text adds no second binary.
        std::wstring LibSuffixAuto;
        std::vector<std::wstring> Expected;
    };
    const std::vector<Case> cases = {
        {"a generated package, not written yet", {L"TCloudTarvex.dpk"}, nullptr, L"",
         {L"TCloudTarvex.bpl", L"TCloudTarvex.dcp", L"QZGrid.dcu", L"QZReg.dcu"}},
        {"a project file without a suffix names no other binary", {L"TCloudTarvex.dpk"},
         "package TCloudTarvex;\r\ncontains QZGrid;\r\nend.\r\n", L"",
         {L"TCloudTarvex.bpl", L"TCloudTarvex.dcp", L"QZGrid.dcu", L"QZReg.dcu"}},
        {"a project file with a suffix names its binary too", {L"TCloudTarvex.dpk"},
         "package TCloudTarvex;\r\n{$LIBSUFFIX '260'}\r\nend.\r\n", L"",
         {L"TCloudTarvex.bpl", L"TCloudTarvex.dcp", L"TCloudTarvex260.bpl", L"QZGrid.dcu", L"QZReg.dcu"}},
        {"{$LIBSUFFIX AUTO} as the release's compiler names it", {L"TCloudTarvex.dpk"},
         "package TCloudTarvex;\r\n{$LIBSUFFIX AUTO}\r\nend.\r\n", L"370",
         {L"TCloudTarvex.bpl", L"TCloudTarvex.dcp", L"TCloudTarvex370.bpl", L"QZGrid.dcu", L"QZReg.dcu"}},
        {"{$LIBSUFFIX AUTO} where the compiler has no such form", {L"TCloudTarvex.dpk"},
         "package TCloudTarvex;\r\n{$LIBSUFFIX AUTO}\r\nend.\r\n", L"",
         {L"TCloudTarvex.bpl", L"TCloudTarvex.dcp", L"QZGrid.dcu", L"QZReg.dcu"}},
        {"no package: nothing is compiled", {}, nullptr, L"", {}},
        {"an entry that is not a package source", {L"readme.txt"}, nullptr, L"", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        TempFolder root(L"outputs");
        WriteFileBytes(root / L"Sources\\QZGrid.pas", "unit QZGrid;");
        // The upper-case extension still counts: QZReg.PAS is expected as QZReg.dcu.
        WriteFileBytes(root / L"Sources\\QZReg.PAS", "unit QZReg;");
        WriteFileBytes(root / L"Sources\\notes.txt", "not a unit");
        // Has .pas inside its name but ends in .bak, so no old.dcu may appear.
        WriteFileBytes(root / L"Sources\\old.pas.bak", "not a unit either");
        // Makes a folder whose own name ends in .pas. Neither that folder nor the unit inside it
        // may be named, since only files directly in Sources count.
        WriteFileBytes(root / L"Sources\\folder.pas\\Inner.pas", "a folder's unit is not in the search path");
        TStringList packages;
        for (const auto& p : c.Packages) packages.Add(p);
        // The text goes into the file named by the first package, so a case with ProjectText needs
        // at least one entry in Packages.
        if (c.ProjectText) WriteFileBytes(root / (L"Packages\\" + c.Packages[0]), c.ProjectText);
        const std::wstring library = root / L"Lib\\Delphi\\LibD26";
        const std::wstring dirRoot = root.Path() + L"\\";
        // The folder lists its units in no particular order.
        std::vector<std::wstring> names =
            Names(LibraryOutputs(packages, dirRoot, dirRoot + L"Packages\\", library, c.LibSuffixAuto), library);
        std::vector<std::wstring> expected = c.Expected;
        // Both sides are sorted, so order is left out of the comparison, but a name listed twice
        // would still fail it.
        std::sort(names.begin(), names.end());
        std::sort(expected.begin(), expected.end());
        EXPECT_EQ(expected, names);
    }
}
