// The product must start on Windows 7 SP1: its executables, 64-bit and 32-bit, import nothing that the
// deny list beside this test (data/windows7_deny_list.txt) names.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <sstream>

#include "PeImports.h"
#include "TestSupport.h"
#include "platform/FileSystem.h"
#include "rtl/Text.h"

namespace {

// One entry of the deny list, split at its '!'.
struct TDenyEntry {
    std::string Module;    // lower case; a trailing '*' matches any rest
    std::string Function;  // "*" for every function
};

// Folds ASCII letters only, so the result does not depend on the locale. Module names are compared
// in this form because images spell them in any case.
std::string Lower(std::string s) {
    std::transform(s.begin(), s.end(), s.begin(), [](char c) { return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c; });
    return s;
}

// Turns each line into an entry: the text from '#' on is cut, then blanks are removed wherever
// they stand. "USER32.dll ! GetDpiForWindow # 10" becomes module "user32.dll" and function
// "GetDpiForWindow", whose case is kept.
std::vector<TDenyEntry> ReadDenyList() {
    const std::wstring path = TestSupport::ExecutableFolder() + L"\\product_imports-data\\windows7_deny_list.txt";
    std::istringstream text(TestSupport::ReadFileBytes(path));
    std::vector<TDenyEntry> entries;
    for (std::string line; std::getline(text, line);) {
        if (const size_t hash = line.find('#'); hash != std::string::npos) line.erase(hash);
        // The '\r' has to go too: the text comes from raw file bytes, and getline splits at '\n'
        // only, so a CRLF file would leave it at the end of the function name.
        line.erase(std::remove_if(line.begin(), line.end(), [](char c) { return c == ' ' || c == '\t' || c == '\r'; }),
                   line.end());
        if (line.empty()) continue;
        const size_t bang = line.find('!');
        // Refuses a missing '!', an empty module and an empty function. Such an entry could match
        // nothing, and the check would pass without a word.
        if (bang == std::string::npos || bang == 0 || bang + 1 == line.size())
            throw std::runtime_error("deny list: not module!function: " + line);
        entries.push_back({Lower(line.substr(0, bang)), line.substr(bang + 1)});
    }
    return entries;
}

bool Matches(const TDenyEntry& entry, const TPeImport& import) {
    const std::string module = Lower(import.Module);
    // With a trailing '*' the rest is a prefix: "api-ms-win-*" asks whether the module starts with
    // "api-ms-win-", since rfind from position 0 can match only there. Without it the whole name
    // must be equal.
    const bool moduleMatches = !entry.Module.empty() && entry.Module.back() == '*'
                                   ? module.rfind(entry.Module.substr(0, entry.Module.size() - 1), 0) == 0
                                   : module == entry.Module;
    return moduleMatches && (entry.Function == "*" || entry.Function == import.Function);
}

// "module!Function" for every import of the file that the deny list names, sorted.
std::vector<std::string> DeniedImports(const TPeImports& image, const std::vector<TDenyEntry>& denyList) {
    std::vector<std::string> found;
    // An import is listed once even if several entries match it.
    for (const TPeImport& import : image.Imports)
        if (std::any_of(denyList.begin(), denyList.end(), [&](const TDenyEntry& e) { return Matches(e, import); }))
            found.push_back(Lower(import.Module) + "!" + import.Function + (import.Delayed ? " (delay-loaded)" : ""));
    // The order of the import tables is up to the linker; sorting lets tests compare with a fixed
    // list.
    std::sort(found.begin(), found.end());
    return found;
}

// The module must be given in lower case, since only the image's side is folded.
bool Imports(const TPeImports& image, const std::string& module, const std::string& function) {
    return std::any_of(image.Imports.begin(), image.Imports.end(), [&](const TPeImport& i) {
        return Lower(i.Module) == module && i.Function == function;
    });
}

void ExpectStartsOnWindows7(const std::wstring& path, bool is64Bit) {
    const TPeImports image = ReadPeImports(path, path + L".debug");
    EXPECT_EQ(image.Is64Bit, is64Bit);
    // A reader that found nothing would pass every check: the window's own calls must be among the imports.
    EXPECT_TRUE(Imports(image, "user32.dll", "CreateWindowExW"));
    EXPECT_TRUE(Imports(image, "kernel32.dll", "GetModuleHandleW"));
    EXPECT_EQ(DeniedImports(image, ReadDenyList()), std::vector<std::string>{});
}

}  // namespace

