// EnvOptions.proj of the BDS installations built on MSBuild: one property read or written at a time.
#include "ide/BDSInstallation.h"
#include "ide/BDSEvaluatedEnvOptions.h"
#include "ide/EnvOptionsFile.h"
#include "ide/EnvironmentVariables.h"
#include "msbuild/MsBuildProject.h"
#include "msbuild/MsBuildPropertyEditor.h"
#include "platform/FileSystem.h"
#include "rtl/Text.h"

#include <optional>
#include <vector>

void TBDSInstallation::RequireMsBuild() const {
    // Before MSBuild this names the error as the rsvars.bat query does ("Query of RsVars for ...").
    if (!Release().UsesMsBuild()) GetRADStudioVarsFileName(RootDir(), IDEVersionNumber());
}

TEnvOptionsFile& TBDSInstallation::EnvOptionsFile() const {
    const std::wstring fileName = EnvOptionsFileName();
    // A changed file name replaces the cached object and ends the life of references handed out
    // before, so callers keep the result only for the length of one read or write.
    if (!FEnvOptionsFile || FEnvOptionsFile->FileName() != fileName) FEnvOptionsFile = std::make_unique<TEnvOptionsFile>(fileName);
    return *FEnvOptionsFile;
}

TEnvOptionsFile& TBDSInstallation::EnvironmentProjFile(const std::wstring& fileName) const {
    if (!FEnvironmentProjFile || FEnvironmentProjFile->FileName() != fileName)
        FEnvironmentProjFile = std::make_unique<TEnvOptionsFile>(fileName);
    return *FEnvironmentProjFile;
}

bool TBDSInstallation::KeptEvaluationFollows(const TEnvOptionsFile& file) const {
    if (!FEvaluated || FEvaluated->FileName != file.FileName()) return false;
    if (FEvaluated->Generation == file.Generation()) return true;
    // Texts of elements set since (by this installation's writes) are followed where they reach no further than
    // the edited property's own value; anything else voids the evaluation.
    const std::optional<std::vector<const XmlNode*>> edits = file.TextEditsSince(FEvaluated->Generation);
    bool follows = edits.has_value();
    for (size_t i = 0; follows && i < edits->size(); ++i) follows = FEvaluated->Project->FollowTextEdit(*(*edits)[i]);
    if (!follows) {
        FEvaluated.reset();
        return false;
    }
    FEvaluated->Generation = file.Generation();
    return true;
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

    // The several path lists read from an unchanged file, or from one changed only by this installation's writes
    // of path lists, come from one evaluation.
    const bool same = KeptEvaluationFollows(file) && FEvaluated->EnvironmentProj == environmentProj &&
                      FEvaluated->EnvironmentProjGeneration == environmentGeneration &&
                      FEvaluated->Platform == platform && FEvaluated->Environment == entries &&
                      (Raw || FEvaluated->Project->IsValueKnown(Name));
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
    const XmlDocument& document = file.Document();

    TMsBuildProject project(file.FileName(), document);
    project.SetEnvironmentProperties(GetEnvironmentVariables());
    if (SupportsPlatform()) project.SetGlobalProperty(L"Platform", PlatformFolderName(APlatform));
    // The read before a write has mostly evaluated the same document: where all that decided its bindings has the
    // same values under the IDE's table (as the conditions on the platform do), its bound elements are this
    // evaluation's.
    project.EvaluateStartingProperties();
    const TMsBuildProject* bindings = &project;
    if (KeptEvaluationFollows(file) && FEvaluated->Project->SameBindingsAs(project))
        bindings = FEvaluated->Project.get();
    else
        project.Evaluate();

    const TMsBuildPropertyEditor::TChange change = TMsBuildPropertyEditor::ChangeFor(*bindings, Name, Value);
    switch (change.Kind) {
        case TMsBuildPropertyEditor::TChange::TKind::None: return;  // the file already says so
        case TMsBuildPropertyEditor::TChange::TKind::SetText: file.SetElementText(*change.Element, Value); break;
        case TMsBuildPropertyEditor::TChange::TKind::Append: file.AppendElement(*change.Element, Name, Value); break;
    }
    file.Save();
}
