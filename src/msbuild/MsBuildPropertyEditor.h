// Writes properties of an evaluated MSBuild project back into its file, changing nothing else of the file.
#pragma once
#include <memory>
#include <string>

#include "msbuild/MsBuildProject.h"
#include "msbuild/ProjectFileText.h"

class TMsBuildPropertyEditor {
public:
    // project must have been evaluated. The file is read again; when it no longer holds the document the project
    // was evaluated on, EMsBuildError is thrown.
    explicit TMsBuildPropertyEditor(const TMsBuildProject& project);
    // Edits text, whose document the project was evaluated on (TMsBuildProject over text.Document()); nothing is
    // read again.
    TMsBuildPropertyEditor(const TMsBuildProject& project, TProjectFileText& text);

    // Sets the text of the element bound to the property (the last element of the project file that defined it
    // while its condition held). With none, appends <Name>Value</Name> to the file's first property group; a file
    // without property group throws EMsBuildError "Unable to locate the XML element for MSBuild property "Name"".
    // Returns false, and changes nothing, when the bound element already holds Value.
    bool SetProperty(const std::wstring& Name, const std::wstring& Value);

    // The change SetProperty makes, worked out from an evaluated project (which throws as SetProperty does).
    struct TChange {
        enum class TKind { None, SetText, Append };
        TKind Kind = TKind::None;
        const XmlNode* Element = nullptr;  // SetText: the bound element; Append: the property group
    };
    static TChange ChangeFor(const TMsBuildProject& project, const std::wstring& Name, const std::wstring& Value);

    // The file's bytes with the changes, without an XML declaration (kept only when it names a code-page
    // encoding that readers need to know).
    std::string Bytes() const;
    // Puts those bytes in place of the file in one step; on failure the file is left as it was.
    void Save() const;

private:
    const XmlNode& Counterpart(const XmlNode& node) const;

    const TMsBuildProject& FProject;
    std::unique_ptr<TProjectFileText> FOwnText;  // when read here
    TProjectFileText* FText;
};
