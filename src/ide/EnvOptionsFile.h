// An installation's EnvOptions.proj (or another project file of the IDE's that is read often, such as its
// environment.proj) kept in memory between reads and writes. Every read and every write sees the
// file as it is on disk now: the loaded document is used again only while the file on disk is the same file with
// the same size and last-write time (the IDE may have changed it meanwhile); otherwise it is read and parsed
// again. Edits change the loaded text in place, and a save puts the edited bytes in place of the file in one step,
// after which the loaded text stands for the new file.
#pragma once
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "msbuild/ProjectFileText.h"
#include "platform/FileStamp.h"
#include "platform/XmlDocument.h"

class TEnvOptionsFile {
public:
    explicit TEnvOptionsFile(std::wstring fileName) : FFileName(std::move(fileName)) {}

    const std::wstring& FileName() const { return FFileName; }

    // The document as the file holds it now (read again when the file changed). Throws the file layer's
    // Win32Error when it cannot be read and EXmlError when it is not well-formed.
    const XmlDocument& Document();
    // Edits of the loaded text, on elements of Document() (call it first). Throw EXmlError when the file is in
    // an encoding that cannot be edited.
    // Replaces the element's content by text; the document shows the new text at once (TextEditsSince names it).
    void SetElementText(const XmlNode& element, std::wstring_view text);
    // Adds <name>text</name> as the last child element of parent; the document shows it once the saved bytes are
    // parsed again (on the next use after Save).
    void AppendElement(const XmlNode& parent, std::wstring_view name, std::wstring_view text);
    // Writes the edits (the XML declaration line left out) in place of the file, in one step. On failure the file
    // is left as it was, the edits are dropped and the error is thrown. Nothing is written without an edit.
    void Save();

    // Changes whenever the document Document() gives changes: the file read again or parsed again, an element's
    // text set, a save that failed; never the same for two states of any document. Results worked out from the
    // document stay valid while it is the same.
    uint64_t Generation() const { return FGeneration; }
    // From generation since to now, when the document changed only by SetElementText: the elements whose text was
    // set, in order (none when since is now). Nothing otherwise (since is no generation of this document, or it
    // was read again, parsed again or had an element added meanwhile): results kept from since are then void.
    std::optional<std::vector<const XmlNode*>> TextEditsSince(uint64_t since) const;

private:
    void Refresh();
    void Forget();
    TProjectFileText& EditableText();
    // A new state of the document that no earlier result can follow.
    void NewDocumentState();

    std::wstring FFileName;
    std::optional<TFileStamp> FStamp;
    // The file's text, or, for a file this editor cannot change (an encoding it does not write), its document.
    std::unique_ptr<TProjectFileText> FText;
    std::unique_ptr<XmlDocument> FReadOnly;
    std::wstring FTextError;
    bool FUnsaved = false;       // edits made since the last save
    bool FElementAdded = false;  // among them
    // A new element was saved: the document does not show it until the saved bytes are parsed again.
    bool FReparse = false;
    uint64_t FGeneration = 0;
    uint64_t FStateGeneration = 0;  // the generation the text edits below start from
    std::vector<std::pair<uint64_t, const XmlNode*>> FTextEdits;  // each edit's generation and element
};
