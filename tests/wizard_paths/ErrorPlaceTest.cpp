// The line an error that ends a version's run leaves in its log: the message, then where it was raised.
#include <gtest/gtest.h>

#include "install/ErrorPlace.h"
#include "platform/Win32Error.h"
#include "rtl/Exception.h"

namespace {

// Runs the callable and hands back what it threw. The exception_ptr keeps the exception alive
// after the handler ends, so the caller can pass it on outside any catch; it is null when nothing
// was thrown.
template <class F>
std::exception_ptr Caught(F raise) {
    try {
        raise();
    } catch (...) {
        return std::current_exception();
    }
    return nullptr;
}

}  // namespace

TEST(StoppingErrorLine, SaysWhereTheErrorWasRaisedAndForAWin32FailureTheCallAndCode) {
    int line = 0;
    const auto raised = Caught([&] {
        // Counts on the raising statement standing on the very next line, so keep the two
        // together.
        line = __LINE__ + 1;
        RAISE(EConvertError, L"'x' is not a valid integer value");
    });
    const std::wstring first = StoppingErrorLine(raised);
    const std::wstring start = L"ERRO: 'x' is not a valid integer value [origem: ";
    const std::wstring end = L"ErrorPlaceTest.cpp:" + std::to_wstring(line) + L"]";
    EXPECT_EQ(0u, first.find(start)) << testing::PrintToString(first);
    // Has to stop the test: with a shorter text the subtraction below would wrap round and substr
    // would throw.
    ASSERT_GE(first.size(), end.size());
    EXPECT_EQ(end, first.substr(first.size() - end.size())) << testing::PrintToString(first);

    const auto win32 = Caught([&] {
        line = __LINE__ + 1;
        THROW_WIN32(ERROR_ACCESS_DENIED, "RegSetValueExW", L"HKCU\\Software\\X");
    });
    const std::wstring text = StoppingErrorLine(win32);
    EXPECT_EQ(0u, text.find(L"ERRO: ")) << testing::PrintToString(text);
    // ERROR_ACCESS_DENIED is 5, so the line must end its place with ":<line>; RegSetValueExW,
    // código 5]".
    EXPECT_NE(std::wstring::npos, text.find(L":" + std::to_wstring(line) + L"; RegSetValueExW, código 5]"))
        << testing::PrintToString(text);

    // Raised without RAISE: the message alone.
    EXPECT_EQ(L"ERRO: plain", StoppingErrorLine(Caught([] { throw Exception(L"plain"); })));
}
