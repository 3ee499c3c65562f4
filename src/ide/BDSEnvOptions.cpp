// EnvOptions.proj of the BDS installations built on MSBuild: one property read or written at a time.
#include "ide/BDSInstallation.h"
#include "ide/BDSEvaluatedEnvOptions.h"
#include "ide/EnvOptionsFile.h"
#include "ide/EnvironmentVariables.h"
#include "msbuild/MsBuildProject.h"
#include "msbuild/MsBuildPropertyEditor.h"
#include "platform/FileSystem.h"
#include "rtl/Text.h"

#include <vector>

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

    const XmlDocument& document = file.Document();
    std::wstring environmentProj = Text::ExtractFilePath(fileName) + L"environment.proj";
    const XmlDocument* environmentDocument = nullptr;
    uint64_t environmentGeneration = 0;
    if (FileSystem::FileExists(environmentProj)) {
        TEnvOptionsFile& extra = EnvironmentProjFile(environmentProj);
        environmentDocument = &extra.Document();
        environmentGeneration = extra.Generation();
    } else {
        environmentProj.clear();
    }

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
    std::vector<std::wstring> entries(environment.begin(), environment.end());
    const std::wstring platform = SupportsPlatform() ? PlatformFolderName(APlatform) : std::wstring();

    // The several path lists read from an unchanged file come from one evaluation.
    const bool same = FEvaluated && FEvaluated->FileName == fileName && FEvaluated->Generation == file.Generation() &&
                      FEvaluated->EnvironmentProj == environmentProj &&
                      FEvaluated->EnvironmentProjGeneration == environmentGeneration &&
                      FEvaluated->Platform == platform && FEvaluated->Environment == entries;
    if (!same) {
        FEvaluated.reset();  // the old evaluation goes before the new one is made
        auto project = std::make_unique<TMsBuildProject>(fileName, document);
        if (environmentDocument) project->AddExtraImport(environmentProj, *environmentDocument);
        project->SetEnvironmentProperties(environment);
        if (SupportsPlatform()) project->SetGlobalProperty(L"Platform", platform);
        project->Evaluate();
        auto evaluated = std::make_unique<TEvaluatedEnvOptions>();
        evaluated->FileName = fileName;
        evaluated->Generation = file.Generation();
        evaluated->EnvironmentProj = environmentProj;
        evaluated->EnvironmentProjGeneration = environmentGeneration;
        evaluated->Environment = std::move(entries);
        evaluated->Platform = platform;
        evaluated->Project = std::move(project);
        FEvaluated = std::move(evaluated);
    }
    const TMsBuildProject& project = *FEvaluated->Project;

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
