/*
 * Searches a module's string tables in both directions: from text to identifier and from
 * identifier to text. FindString collects the numbers of the string blocks through an enumeration
 * callback, sorts them and walks the raw resource data of each; LoadText leaves the look-up to
 * LoadStringW. Both work on the module handle opened by the constructor.
 */
#include "platform/StringTableModule.h"

#include <algorithm>
#include <vector>

#include "platform/Win32Error.h"

namespace {
// The last parameter carries the address of FindString's vector through the enumeration.
BOOL CALLBACK CollectBlock(HMODULE, LPCWSTR, LPWSTR name, LONG_PTR param) {
    // String tables are always numbered: block b holds the identifiers (b-1)*16 .. (b-1)*16+15.
    if (IS_INTRESOURCE(name)) reinterpret_cast<std::vector<UINT>*>(param)->push_back(LOWORD(name));
    // FALSE would end the enumeration before the remaining blocks.
    return TRUE;
}
}  // namespace

StringTableModule::StringTableModule(std::wstring_view fileName) : FFileName(fileName) {
    FModule.reset(LoadLibraryExW(FFileName.c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE));
    THROW_LAST_ERROR_IF(!FModule, "LoadLibraryExW", FFileName);
}

std::optional<UINT> StringTableModule::FindString(std::wstring_view text) const {
    std::vector<UINT> blocks;
    if (!EnumResourceNamesW(FModule.get(), RT_STRING, CollectBlock, reinterpret_cast<LONG_PTR>(&blocks))) {
        DWORD code = GetLastError();
        // A module without string tables is an ordinary "not found"; other failures throw.
        if (code == ERROR_RESOURCE_TYPE_NOT_FOUND || code == ERROR_RESOURCE_NAME_NOT_FOUND) return std::nullopt;
        THROW_WIN32(code, "EnumResourceNamesW", FFileName);
    }
    // Enumeration order is not relied on; sorting makes the lowest matching identifier win.
    std::sort(blocks.begin(), blocks.end());
    for (UINT block : blocks) {
        HRSRC info = FindResourceW(FModule.get(), MAKEINTRESOURCEW(block), RT_STRING);
        if (!info) continue;
        HGLOBAL data = LoadResource(FModule.get(), info);
        const auto* p = data ? static_cast<const WORD*>(LockResource(data)) : nullptr;
        if (!p) continue;
        // The resource size is in bytes, the walk goes in 16-bit words.
        const WORD* end = p + SizeofResource(FModule.get(), info) / sizeof(WORD);
        // A block is 16 counted strings: a length word followed by that many UTF-16 units, no terminator.
        for (UINT i = 0; i < 16 && p < end; ++i) {
            const WORD length = *p++;
            // A length that runs past the resource ends this block; the search goes on with the
            // next one.
            if (static_cast<size_t>(end - p) < length) break;
            if (length == text.size() &&
                std::equal(text.begin(), text.end(), p, [](wchar_t a, WORD b) { return a == static_cast<wchar_t>(b); }))
                return (block - 1) * 16 + i;
            p += length;
        }
    }
    return std::nullopt;
}

std::wstring StringTableModule::LoadText(UINT id, int maxChars) const {
    // LoadStringW counts the terminator in the buffer size but not in its result, hence the extra
    // character that the resize drops.
    std::wstring buffer(static_cast<size_t>(maxChars) + 1, L'\0');
    int n = LoadStringW(FModule.get(), id, buffer.data(), maxChars + 1);
    buffer.resize(n > 0 ? static_cast<size_t>(n) : 0);
    return buffer;
}
