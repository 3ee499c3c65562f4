#include "ide/DollarVariableExpansion.h"

#include <algorithm>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "rtl/Text.h"

// How it works. The text is read from its end towards its start. What is still to read is a stack (`pending`,
// read from its back); what has been read is `done`, kept reversed so that its first character is at its back.
// Each time the character read is a "$" before a "(", a reference starts at the front of `done`; its closing
// parenthesis is looked for in `done`, the reference is taken out, and the variable's value is put in front of
// what is still to read, so that its own references come next, as replacing it in place and searching again for
// the last "$(" would find them. References are so met in the order in which the round-by-round replacement
// meets them, each character is read once unless a replacement brings it back, and nothing is copied whole.
//
// A replacement changes every occurrence of the reference. Occurrences further towards the start are replaced
// when the reading reaches them (the variable's value is the same then); after a stop, the reading goes on to
// replace only references that were replaced before, as the round-by-round replacement would have done already.

namespace {

constexpr size_t kMaxExpandedLength = 1u << 20;  // characters the text may grow to
constexpr size_t kMaxTakenIn = 16u << 20;        // characters all replacements together may take in

std::wstring Key(std::wstring_view name) { return Text::UpperCaseOrdinal(name); }

// The table by name: the first entry of each name, letter case ignored.
class VariableIndex {
public:
    explicit VariableIndex(const TStringList& table) {
        for (const std::wstring& item : table) {
            const size_t equals = item.find(L'=');
            if (equals == std::wstring::npos) continue;
            FValues.try_emplace(Key(std::wstring_view(item).substr(0, equals)), std::wstring_view(item).substr(equals + 1));
        }
    }
    std::wstring_view Value(const std::wstring& key) const {
        const auto it = FValues.find(key);
        return it == FValues.end() ? std::wstring_view() : it->second;
    }

private:
    std::unordered_map<std::wstring, std::wstring_view> FValues;
};

// Follows a reference's text from its opening parenthesis on: nested parentheses count, quoted text does not.
class ReferenceEnd {
public:
    // Takes the next character; true when it is the parenthesis that closes the reference.
    bool Closes(wchar_t c) {
        if (FQuote) {
            if (c == FQuote) FQuote = 0;
        } else if (c == L'\'' || c == L'"' || c == L'`') {
            FQuote = c;
        } else if (c == L'(') {
            ++FDepth;
        } else if (c == L')' && --FDepth == 0) {
            return true;
        }
        return false;
    }

private:
    int FDepth = 0;
    wchar_t FQuote = 0;
};

bool IsReferenceStart(std::wstring_view text, size_t at) {
    return at + 1 < text.size() && text[at] == L'$' && text[at + 1] == L'(';
}

// Names of the references in text whose closing parenthesis comes before any further "$(" (a name built from a
// variable, as in $($(X)), is not known before it is built). Each scan ends at the next "$(", so the whole text
// is read about once.
std::vector<std::wstring> ReferencedNames(std::wstring_view text) {
    std::vector<std::wstring> names;
    for (size_t start = text.find(L"$("); start != std::wstring_view::npos; start = text.find(L"$(", start + 1)) {
        ReferenceEnd end;
        for (size_t i = start + 1; i < text.size(); ++i) {
            if (IsReferenceStart(text, i)) break;
            if (end.Closes(text[i])) {
                names.emplace_back(text.substr(start + 2, i - start - 2));
                break;
            }
        }
    }
    return names;
}

// Which variables lead back to themselves through their values: the strongly connected parts of the graph of
// references (Tarjan's method, without recursion, so that long chains cannot exhaust the stack), worked out for
// the variables reached from those asked about and kept for the rest of the expansion.
class SelfReferences {
public:
    explicit SelfReferences(const VariableIndex& variables) : FVariables(variables) {}

    bool RefersToItself(const std::wstring& key) {
        if (const auto it = FNodes.find(key); it != FNodes.end()) return it->second.Cyclic;
        std::vector<std::wstring> path;
        Enter(key, path);
        while (!path.empty()) {
            Node& node = FNodes.at(path.back());
            if (node.Next < node.Edges.size()) {
                const std::wstring target = node.Edges[node.Next++];
                if (target == path.back()) node.SelfLoop = true;
                const auto found = FNodes.find(target);
                if (found == FNodes.end()) {
                    Enter(target, path);
                } else if (found->second.OnStack) {
                    node.Low = std::min(node.Low, found->second.Index);
                }
                continue;
            }
            const std::wstring finished = path.back();
            path.pop_back();
            if (node.Low == node.Index) CloseComponent(finished);
            if (!path.empty()) {
                Node& parent = FNodes.at(path.back());
                parent.Low = std::min(parent.Low, FNodes.at(finished).Low);
            }
        }
        return FNodes.at(key).Cyclic;
    }

private:
    struct Node {
        int Index = 0;
        int Low = 0;
        bool OnStack = true;
        bool SelfLoop = false;
        bool Cyclic = false;
        std::vector<std::wstring> Edges;
        size_t Next = 0;
    };

