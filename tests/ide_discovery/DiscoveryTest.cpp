// Discovery of the installations from the vendor keys: order, filters, validity, and what it writes.
#include <gtest/gtest.h>

#include <map>

#include "SimulatedIde.h"
#include "TestSupport.h"
#include "ide/BorRADToolInstallations.h"
#include "platform/Registry.h"
#include "rtl/Text.h"

namespace {

const wchar_t* const kVendorKeys[] = {L"SOFTWARE\\Borland\\Delphi", L"SOFTWARE\\Borland\\C++Builder",
                                      L"SOFTWARE\\Borland\\BDS", L"SOFTWARE\\CodeGear\\BDS",
                                      L"SOFTWARE\\Embarcadero\\BDS"};

// Every key path, value name, type and data under root\path, one text per entry.
void Snapshot(HKEY root, const std::wstring& path, std::vector<std::wstring>& out) {
    auto key = RegKey::TryOpen(root, path);
    if (!key) return;
    out.push_back(L"[" + path + L"]");
    for (const auto& v : key->Values())
        out.push_back(v.Name + L":" + std::to_wstring(v.Type) + L":" +
                      std::wstring(v.Data.begin(), v.Data.end()));
    for (const auto& child : key->SubKeyNames()) Snapshot(root, path.empty() ? child : path + L"\\" + child, out);
}

std::vector<std::wstring> Locations(const TBorRADToolInstallations& list) {
    std::vector<std::wstring> r;
    for (int i = 0; i < list.Count(); ++i) r.push_back(list.Installations(i).ConfigDataLocation());
    return r;
}

}  // namespace

TEST(Discovery, NoVendorKeysGivesNoInstallationAndWritesNothingUnderCurrentUser) {
    for (const wchar_t* vendor : kVendorKeys)
        ASSERT_FALSE(RegKey::KeyExists(HKEY_LOCAL_MACHINE, vendor)) << "left over: " << Text::ToUtf8(vendor);
    std::vector<std::wstring> before, after;
    Snapshot(HKEY_CURRENT_USER, L"", before);

    TBorRADToolInstallations installations;

    EXPECT_EQ(installations.Count(), 0);
    EXPECT_THROW(installations.Installations(0), EListError);
    Snapshot(HKEY_CURRENT_USER, L"", after);
    EXPECT_EQ(before, after);
}

TEST(Discovery, KeepsVendorOrderAndRegistryOrderWithinAVendor) {
    // Made in the reverse of the expected order, so that the result cannot follow creation order.
    SimulatedIde bds20(SimulatedIde::Bds(20));
    SimulatedIde bds8(SimulatedIde::Bds(8));
    SimulatedIde bds6(SimulatedIde::Bds(6));
    SimulatedIde bds4(SimulatedIde::Bds(4));
    SimulatedIde bcb6(SimulatedIde::CppBuilder(6));
    SimulatedIde d7(SimulatedIde::Delphi(7));
    SimulatedIde d5(SimulatedIde::Delphi(5));

    std::vector<std::wstring> expected;
    for (const wchar_t* vendor : kVendorKeys) {
        auto key = RegKey::Open(HKEY_LOCAL_MACHINE, vendor);
        for (const auto& name : key.SubKeyNames()) expected.push_back(L"\\" + std::wstring(vendor) + L"\\" + name);
    }
    ASSERT_EQ(expected.size(), 7u);

    std::vector<std::wstring> machineBefore, machineAfter;
    for (const wchar_t* vendor : {L"SOFTWARE\\Borland", L"SOFTWARE\\CodeGear", L"SOFTWARE\\Embarcadero"})
        Snapshot(HKEY_LOCAL_MACHINE, vendor, machineBefore);

    TBorRADToolInstallations installations;

    EXPECT_EQ(Locations(installations), expected);
    EXPECT_EQ(installations.Installations(0).RadToolKind(), brDelphi);
    EXPECT_EQ(installations.Installations(2).RadToolKind(), brCppBuilder);
    for (int i = 3; i < installations.Count(); ++i)
        EXPECT_EQ(installations.Installations(i).RadToolKind(), brBorlandDevStudio);
    EXPECT_THROW(installations.Installations(-1), EListError);
    EXPECT_THROW(installations.Installations(installations.Count()), EListError);
    // Every constructed installation opened its per-user key, creating it; the machine keys stay as they were.
    for (const auto& location : expected) EXPECT_TRUE(RegKey::KeyExists(HKEY_CURRENT_USER, location));
    for (const wchar_t* vendor : {L"SOFTWARE\\Borland", L"SOFTWARE\\CodeGear", L"SOFTWARE\\Embarcadero"})
        Snapshot(HKEY_LOCAL_MACHINE, vendor, machineAfter);
    ASSERT_FALSE(machineBefore.empty());
    EXPECT_EQ(machineBefore, machineAfter);
}

