// One error type for failed Win32 calls: the code, the call, the subject and the place of the throw.
#include <gtest/gtest.h>

#include <cstring>

#include "platform/HttpClient.h"
#include "platform/Win32Error.h"

TEST(Win32Error, KeepsCodeCallSubjectAndThePlaceOfTheThrow) {
    int line = 0;
    try {
        // The macro must stay on the very next line: a line put between them would make the
        // expected number wrong.
        line = __LINE__ + 1;
        THROW_WIN32(ERROR_ACCESS_DENIED, "CreateFileW", L"C:\\x.txt");
    } catch (const Win32Error& e) {
        EXPECT_EQ(e.Code(), static_cast<DWORD>(ERROR_ACCESS_DENIED));
        EXPECT_EQ(e.Call(), L"CreateFileW");
        // ERROR_ACCESS_DENIED is 5; the subject stands in parentheses after the call.
        EXPECT_NE(e.Message().find(L"[CreateFileW (C:\\x.txt), code 5]"), std::wstring::npos) << e.what();
        EXPECT_NE(std::strstr(e.File(), "Win32ErrorTest.cpp"), nullptr) << e.File();
        EXPECT_EQ(e.Line(), line);
    }
    // Sets the code the macro is to pick up, so no other call may come between the two.
    SetLastError(ERROR_FILE_NOT_FOUND);
    try {
        THROW_LAST_ERROR_IF(true, "DeleteFileW", L"");
    } catch (const Win32Error& e) {
        EXPECT_EQ(e.Code(), static_cast<DWORD>(ERROR_FILE_NOT_FOUND));
    }
}

TEST(Win32Error, WinHttpFailuresAreWin32Errors) {
    HttpClient client;
    try {
        // The text already fails when it is split as a URL, so no connection is needed to provoke
        // the error.
        client.Get(L"not a url");
        FAIL() << "no error";
    } catch (const Win32Error& e) {
        EXPECT_NE(dynamic_cast<const EWinHttpError*>(&e), nullptr);
        EXPECT_EQ(e.Call(), L"WinHttpCrackUrl");
        EXPECT_GE(e.Code(), static_cast<DWORD>(WINHTTP_ERROR_BASE));
        EXPECT_NE(std::strstr(e.File(), "HttpClient.cpp"), nullptr) << e.File();
    }
}
