/*
 * Tests how spawn_named shortens thread names to the 15 bytes the OS keeps, that the job sees both
 * its full and OS names, and that a job which throws only closes its channel.
 */
#include "threads/named_thread.hpp"

#include <pthread.h>

#include <stdexcept>
#include <string>

#include "threads/channel.hpp"

#include <gtest/gtest.h>

namespace platform_threads {
namespace {

TEST(NamedThread, OsNamesFitIn15BytesAndKeepTheDistinguishingEnd)
{
    struct Case {
        const char* full;
        const char* os;
    };
    // Long names keep the first 6 bytes, a tilde and the last 8 bytes, 15 in all. In the
    // multi-byte case the last 8 bytes would begin inside a 3-byte euro sign, so only two of them
    // (6 bytes) are kept, giving 13 bytes.
    const Case cases[] = {
        {"short", "short"},
        {"exactly-15-byte", "exactly-15-byte"},
        {"zellix-persistence-load", "zellix~nce-load"},
        {"zellix-persistence-save", "zellix~nce-save"},
        {"zellix-interchange", "zellix~erchange"},
        {"zellix-portal-import", "zellix~l-import"},
        // Multi-byte characters are never cut in half.
        {"ab\xC3\xA9\xC3\xA9\xC3\xA9-middle-\xE2\x82\xAC\xE2\x82\xAC\xE2\x82\xAC",
         "ab\xC3\xA9\xC3\xA9~\xE2\x82\xAC\xE2\x82\xAC"},
    };
    for (const Case& c : cases) {
        const std::string os = os_thread_name(c.full);
        EXPECT_EQ(os, c.os);
        EXPECT_LE(os.size(), 15u);
    }
}

TEST(NamedThread, RunsTheJobUnderItsFullAndShortNames)
{
    struct Names {
        std::string full;
        std::string os;
    };
    auto [sender, receiver] = channel<Names>();
    SpawnResult spawned = spawn_named("zellix-persistence-save", [tx = std::move(sender)]() mutable {
        // 16 bytes hold a 15-byte OS name and its terminating NUL.
        char os[16] = {};
        ::pthread_getname_np(::pthread_self(), os, sizeof os);
        tx.send(Names{current_thread_name(), os});
    });
    ASSERT_TRUE(spawned.ok()) << spawned.error().message;
    EXPECT_EQ(spawned.thread().name(), "zellix-persistence-save");
    spawned.thread().join();

    const auto names = receiver.receive();
    ASSERT_TRUE(names.has_value());
    EXPECT_EQ(names->full, "zellix-persistence-save");
    EXPECT_EQ(names->os, "zellix~nce-save");
    EXPECT_EQ(current_thread_name(), ""); // this thread was not started by spawn_named
}

TEST(NamedThread, AJobThatThrowsEndsAsADisconnection)
{
    auto [sender, receiver] = channel<int>();
    SpawnResult spawned = spawn_named("zellix-interchange", [tx = std::move(sender)]() mutable {
        // The job never sends; the receiver learns of the failure only when the sender captured in
        // the lambda is destroyed after the throw.
        throw std::runtime_error("worker failed");
    });
    ASSERT_TRUE(spawned.ok());
    // The handle is dropped: the thread runs on detached.
    { SpawnResult dropped = std::move(spawned); }
    EXPECT_EQ(receiver.receive(), std::nullopt);
}

} // namespace
} // namespace platform_threads
