// Work run while a thread pumps its messages: with a pump installed it runs on a thread of its own while the pump
// keeps running, its exception comes back to the caller, and without a pump it runs on the calling thread.
#include <gtest/gtest.h>

#include <stdexcept>

#include "platform/MessageWait.h"
#include "platform/UniqueHandle.h"

namespace {

TEST(MessageWait, WorkRunsOffThePumpingThreadWhileThePumpRunsAndItsErrorComesBack) {
    unique_handle pumped(CreateEventW(nullptr, TRUE, FALSE, nullptr));
    ASSERT_TRUE(pumped);
    const DWORD caller = GetCurrentThreadId();
    MessageWait::TPumpScope scope([&] {
        MSG msg;
        while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
        }
        SetEvent(pumped.get());
    });

    // The work can only end once the pump has run, which needs the caller to be pumping while it works.
    MSG queue;
    PeekMessageW(&queue, nullptr, 0, 0, PM_NOREMOVE);  // gives the thread its message queue
    ASSERT_TRUE(PostThreadMessageW(caller, WM_APP, 0, 0));
    DWORD workThread = 0;
    bool sawThePump = false;
    MessageWait::RunWhilePumping([&] {
        workThread = GetCurrentThreadId();
        sawThePump = WaitForSingleObject(pumped.get(), 10000) == WAIT_OBJECT_0;
    });
    EXPECT_NE(caller, workThread);
    EXPECT_TRUE(sawThePump);

    try {
        MessageWait::RunWhilePumping([] { throw std::runtime_error("disk full"); });
        ADD_FAILURE() << "no exception";
    } catch (const std::runtime_error& e) {
        EXPECT_STREQ("disk full", e.what());
    }
}

TEST(MessageWait, WithoutAPumpTheWorkRunsOnTheCallingThread) {
    DWORD workThread = 0;
    MessageWait::RunWhilePumping([&] { workThread = GetCurrentThreadId(); });
    EXPECT_EQ(GetCurrentThreadId(), workThread);
    EXPECT_THROW(MessageWait::RunWhilePumping([] { throw std::runtime_error("x"); }), std::runtime_error);
}

}  // namespace
