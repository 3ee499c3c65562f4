#include <gtest/gtest.h>

#include <cstring>

#include "TestSupport.h"
#include "platform/Registry.h"
#include "rtl/Text.h"

using TestSupport::ScopedRegistryKey;

TEST(Registry, CreateWriteReadEnumerateDelete) {
    ScopedRegistryKey scope(HKEY_CURRENT_USER, L"Software\\QZTests\\Registry");
    // The path has a backslash at both ends, yet the parent opened below without them lists Child,
    // so Create has to drop both.
    RegKey key = RegKey::Create(HKEY_CURRENT_USER, L"\\Software\\QZTests\\Registry\\Child\\");
    key.WriteString(L"Text", L"Instalação");
    key.WriteDword(L"Number", 7);
    EXPECT_EQ(key.ReadString(L"Text"), L"Instalação");
    EXPECT_EQ(key.ReadString(L"Missing", L"dflt"), L"dflt");
    // Number is a REG_DWORD. ReadString must refuse it and not turn 7 into text; a value that is
    // missing gives the default instead, as the line above shows.
    EXPECT_THROW(key.ReadString(L"Number"), ERegistryException);
    // Text and Number only: asking for Missing must not have created it.
    EXPECT_EQ(key.ValueNames().size(), 2u);
    EXPECT_TRUE(key.DeleteValue(L"Text"));
    // Deleting a value that is already gone is reported by the result, not by an exception.
    EXPECT_FALSE(key.DeleteValue(L"Text"));

    auto parent = RegKey::TryOpen(HKEY_CURRENT_USER, L"Software\\QZTests\\Registry");
    ASSERT_TRUE(parent);
    // The name comes back relative to the parent, without the path.
    EXPECT_EQ(parent->SubKeyNames(), std::vector<std::wstring>{L"Child"});
    RegKey::DeleteTree(HKEY_CURRENT_USER, L"Software\\QZTests\\Registry");
    EXPECT_FALSE(RegKey::KeyExists(HKEY_CURRENT_USER, L"Software\\QZTests\\Registry"));
    // A missing key shows itself in three ways: KeyExists gives false, TryOpen an empty result,
    // and Open an exception.
    EXPECT_FALSE(RegKey::TryOpen(HKEY_CURRENT_USER, L"Software\\QZTests\\Registry"));
    EXPECT_THROW(RegKey::Open(HKEY_CURRENT_USER, L"Software\\QZTests\\Registry"), ERegistryException);
}

TEST(Registry, MachineKeysLiveInThe32BitView) {
    ScopedRegistryKey scope(HKEY_LOCAL_MACHINE, L"SOFTWARE\\QZTests");
    // No view is passed, so this relies on the default one.
    RegKey::Create(HKEY_LOCAL_MACHINE, L"SOFTWARE\\QZTests\\View").WriteString(L"v", L"1");
    // In a 64-bit prefix the 32-bit view of HKLM\SOFTWARE is its Wow6432Node subkey.
    HKEY raw = nullptr;
    // The bare API call with KEY_WOW64_64KEY keeps RegKey's own choice of view out of the check.
    ASSERT_EQ(RegOpenKeyExW(HKEY_LOCAL_MACHINE, L"SOFTWARE\\Wow6432Node\\QZTests\\View", 0, KEY_READ | KEY_WOW64_64KEY, &raw),
              ERROR_SUCCESS);
    RegCloseKey(raw);
}

TEST(Registry, AValueWrittenAsReadKeepsItsTypeAndEveryByte) {
    ScopedRegistryKey scope(HKEY_CURRENT_USER, L"Software\\QZTests\\RawValues");
    RegKey key = RegKey::Create(HKEY_CURRENT_USER, L"Software\\QZTests\\RawValues");
    // Goes through string_view with an explicit length because a plain C string would end at its
    // first NUL: "C\0:\0" would shrink from four bytes to one.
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
    // Everything is written before anything is read back, so a write that disturbed another value
    // would show. The entry with the empty name is the key's default value.
    for (const RegValue& value : values) key.WriteValue(value);
    for (const RegValue& value : values) {
        const auto read = key.TryReadValue(value.Name);
        ASSERT_TRUE(read) << Text::ToUtf8(value.Name);
        EXPECT_EQ(read->Type, value.Type) << Text::ToUtf8(value.Name);
        EXPECT_EQ(read->Data, value.Data) << Text::ToUtf8(value.Name);
    }
}

