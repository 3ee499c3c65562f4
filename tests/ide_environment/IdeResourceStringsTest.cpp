// The IDE's translated folder names: string tables of a module loaded as data, with its language companion.
#include <gtest/gtest.h>

#include "EnvironmentTestSupport.h"
#include "SimulatedIde.h"
#include "TestSupport.h"
#include "ide/BDSInstallation.h"
#include "ide/IdeResourceStrings.h"
#include "platform/KnownFolders.h"
#include "rtl/Text.h"

namespace {
// Results come back in the order of these inputs, so each expected vector below is matched
// position by position.
const std::vector<std::wstring> kTexts = {L"Borland Studio Projects", L"RAD Studio", L"Projects", L"Not in the module"};

// A folder with coreide90.bpl and the given companions (suffix -> fixture module).
class ModuleFolder {
public:
    // A suffix is appended straight after the dot that ends Base(), so L"PTB" produces
    // coreide90.PTB beside coreide90.bpl.
    ModuleFolder(std::initializer_list<std::pair<const wchar_t*, const wchar_t*>> companions) {
        Copy(TestSupport::FixtureModule(L"coreide"), Base() + L"bpl");
        for (const auto& [suffix, module] : companions) Copy(TestSupport::FixtureModule(module), Base() + suffix);
    }
    std::wstring Base() const { return FFolder.Path() + L"\\coreide90."; }

private:
    // ASSERT_TRUE needs a function returning void, so it sits here and not in the constructor. A
    // failed copy is recorded as a failure but leaves only this function; the constructor goes on
    // with the next copy.
    static void Copy(const std::wstring& from, const std::wstring& to) { ASSERT_TRUE(CopyFileW(from.c_str(), to.c_str(), FALSE)); }
    TestSupport::TempFolder FFolder{L"coreide"};
};
}  // namespace

TEST(LookUpIdeResourceStrings, TranslatesThroughTheThreeLetterCompanion) {
    ScopedThreadLocale portuguese(BrazilianPortuguese());
    // Both companions fit the locale and hold different texts, so the result shows which one was
    // used. The next test shows what coreide_partial would have given: "Borland Studio Projekte".
    ModuleFolder modules({{L"PTB", L"coreide_ptb"}, {L"PT", L"coreide_partial"}});
    // "Projects" is found at its first (lowest) identifier; a text the module lacks stays English.
    EXPECT_EQ(LookUpIdeResourceStrings(modules.Base(), kTexts),
              (std::vector<std::wstring>{L"Projetos do Borland Studio", L"RAD Studio Portugu\u00EAs", L"Projetos",
                                         L"Not in the module"}));
}

TEST(LookUpIdeResourceStrings, FallsBackToTheTwoLetterCompanionWhoseMissingIdentifiersGiveEmptyTexts) {
    ScopedThreadLocale portuguese(BrazilianPortuguese());
    ModuleFolder modules({{L"PT", L"coreide_partial"}});
    // "Projects" is found in the main module, but the companion has no string under that
    // identifier, so the result is empty and not English. The last text has no identifier at all
    // and is returned as given.
    EXPECT_EQ(LookUpIdeResourceStrings(modules.Base(), kTexts),
              (std::vector<std::wstring>{L"Borland Studio Projekte", L"RAD Studio DE", L"", L"Not in the module"}));
}

TEST(LookUpIdeResourceStrings, WithoutACompanionForTheLocaleReturnsTheEnglishTexts) {
    ScopedThreadLocale portuguese(BrazilianPortuguese());
    // The DEU file exists but does not belong to the Portuguese locale, so it must be ignored.
    ModuleFolder modules({{L"DEU", L"coreide_partial"}});
    EXPECT_EQ(LookUpIdeResourceStrings(modules.Base(), kTexts), kTexts);

    // With no main module in the folder there are no identifiers to look up, and the inputs come
    // back unchanged.
    TestSupport::TempFolder empty(L"nomodule");
    EXPECT_EQ(LookUpIdeResourceStrings(empty.Path() + L"\\coreide90.", kTexts), kTexts);
}

TEST(ProjectsDirectories, FollowTheVersionAndRsVars) {
    ScopedThreadLocale portuguese(BrazilianPortuguese());
    SimulatedIde early(SimulatedIde::Bds(4).WithCoreIdeModule().WithCoreIdeLanguage(L"PTB"));
    SimulatedIde withCommon(SimulatedIde::Bds(20).WithCoreIdeModule().WithCoreIdeLanguage(L"PTB"));
    // BDSCOMMONDIR is set but empty here, which must count as having no common directory. The
    // expected path is then built from the public documents folder, the translated "RAD Studio"
    // and the version, "19.0".
    SimulatedIde noCommon(SimulatedIde::Bds(19)
                              .WithRsVarsText("@SET BDS=C:\\R\r\n@SET BDSCOMMONDIR=\r\n")
                              .WithCoreIdeModule()
                              .WithCoreIdeLanguage(L"PTB"));
    const std::wstring documents = Text::IncludeTrailingPathDelimiter(KnownFolders::Documents());
    const std::wstring common = Text::IncludeTrailingPathDelimiter(KnownFolders::CommonDocuments());

    // For version 4 the default and the common directory are the same folder, named by one
    // translated text directly below the user's documents.
    EXPECT_EQ(TBDSInstallation::GetDefaultProjectsDirectory(early.RootDir(), 4), documents + L"Projetos do Borland Studio");
    EXPECT_EQ(TBDSInstallation::GetCommonProjectsDirectory(early.RootDir(), 4), documents + L"Projetos do Borland Studio");
    EXPECT_EQ(TBDSInstallation::GetDefaultProjectsDirectory(withCommon.RootDir(), 20),
              documents + L"RAD Studio Portugu\u00EAs\\Projetos");
    // A common directory supplied by the installation is used as it is, without any translated
    // folder name.
    EXPECT_EQ(TBDSInstallation::GetCommonProjectsDirectory(withCommon.RootDir(), 20), withCommon.CommonDir());
    EXPECT_EQ(TBDSInstallation::GetCommonProjectsDirectory(noCommon.RootDir(), 19),
              common + L"RAD Studio Portugu\u00EAs\\19.0");
}
