#include "install/LibraryOutputs.h"

#include <set>

#include "packaging/PackageSource.h"
#include "platform/FileSystem.h"
#include "rtl/Exception.h"
#include "rtl/StringList.h"
#include "rtl/Text.h"

std::vector<std::wstring> LibraryOutputs(const TStringList& Packages, const std::wstring& DirRoot,
                                         const std::wstring& DirPackage, const std::wstring& LibraryFolder,
                                         const std::wstring& LibSuffixAuto) {
    std::vector<std::wstring> outputs;
    std::set<std::wstring> seen;
    const std::wstring folder = Text::IncludeTrailingPathDelimiter(LibraryFolder);
    auto add = [&](const std::wstring& name) {
        if (seen.insert(Text::UpperCaseAscii(name)).second) outputs.push_back(folder + name);
    };
    bool anyPackage = false;
    for (const auto& entry : Packages) {
        if (!IsPackageSourceFile(entry)) continue;
        anyPackage = true;
        const std::wstring base = Text::ChangeFileExt(Text::ExtractFileName(entry), L"");
        add(base + L".bpl");
        add(base + L".dcp");
        const std::wstring project = DirPackage + entry;
        if (FileSystem::FileExists(project)) {
            try {
                add(Text::ExtractFileName(CompiledPackageFileName(folder, project, LibSuffixAuto)));
            } catch (const Exception&) {
                // A project file the compiler cannot name a binary for: it makes none either.
            }
        }
    }
    if (!anyPackage) return outputs;
    const std::wstring sources = DirRoot + L"Sources\\";
    for (const auto& unit : FileSystem::ListEntries(sources + L"*.pas"))
        if (!(unit.Attributes & FILE_ATTRIBUTE_DIRECTORY) && Text::EndsWithNoCase(unit.Name, L".pas"))
            add(Text::ChangeFileExt(unit.Name, L".dcu"));
    return outputs;
}
