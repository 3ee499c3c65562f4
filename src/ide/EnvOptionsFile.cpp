#include "ide/EnvOptionsFile.h"

#include "platform/AtomicFile.h"

#include <atomic>

namespace {
// Generations are never given twice in the process, whichever file object gives them: a result kept for one
// document can never be taken for another's, even one of a file object made later for the same file.
uint64_t NextGeneration() {
    static std::atomic<uint64_t> last{0};
    return ++last;
}
}  // namespace

void TEnvOptionsFile::Forget() {
    FGeneration = NextGeneration();
    FStamp.reset();
    FText.reset();
    FReadOnly.reset();
    FTextError.clear();
    FReparse = false;
}

void TEnvOptionsFile::Refresh() {
    if (FStamp && (FText || FReadOnly)) {
        const std::optional<TFileStamp> now = FileStamp::TryOf(FFileName);
        if (now && *now == *FStamp) {
            if (FReparse) {
                // The text as saved (the loaded text with its edits gives the same bytes again), parsed again so
                // that the added element is part of the document. The old document goes before the new one is
                // made, so that only one of them is held at a time.
                std::string saved = FText->Bytes(true);
                FReparse = false;
                FGeneration = NextGeneration();
                FText.reset();
                FText = TProjectFileText::TakeOver(std::move(saved), FFileName);
            }
            return;
        }
    }
    Forget();
    FileStamp::TStampedBytes file = FileStamp::Read(FFileName);
    try {
        // Handed over, not copied, when the file is ASCII; left as it is otherwise (and when it fails).
        FText = TProjectFileText::TakeOver(std::move(file.Bytes), FFileName);
    } catch (const EXmlError& e) {
        // Not well-formed: the parser's error, as reading the document gives it. Well-formed but in an encoding
        // that cannot be written back: readable all the same.
        FReadOnly = XmlDocument::LoadFromBytes(file.Bytes, FFileName);
        FTextError = e.Message();
    }
    FStamp = file.Stamp;
    FGeneration = NextGeneration();
}

const XmlDocument& TEnvOptionsFile::Document() {
    Refresh();
    return FText ? FText->Document() : *FReadOnly;
}

TProjectFileText& TEnvOptionsFile::Text() {
    Refresh();
    if (!FText) RAISE(EXmlError, FTextError);
    FGeneration = NextGeneration();  // the caller may edit the document through it
    return *FText;
}

void TEnvOptionsFile::Save(bool elementAdded) {
    if (!FText || !FText->Edited()) return;
    FGeneration = NextGeneration();
    try {
        FStamp = AtomicFile::ReplaceContents(
            FFileName, [this](const std::function<void(std::string_view)>& write) { FText->WriteBytes(write, true); });
        if (!FStamp) {
            Forget();  // the file was replaced again at once: read it next time
            return;
        }
        if (elementAdded) FReparse = true;
    } catch (...) {
        Forget();
        throw;
    }
}