TEST(Discovery, BdsKeysAreFilteredByTheirMachinePersonalities) {
    struct Case {
        std::vector<std::wstring> personalities;
        bool listed;
    };
    const Case cases[] = {
        {{L"Delphi.Win32"}, true},
        {{L"delphi.win32"}, true},  // letter case ignored
        {{L"BCB"}, true},
        {{L"Delphi8"}, true},
        {{L"C#Builder"}, true},
        {{L"Delphi.NET"}, false},
        {{L"VisualBasic", L"Delphi.NET"}, false},
        {{}, false},  // no "Personalities" subkey values at all
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.personalities.empty() ? std::string("none") : Text::ToUtf8(c.personalities[0]));
        SimulatedIde ide(SimulatedIde::Bds(20).WithPersonalities(c.personalities).WithoutUserPersonalities());
        TBorRADToolInstallations installations;
        ASSERT_EQ(installations.Count(), c.listed ? 1 : 0);
        // A skipped key gets no installation object, so not even its per-user key is made.
        EXPECT_EQ(RegKey::KeyExists(HKEY_CURRENT_USER, ide.ConfigDataLocation()), c.listed);
    }
}

TEST(Discovery, ClassicKeysNeedNoPersonalities) {
    SimulatedIde d7(SimulatedIde::Delphi(7));
    SimulatedIde bcb(SimulatedIde::CppBuilder(6));
    TBorRADToolInstallations installations;
    EXPECT_EQ(installations.Count(), 2);
}

TEST(Discovery, SkipsKeysWhoseNameIsNotAVersionNumber) {
    // Complete installations but for their key names; no per-user key, to see that discovery makes none.
    SimulatedIde common(SimulatedIde::Bds(20).WithVersionKeyName(L"Common").WithoutUserPersonalities());
    SimulatedIde x1(SimulatedIde::Bds(20).WithVersionKeyName(L"X1").WithoutUserPersonalities());
    SimulatedIde odd(SimulatedIde::Bds(5).WithVersionKeyName(L"5.5"));
    TBorRADToolInstallations installations;
    ASSERT_EQ(installations.Count(), 1);
    EXPECT_EQ(installations.Installations(0).ConfigDataLocation(), odd.ConfigDataLocation());
    EXPECT_EQ(installations.Installations(0).IDEVersionNumber(), 0);
    EXPECT_FALSE(RegKey::KeyExists(HKEY_CURRENT_USER, common.ConfigDataLocation()));
    EXPECT_FALSE(RegKey::KeyExists(HKEY_CURRENT_USER, x1.ConfigDataLocation()));
}