// The process's own view of HKLM\SOFTWARE is the 64-bit one in the 64-bit build, where the 32-bit view is
// another key (Wow6432Node); in the 32-bit build under WOW64 the process's own view is the 32-bit one.
TEST(Registry, AKeyCarriesItsViewToItsChildren) {
    constexpr bool is64BitProcess = sizeof(void*) == 8;
    ScopedRegistryKey scope32(HKEY_LOCAL_MACHINE, L"SOFTWARE\\QZTests");
    ScopedRegistryKey scopeOwn(HKEY_LOCAL_MACHINE, L"SOFTWARE\\QZTests", RegView::ProcessOwn);
    RegKey own = RegKey::Create(HKEY_LOCAL_MACHINE, L"SOFTWARE\\QZTests\\Views", RegView::ProcessOwn);
    EXPECT_EQ(own.View(), RegView::ProcessOwn);
    RegKey child = own.CreateChild(L"Child");
    EXPECT_EQ(child.View(), RegView::ProcessOwn);
    child.WriteString(L"Seen", L"own view");

    EXPECT_TRUE(RegKey::KeyExists(HKEY_LOCAL_MACHINE, L"SOFTWARE\\QZTests\\Views\\Child", RegView::ProcessOwn));
    EXPECT_EQ(RegKey::KeyExists(HKEY_LOCAL_MACHINE, L"SOFTWARE\\QZTests\\Views\\Child"), !is64BitProcess);
    auto reopened = own.TryOpenChild(L"Child");
    ASSERT_TRUE(reopened);
    EXPECT_EQ(reopened->ReadString(L"Seen"), L"own view");

    // A key of the 32-bit view (the default) finds its children there only.
    RegKey bits32 = RegKey::Create(HKEY_LOCAL_MACHINE, L"SOFTWARE\\QZTests\\Views");
    EXPECT_EQ(bits32.View(), RegView::Bits32);
    EXPECT_EQ(bits32.TryOpenChild(L"Child").has_value(), !is64BitProcess);
    EXPECT_EQ(bits32.CreateChild(L"Other").View(), RegView::Bits32);
    if (is64BitProcess)
        EXPECT_TRUE(RegKey::KeyExists(HKEY_LOCAL_MACHINE, L"SOFTWARE\\Wow6432Node\\QZTests\\Views\\Other", RegView::ProcessOwn));
    else
        EXPECT_TRUE(RegKey::KeyExists(HKEY_LOCAL_MACHINE, L"SOFTWARE\\QZTests\\Views\\Other", RegView::ProcessOwn));

    // Deleting in one view leaves the other alone (in the 32-bit build both are the same key).
    RegKey::DeleteTree(HKEY_LOCAL_MACHINE, L"SOFTWARE\\QZTests", RegView::ProcessOwn);
    EXPECT_FALSE(RegKey::KeyExists(HKEY_LOCAL_MACHINE, L"SOFTWARE\\QZTests\\Views", RegView::ProcessOwn));
    EXPECT_EQ(RegKey::KeyExists(HKEY_LOCAL_MACHINE, L"SOFTWARE\\QZTests\\Views\\Other"), is64BitProcess);
}

TEST(Registry, FailuresAreWin32ErrorsWithTheirCodeAndPlace) {
    ScopedRegistryKey scope(HKEY_CURRENT_USER, L"Software\\QZTests\\Registry");
    try {
        RegKey::Open(HKEY_CURRENT_USER, L"Software\\QZTests\\Registry\\Missing");
        FAIL() << "a missing key was opened";
    } catch (const Win32Error& e) {
        // Caught as the base type and then tested for the derived one, so handlers written for
        // either type will work.
        EXPECT_NE(dynamic_cast<const ERegistryException*>(&e), nullptr);
        EXPECT_EQ(e.Code(), static_cast<DWORD>(ERROR_FILE_NOT_FOUND));
        EXPECT_EQ(e.Call(), L"RegOpenKeyExW");
        EXPECT_NE(e.Message().find(L"HKEY_CURRENT_USER\\Software\\QZTests\\Registry\\Missing"), std::wstring::npos) << e.what();
        EXPECT_NE(std::strstr(e.File(), "Registry.cpp"), nullptr) << e.File();
        EXPECT_GT(e.Line(), 0);
    }
    RegKey key = RegKey::Create(HKEY_CURRENT_USER, L"Software\\QZTests\\Registry");
    key.WriteDword(L"Number", 7);
    try {
        (void)key.ReadString(L"Number");
        FAIL() << "a number was read as text";
    } catch (const ERegistryException& e) {
        // The value exists, so the code must tell a wrong type from a missing value.
        EXPECT_EQ(e.Code(), static_cast<DWORD>(ERROR_DATATYPE_MISMATCH));
        EXPECT_NE(e.Message().find(L"'Number'"), std::wstring::npos) << e.what();
    }
}
