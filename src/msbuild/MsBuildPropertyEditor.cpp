#include "msbuild/MsBuildPropertyEditor.h"

#include <vector>

#include "msbuild/MsBuildErrors.h"
#include "platform/AtomicFile.h"
#include "platform/FileSystem.h"
#include "rtl/Text.h"

TMsBuildPropertyEditor::TMsBuildPropertyEditor(const TMsBuildProject& project, TProjectFileText& text)
    : FProject(project), FText(&text) {
    if (&text.Document() != &project.Document())
        RAISE(EMsBuildError, L"\"" + project.FileName() + L"\" was evaluated on another document than the one edited");
}

TMsBuildPropertyEditor::TMsBuildPropertyEditor(const TMsBuildProject& project) : FProject(project) {
    FOwnText = TProjectFileText::TakeOver(FileSystem::ReadAllBytes(project.FileName()), project.FileName());
    FText = FOwnText.get();
    // The same document, so that the elements the evaluation bound are the ones edited here.
    if (FText->Document().SaveToBytes() != project.Document().SaveToBytes())
        RAISE(EMsBuildError, L"\"" + project.FileName() + L"\" changed while it was being edited");
}

const XmlNode& TMsBuildPropertyEditor::Counterpart(const XmlNode& node) const {
    if (&FText->Document() == &FProject.Document()) return node;
    const std::vector<XmlNode*> theirs = FProject.Document().Elements();
    const std::vector<XmlNode*> ours = FText->Document().Elements();
    for (size_t i = 0; i < theirs.size() && i < ours.size(); ++i)
        if (theirs[i] == &node) return *ours[i];
    RAISE(EMsBuildError, L"The element <" + node.Name() + L"> is not part of \"" + FProject.FileName() + L"\"");
}

TMsBuildPropertyEditor::TChange TMsBuildPropertyEditor::ChangeFor(const TMsBuildProject& project, const std::wstring& Name,
                                                                   const std::wstring& Value) {
    if (const XmlNode* bound = project.BoundElement(Name))
        return bound->Text() == Value ? TChange{} : TChange{TChange::TKind::SetText, bound};
    const XmlNode* group = project.FirstPropertyGroup();
    if (!group)
        RAISE(EMsBuildError, Text::Format(L"Unable to locate the XML element for MSBuild property \"%ls\"", Name.c_str()));
    return TChange{TChange::TKind::Append, group};
}

bool TMsBuildPropertyEditor::SetProperty(const std::wstring& Name, const std::wstring& Value) {
    const TChange change = ChangeFor(FProject, Name, Value);
    switch (change.Kind) {
        case TChange::TKind::None: return false;
        case TChange::TKind::SetText: FText->SetElementText(Counterpart(*change.Element), Value); return true;
        case TChange::TKind::Append: FText->AppendElement(Counterpart(*change.Element), Name, Value); return true;
    }
    return false;
}

std::string TMsBuildPropertyEditor::Bytes() const {
    // Even with no property set, a UTF-8 file loses its declaration here.
    return FText->Bytes(true);
}

// Bytes runs first, so an exception from it leaves the file untouched.
void TMsBuildPropertyEditor::Save() const { AtomicFile::ReplaceContents(FProject.FileName(), Bytes()); }