TEST(Discovery, SkipsInvalidInstallations) {
    struct Case {
        const char* what;
        SimulatedIde::Options options;
    };
    const Case cases[] = {
        {"App file missing", SimulatedIde::Bds(20).WithoutApp()},
        {"classic App file missing", SimulatedIde::Delphi(7).WithoutApp()},
        {"EnvOptions.proj missing", SimulatedIde::Bds(20).WithoutEnvOptions()},
        {"rsvars.bat missing", SimulatedIde::Bds(20).WithoutRsVars()},
        {"BDS 5.0 EnvOptions.proj missing", SimulatedIde::Bds(5).WithoutEnvOptions()},
        {"BDS 5.0 rsvars.bat missing", SimulatedIde::Bds(5).WithoutRsVars()},
        {"no RootDir", SimulatedIde::Bds(20).WithoutMachineRootDir()},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        SimulatedIde ide(c.options);
        TBorRADToolInstallations installations;
        EXPECT_EQ(installations.Count(), 0);
    }
    // Before BDS 5.0 there are neither files to ask for.
    SimulatedIde bds4(SimulatedIde::Bds(4).WithoutEnvOptions().WithoutRsVars());
    TBorRADToolInstallations installations;
    EXPECT_EQ(installations.Count(), 1);
}

namespace {
// Sets a DACL on HKLM\path that lets everyone change the key's security and delete it, but not read it;
// the destructor gives everyone full access again so the fixtures can remove the key.
class UnreadableKey {
public:
    explicit UnreadableKey(std::wstring path) : FPath(std::move(path)) { SetDacl(WRITE_DAC | DELETE); }
    ~UnreadableKey() { SetDacl(KEY_ALL_ACCESS); }

private:
    void SetDacl(DWORD everyoneAccess) {
        std::wstring p = FPath.substr(1);
        HKEY key = nullptr;
        ASSERT_EQ(RegOpenKeyExW(HKEY_LOCAL_MACHINE, p.c_str(), 0, WRITE_DAC | KEY_WOW64_32KEY, &key), ERROR_SUCCESS);
        SID_IDENTIFIER_AUTHORITY world = SECURITY_WORLD_SID_AUTHORITY;
        PSID everyone = nullptr;
        ASSERT_TRUE(AllocateAndInitializeSid(&world, 1, SECURITY_WORLD_RID, 0, 0, 0, 0, 0, 0, 0, &everyone));
        alignas(ACL) BYTE aclBuffer[256];
        ACL* acl = reinterpret_cast<ACL*>(aclBuffer);
        InitializeAcl(acl, sizeof aclBuffer, ACL_REVISION);
        AddAccessAllowedAce(acl, ACL_REVISION, everyoneAccess, everyone);
        SECURITY_DESCRIPTOR sd;
        InitializeSecurityDescriptor(&sd, SECURITY_DESCRIPTOR_REVISION);
        SetSecurityDescriptorDacl(&sd, TRUE, acl, FALSE);
        LONG rc = RegSetKeySecurity(key, DACL_SECURITY_INFORMATION, &sd);
        FreeSid(everyone);
        RegCloseKey(key);
        ASSERT_EQ(rc, ERROR_SUCCESS);
    }
    std::wstring FPath;
};
}  // namespace

TEST(Discovery, KeysThatCannotBeRead) {
    SimulatedIde readable(SimulatedIde::Bds(20));
    SimulatedIde locked(SimulatedIde::Bds(19));
    {
        // A version key that cannot be opened for reading is passed over.
        UnreadableKey deny(locked.ConfigDataLocation());
        TBorRADToolInstallations installations;
        ASSERT_EQ(installations.Count(), 1);
        EXPECT_EQ(installations.Installations(0).ConfigDataLocation(), readable.ConfigDataLocation());
    }
    {
        // A vendor key that cannot be listed is an error naming the key.
        UnreadableKey deny(readable.VendorKey());
        try {
            TBorRADToolInstallations installations;
            ADD_FAILURE() << "no error";
        } catch (const ERegistryException& e) {
            EXPECT_NE(e.Message().find(L"HKEY_LOCAL_MACHINE\\SOFTWARE\\Embarcadero\\BDS"), std::wstring::npos)
                << e.what();
        }
    }
}
