#include <gtest/gtest.h>

#include "TestSupport.h"
#include "platform/Registry.h"

using TestSupport::ScopedRegistryKey;

TEST(Registry, CreateWriteReadEnumerateDelete) {
    ScopedRegistryKey scope(HKEY_CURRENT_USER, L"Software\\QZTests\\Registry");
    RegKey key = RegKey::Create(HKEY_CURRENT_USER, L"\\Software\\QZTests\\Registry\\Child\\");
    key.WriteString(L"Text", L"Instalação");
    key.WriteDword(L"Number", 7);
    EXPECT_EQ(key.ReadString(L"Text"), L"Instalação");
    EXPECT_EQ(key.ReadString(L"Missing", L"dflt"), L"dflt");
    EXPECT_THROW(key.ReadString(L"Number"), ERegistryException);
    EXPECT_EQ(key.ValueNames().size(), 2u);
    EXPECT_TRUE(key.DeleteValue(L"Text"));
    EXPECT_FALSE(key.DeleteValue(L"Text"));

    auto parent = RegKey::TryOpen(HKEY_CURRENT_USER, L"Software\\QZTests\\Registry");
    ASSERT_TRUE(parent);
    EXPECT_EQ(parent->SubKeyNames(), std::vector<std::wstring>{L"Child"});
    RegKey::DeleteTree(HKEY_CURRENT_USER, L"Software\\QZTests\\Registry");
    EXPECT_FALSE(RegKey::KeyExists(HKEY_CURRENT_USER, L"Software\\QZTests\\Registry"));
    EXPECT_FALSE(RegKey::TryOpen(HKEY_CURRENT_USER, L"Software\\QZTests\\Registry"));
    EXPECT_THROW(RegKey::Open(HKEY_CURRENT_USER, L"Software\\QZTests\\Registry"), ERegistryException);
}

TEST(Registry, MachineKeysLiveInThe32BitView) {
    ScopedRegistryKey scope(HKEY_LOCAL_MACHINE, L"SOFTWARE\\QZTests");
    RegKey::Create(HKEY_LOCAL_MACHINE, L"SOFTWARE\\QZTests\\View").WriteString(L"v", L"1");
    // In a 64-bit prefix the 32-bit view of HKLM\SOFTWARE is its Wow6432Node subkey.
    HKEY raw = nullptr;
    ASSERT_EQ(RegOpenKeyExW(HKEY_LOCAL_MACHINE, L"SOFTWARE\\Wow6432Node\\QZTests\\View", 0, KEY_READ | KEY_WOW64_64KEY, &raw),
              ERROR_SUCCESS);
    RegCloseKey(raw);
}
