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

void TEnvOptionsFile::NewDocumentState() {
    FGeneration = NextGeneration();
    FStateGeneration = FGeneration;
    FTextEdits.clear();
}

void TEnvOptionsFile::Forget() {
    NewDocumentState();
    FStamp.reset();
    FText.reset();
    FReadOnly.reset();
    FTextError.clear();
    FElementAdded = false;
    FUnsaved = false;
    FReparse = false;
}

void TEnvOptionsFile::Refresh() {
    if (FStamp && (FText || FReadOnly)) {
        const std::optional<TFileStamp> now = FileStamp::TryOf(FFileName);
        // After an element was added the file holds the text as saved: it is read and parsed again, so that the
        // added element is part of the document. The loaded text goes first, so that the file's text is never
        // held twice.
        if (now && *now == *FStamp && !FReparse) return;
    }
    Forget();
    FileStamp::TStampedBytes file = FileStamp::Read(FFileName);
    try {
        // Handed over, not copied; left as it is when it fails.
        FText = TProjectFileText::TakeOver(std::move(file.Bytes), FFileName);
    } catch (const EXmlError& e) {
        // Not well-formed: the parser's error, as reading the document gives it. Well-formed but in an encoding
        // that cannot be written back: readable all the same.
        FReadOnly = XmlDocument::LoadFromBytes(file.Bytes, FFileName);
        FTextError = e.Message();
    }
    FStamp = file.Stamp;
    NewDocumentState();
}

const XmlDocument& TEnvOptionsFile::Document() {
    Refresh();
    return FText ? FText->Document() : *FReadOnly;
}

TProjectFileText& TEnvOptionsFile::EditableText() {
    if (!FText) RAISE(EXmlError, FReadOnly ? FTextError : L"\"" + FFileName + L"\" was edited before it was read");
    return *FText;
}

void TEnvOptionsFile::SetElementText(const XmlNode& element, std::wstring_view text) {
    TProjectFileText& editable = EditableText();
    try {
        editable.SetElementText(element, text);
    } catch (...) {
        Forget();  // an edit that failed half-way leaves nothing behind: the file is read again next time
        throw;
    }
    FGeneration = NextGeneration();
    FTextEdits.emplace_back(FGeneration, &element);
    FUnsaved = true;
}

void TEnvOptionsFile::AppendElement(const XmlNode& parent, std::wstring_view name, std::wstring_view text) {
    TProjectFileText& editable = EditableText();
    try {
        editable.AppendElement(parent, name, text);
    } catch (...) {
        Forget();
        throw;
    }
    NewDocumentState();  // the document no longer shows all of the text
    FElementAdded = true;
    FUnsaved = true;
}

std::optional<std::vector<const XmlNode*>> TEnvOptionsFile::TextEditsSince(uint64_t since) const {
    std::vector<const XmlNode*> edits;
    if (since == FGeneration) return edits;
    size_t from = 0;
    if (since != FStateGeneration) {
        while (from < FTextEdits.size() && FTextEdits[from].first != since) ++from;
        if (from == FTextEdits.size()) return std::nullopt;
        ++from;
    }
    for (size_t i = from; i < FTextEdits.size(); ++i) edits.push_back(FTextEdits[i].second);
    return edits;
}

void TEnvOptionsFile::Save() {
    if (!FText || !FUnsaved) return;
    try {
        FStamp = AtomicFile::ReplaceContents(
            FFileName, [this](const std::function<void(std::string_view)>& write) { FText->WriteBytes(write, true); });
        if (!FStamp) {
            Forget();  // the file was replaced again at once: read it next time
            return;
        }
        if (FElementAdded) FReparse = true;
        FElementAdded = false;
        FUnsaved = false;
    } catch (...) {
        Forget();
        throw;
    }
}
