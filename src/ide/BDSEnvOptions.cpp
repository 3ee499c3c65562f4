// EnvOptions.proj of the BDS installations built on MSBuild: one property read or written at a time.
#include "ide/BDSInstallation.h"
#include "ide/EnvOptionsFile.h"
#include "ide/EnvironmentVariables.h"
#include "msbuild/MsBuildProject.h"
#include "msbuild/MsBuildPropertyEditor.h"
#include "platform/FileSystem.h"
#include "rtl/Text.h"

void TBDSInstallation::RequireMsBuild() const {
    // Before MSBuild this names the error as the rsvars.bat query does ("Query of RsVars for ...").
    if (!Release().UsesMsBuild()) GetRADStudioVarsFileName(RootDir(), IDEVersionNumber());
}

TEnvOptionsFile& TBDSInstallation::EnvOptionsFile() const {
    const std::wstring fileName = EnvOptionsFileName();
    if (!FEnvOptionsFile || FEnvOptionsFile->FileName() != fileName) FEnvOptionsFile = std::make_unique<TEnvOptionsFile>(fileName);
    return *FEnvOptionsFile;
}

TEnvOptionsFile& TBDSInstallation::EnvironmentProjFile(const std::wstring& fileName) const {
    if (!FEnvironmentProjFile || FEnvironmentProjFile->FileName() != fileName)
        FEnvironmentProjFile = std::make_unique<TEnvOptionsFile>(fileName);
    return *FEnvironmentProjFile;
}

std::wstring TBDSInstallation::ReadEnvOptionsProperty(const std::wstring& Name, TBDSPlatform APlatform, bool Raw) const {
    RequirePlatform(APlatform);
    RequireMsBuild();
    TEnvOptionsFile& file = EnvOptionsFile();
    const std::wstring& fileName = file.FileName();

    TMsBuildProject project(fileName, file.Document());
    const std::wstring environmentProj = Text::ExtractFilePath(fileName) + L"environment.proj";
    if (FileSystem::FileExists(environmentProj))
        project.AddExtraImport(environmentProj, EnvironmentProjFile(environmentProj).Document());

    // The process environment, with the values the IDE's own table gives those names.
    TStringList environment;
    AddProcessEnvironment(environment);
    const TStringList& table = GetEnvironmentVariables();
    for (int i = environment.Count() - 1; i >= 0; --i) {
        const std::wstring name = environment.Names(i);
        if (name.empty()) {
            environment.Delete(i);
            continue;
        }
        const std::wstring value = table.Values(name);
        if (!value.empty()) environment[i] = name + L"=" + value;
    }
    project.SetEnvironmentProperties(environment);
    if (SupportsPlatform()) project.SetGlobalProperty(L"Platform", PlatformFolderName(APlatform));
    project.Evaluate();

    if (!Raw) return project.PropertyValue(Name);
    const XmlNode* element = project.BoundElement(Name);
    return element ? element->Text() : std::wstring();
}

void TBDSInstallation::WriteEnvOptionsProperty(const std::wstring& Name, const std::wstring& Value, TBDSPlatform APlatform) {
    RequirePlatform(APlatform);
    RequireMsBuild();
    TEnvOptionsFile& file = EnvOptionsFile();
    TProjectFileText& text = file.Text();

    TMsBuildProject project(file.FileName(), text.Document());
    project.SetEnvironmentProperties(GetEnvironmentVariables());
    if (SupportsPlatform()) project.SetGlobalProperty(L"Platform", PlatformFolderName(APlatform));
    project.Evaluate();

    const bool added = project.BoundElement(Name) == nullptr;
    TMsBuildPropertyEditor editor(project, text);
    if (!editor.SetProperty(Name, Value)) return;  // the file already says so
    file.Save(added);
}
