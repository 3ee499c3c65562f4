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
    // The editable text of the same document (Document() first). Throws EXmlError when the file is in an
    // encoding that cannot be edited.
    TProjectFileText& Text();
    // Writes the edits made through Text() (the XML declaration line left out) in place of the file, in one step.
    // On failure the file is left as it was, the edits are dropped and the error is thrown. elementAdded: an edit
    // added an element, which the document shows once the saved bytes are parsed again (on the next use).
    void Save(bool elementAdded);
    // Changes whenever the document Document() gives may have changed: the file read again, Text() handed out for
    // editing, a save; never the same for two documents. Results worked out from the document stay valid while it is the same.
    uint64_t Generation() const { return FGeneration; }

private:
    void Refresh();
    void Forget();

    std::wstring FFileName;
    std::optional<TFileStamp> FStamp;
    // The file's text, or, for a file this editor cannot change (an encoding it does not write), its document.
    std::unique_ptr<TProjectFileText> FText;
    std::unique_ptr<XmlDocument> FReadOnly;
    std::wstring FTextError;
    // A new element was added: the document does not show it until the saved bytes are parsed again.
    bool FReparse = false;
    uint64_t FGeneration = 0;
};