    void Enter(const std::wstring& key, std::vector<std::wstring>& path) {
        Node node;
        node.Index = node.Low = FCounter++;
        for (const auto& name : ReferencedNames(FVariables.Value(key))) node.Edges.push_back(Key(name));
        FNodes.emplace(key, std::move(node));
        FStack.push_back(key);
        path.push_back(key);
    }

    void CloseComponent(const std::wstring& root) {
        std::vector<std::wstring> members;
        for (;;) {
            std::wstring member = FStack.back();
            FStack.pop_back();
            FNodes.at(member).OnStack = false;
            const bool last = member == root;
            members.push_back(std::move(member));
            if (last) break;
        }
        const bool cyclic = members.size() > 1 || FNodes.at(root).SelfLoop;
        for (const auto& member : members) FNodes.at(member).Cyclic = cyclic;
    }

    const VariableIndex& FVariables;
    std::unordered_map<std::wstring, Node> FNodes;
    std::vector<std::wstring> FStack;
    int FCounter = 0;
};

class Expansion {
public:
    Expansion(std::wstring_view value, const TStringList& table) : FVariables(table), FSelf(FVariables) {
        FPending.assign(value);
    }

    std::wstring Run() {
        while (!FPending.empty()) {
            FDone.push_back(FPending.back());
            FPending.pop_back();
            if (FDone.back() == L'$' && FDone.size() >= 2 && FDone[FDone.size() - 2] == L'(') {
                if (!TakeReference()) break;
            }
        }
        std::wstring result = std::move(FPending);
        result.append(FDone.rbegin(), FDone.rend());
        return result;
    }

private:
    // The character of `done` at position i from its front.
    wchar_t At(size_t i) const { return FDone[FDone.size() - 1 - i]; }

    // Length of the reference at the front of `done` ("$(" up to its closing parenthesis, skipping nested
    // parentheses and quoted text); 0 when it is not closed. After a stop a reference that holds another "$("
    // cannot be one replaced before, so the search ends there.
    size_t ReferenceLength() const {
        ReferenceEnd end;
        for (size_t i = 1; i < FDone.size(); ++i) {
            const wchar_t c = At(i);
            if (FStopped && c == L'$' && i + 1 < FDone.size() && At(i + 1) == L'(') return 0;
            if (end.Closes(c)) return i + 1;
        }
        return 0;
    }

    // Deals with the reference at the front of `done`; false when the expansion must end here.
    bool TakeReference() {
        const size_t length = ReferenceLength();
        if (length == 0) {
            FStopped = true;
            return true;
        }
        std::wstring reference(length, L'\0');
        for (size_t i = 0; i < length; ++i) reference[i] = At(i);
        const std::wstring referenceKey = Key(reference);

        std::wstring_view value;
        if (!FStopped) {
            const std::wstring key = Key(std::wstring_view(reference).substr(2, length - 3));
            value = FVariables.Value(key);
            if (value.empty() || FSelf.RefersToItself(key)) {
                FStopped = true;
                return true;
            }
            FReplaced.insert(referenceKey);
        } else {
            if (!FReplaced.count(referenceKey)) return true;
            value = FVariables.Value(Key(std::wstring_view(reference).substr(2, length - 3)));
        }

        FTakenIn += value.size() + 1;
        if (FTakenIn > kMaxTakenIn || FPending.size() + FDone.size() - length + value.size() > kMaxExpandedLength) return false;
        FDone.resize(FDone.size() - length);
        FPending.append(value);
        return true;
    }

    VariableIndex FVariables;
    SelfReferences FSelf;
    std::wstring FPending;  // still to read, from its back
    std::wstring FDone;     // read, reversed
    std::unordered_set<std::wstring> FReplaced;  // references replaced so far, letter case folded
    bool FStopped = false;
    size_t FTakenIn = 0;
};

}  // namespace

std::wstring ExpandDollarVariables(std::wstring_view Value, const TStringList& Table) {
    if (Value.find(L"$(") == std::wstring_view::npos) return std::wstring(Value);
    return Expansion(Value, Table).Run();
}