TEST(ImportTable, FindsTheNewerImportsOfAProgramThatHasThem) {
    // Shows that reader and list together do find something: a product test that passes proves
    // little unless this one passes as well.
    const TPeImports image = ReadPeImports(TestSupport::FixtureProgram(L"newer_imports"));
    EXPECT_EQ(DeniedImports(image, ReadDenyList()),
              (std::vector<std::string>{"kernel32.dll!GetSystemTimePreciseAsFileTime", "user32.dll!GetDpiForWindow"}));
}

TEST(ImportTable, DenyListEntriesMatchByModulePatternAndFunction) {
    // The list is built here, so the matching rules are tested apart from the data file.
    const std::vector<TDenyEntry> list{{"shcore.dll", "*"}, {"api-ms-win-*", "*"}, {"user32.dll", "GetDpiForWindow"}};
    const struct {
        TPeImport Import;
        bool Denied;
    } cases[] = {
        {{"SHCORE.dll", "GetDpiForMonitor"}, true},
        {{"api-ms-win-core-synch-l1-2-0.dll", "WaitOnAddress"}, true},
        {{"USER32.dll", "GetDpiForWindow"}, true},
        {{"USER32.dll", "getdpiforwindow"}, false},  // function names are exact
        {{"USER32.dll", "GetDpiForWindowEx"}, false},
        {{"kernel32.dll", "GetDpiForWindow"}, false},
        {{"ms-win-api.dll", "X"}, false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(DeniedImports({true, {c.Import}}, list).size(), c.Denied ? 1u : 0u) << c.Import.Module << "!" << c.Import.Function;
}

// Each build tree (64-bit and 32-bit) runs this suite on its own product.
TEST(ImportTable, ProductOfThisBuildStartsOnWindows7) {
    ExpectStartsOnWindows7(TestSupport::ExecutableFolder() + L"\\QZInstaller.exe", sizeof(void*) == 8);
}

// A delay-loaded function whose stub the linker dropped has a slot of 0: the program jumps to address 0 on its
// first call into that DLL. Checked for every executable of the tree (product, tests, fixture programs); the
// stripped product's descriptors are found through its debug file.
TEST(ImportTable, EveryDelayLoadedFunctionHasItsStub) {
    const std::wstring folder = TestSupport::ExecutableFolder();
    size_t delayed = 0;
    for (const FileSystem::DirEntry& entry : FileSystem::ListEntries(folder + L"\\*.exe")) {
        const std::wstring path = folder + L"\\" + entry.Name;
        const TPeImports image = ReadPeImports(path, FileSystem::FileExists(path + L".debug") ? path + L".debug" : L"");
        for (const TPeImport& import : image.Imports) {
            if (!import.Delayed) continue;
            ++delayed;
            EXPECT_TRUE(import.SlotPointsToCode) << Text::ToUtf8(entry.Name) << ": " << import.Module << "!" << import.Function;
        }
    }
    // The product alone delay-loads shell32, ole32 and ws2_32: a reader that found no delay table would pass.
    const std::wstring productPath = folder + L"\\QZInstaller.exe";
    const TPeImports product = ReadPeImports(productPath, productPath + L".debug");
    EXPECT_TRUE(std::any_of(product.Imports.begin(), product.Imports.end(), [](const TPeImport& i) {
        return i.Delayed && Lower(i.Module) == "shell32.dll" && i.Function == "SHGetFolderPathW";
    }));
    EXPECT_GT(delayed, 20u);
}
