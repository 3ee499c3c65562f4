#include "ide/EnvOptionsFile.h"

#include "platform/AtomicFile.h"

void TEnvOptionsFile::Forget() {
    FStamp.reset();
    FText.reset();
    FReadOnly.reset();
    FTextError.clear();
    FReparse = false;
    FSavedBytes.clear();
}

void TEnvOptionsFile::Refresh() {
    if (FStamp && (FText || FReadOnly)) {
        const std::optional<TFileStamp> now = FileStamp::TryOf(FFileName);
        if (now && *now == *FStamp) {
            if (FReparse) {
                // The text as saved, parsed again so that the added element is part of the document.
                FText = std::make_unique<TProjectFileText>(std::move(FSavedBytes), FFileName);
                FSavedBytes.clear();
                FReparse = false;
            }
            return;
        }
    }
    Forget();
    FileStamp::TStampedBytes file = FileStamp::Read(FFileName);
    try {
        FText = std::make_unique<TProjectFileText>(file.Bytes, FFileName);
    } catch (const EXmlError& e) {
        // Not well-formed: the parser's error, as reading the document gives it. Well-formed but in an encoding
        // that cannot be written back: readable all the same.
        FReadOnly = XmlDocument::LoadFromBytes(file.Bytes, FFileName);
        FTextError = e.Message();
    }
    FStamp = file.Stamp;
}

const XmlDocument& TEnvOptionsFile::Document() {
    Refresh();
    return FText ? FText->Document() : *FReadOnly;
}

TProjectFileText& TEnvOptionsFile::Text() {
    Refresh();
    if (!FText) throw EXmlError(FTextError);
    return *FText;
}

void TEnvOptionsFile::Save(bool elementAdded) {
    if (!FText || !FText->Edited()) return;
    try {
        std::string bytes = FText->Bytes(true);
        FStamp = AtomicFile::ReplaceContents(FFileName, bytes);
        if (!FStamp) {
            Forget();  // the file was replaced again at once: read it next time
            return;
        }
        if (elementAdded) {
            FReparse = true;
            FSavedBytes = std::move(bytes);
        }
    } catch (...) {
        Forget();
        throw;
    }
}
