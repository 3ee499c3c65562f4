/*
 * Translates English IDE texts into the thread locale's language. Each text's string id is found
 * in the English module, and the same id is then loaded from the language module. Results keep the
 * order of the input, and a text without an id comes back unchanged.
 */
#include "ide/IdeResourceStrings.h"

#include <windows.h>

#include <optional>

#include "platform/FileSystem.h"
#include "platform/StringTableModule.h"
#include "rtl/Text.h"

namespace {
// The thread locale's abbreviated language name, such as "ENU" or "PTB".
std::wstring ThreadLanguageSuffix() {
    wchar_t buffer[16] = {};
    if (!GetLocaleInfoW(GetThreadLocale(), LOCALE_SABBREVLANGNAME, buffer, 16)) return {};
    return buffer;
}
}  // namespace

std::vector<std::wstring> LookUpIdeResourceStrings(std::wstring_view ModuleBase, const std::vector<std::wstring>& Texts) {
    const std::wstring base(ModuleBase);
    const std::wstring englishModule = Text::ChangeFileExt(base, L".bpl");

    // Ids stay empty when the English module is absent, so every text then falls back to itself.
    std::vector<std::optional<UINT>> ids(Texts.size());
    if (FileSystem::FileExists(englishModule)) {
        StringTableModule english(englishModule);
        for (size_t i = 0; i < Texts.size(); ++i) ids[i] = english.FindString(Texts[i]);
    }

    const std::wstring suffix = ThreadLanguageSuffix();
    // For "PTB", the file ending in "PTB" is tried first, then the one ending in "PT".
    std::wstring languageModule;
    if (!suffix.empty() && FileSystem::FileExists(base + suffix))
        languageModule = base + suffix;
    else if (suffix.size() >= 2 && FileSystem::FileExists(base + suffix.substr(0, 2)))
        languageModule = base + suffix.substr(0, 2);
    if (languageModule.empty()) return Texts;

    StringTableModule language(languageModule);
    std::vector<std::wstring> result;
    result.reserve(Texts.size());
    for (size_t i = 0; i < Texts.size(); ++i) result.push_back(ids[i] ? language.LoadText(*ids[i]) : Texts[i]);
    return result;
}
