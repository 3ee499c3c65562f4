// Work started in the background: it runs while the caller goes on, its error comes back at the first wait only,
// and a work nobody waited for is still waited for before it goes.
#include <gtest/gtest.h>

#include <atomic>
#include <stdexcept>

#include "platform/BackgroundWork.h"
#include "platform/UniqueHandle.h"

TEST(BackgroundWork, RunsOnAnotherThreadWhileTheCallerGoesOnAndItsErrorComesBackOnce) {
    unique_handle callerWentOn(CreateEventW(nullptr, TRUE, FALSE, nullptr));
    ASSERT_TRUE(callerWentOn);
    DWORD workThread = 0;
    bool sawTheCaller = false;
    {
        // The work can only see the event once the constructor has returned: run in place, it would time out.
        TBackgroundWork work([&] {
            workThread = GetCurrentThreadId();
            sawTheCaller = WaitForSingleObject(callerWentOn.get(), 10000) == WAIT_OBJECT_0;
        });
        SetEvent(callerWentOn.get());
        work.Wait();
    }
    EXPECT_NE(GetCurrentThreadId(), workThread);
    EXPECT_TRUE(sawTheCaller);

    TBackgroundWork failing([] { throw std::runtime_error("registry unreadable"); });
    try {
        failing.Wait();
        ADD_FAILURE() << "no exception";
    } catch (const std::runtime_error& e) {
        EXPECT_STREQ("registry unreadable", e.what());
    }
    EXPECT_NO_THROW(failing.Wait());
}

TEST(BackgroundWork, WorkNotWaitedForEndsBeforeItsOwnerGoes) {
    std::atomic<bool> ended{false};
    {
        TBackgroundWork work([&] {
            Sleep(100);
            ended = true;
            throw std::runtime_error("dropped");  // nobody waits: the error goes with the work
        });
    }
    EXPECT_TRUE(ended);
}
