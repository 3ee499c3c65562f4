#include <gtest/gtest.h>

#include "TestSupport.h"
#include "platform/Registry.h"
#include "rtl/Text.h"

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

TEST(Registry, AValueWrittenAsReadKeepsItsTypeAndEveryByte) {
    ScopedRegistryKey scope(HKEY_CURRENT_USER, L"Software\\QZTests\\RawValues");
    RegKey key = RegKey::Create(HKEY_CURRENT_USER, L"Software\\QZTests\\RawValues");
    auto bytes = [](std::string_view s) { return std::vector<BYTE>(s.begin(), s.end()); };
    // Shapes a text reader would smooth over: no terminating NUL, an inner NUL, an odd length, no data at all.
    const std::vector<RegValue> values = {
        {L"Unterminated", REG_SZ, bytes(std::string_view("C\0:\0", 4))},
        {L"Inner NUL", REG_EXPAND_SZ, bytes(std::string_view("a\0\0\0b\0\0\0", 8))},
        {L"Odd", REG_SZ, bytes(std::string_view("abc", 3))},
        {L"Empty binary", REG_BINARY, {}},
        {L"Lists", REG_MULTI_SZ, bytes(std::string_view("x\0\0\0y\0\0\0\0\0", 10))},
        {L"", REG_DWORD, bytes(std::string_view("\x01\x02\x03\x04", 4))},
    };
    for (const RegValue& value : values) key.WriteValue(value);
    for (const RegValue& value : values) {
        const auto read = key.TryReadValue(value.Name);
        ASSERT_TRUE(read) << Text::ToUtf8(value.Name);
        EXPECT_EQ(read->Type, value.Type) << Text::ToUtf8(value.Name);
        EXPECT_EQ(read->Data, value.Data) << Text::ToUtf8(value.Name);
    }
}
