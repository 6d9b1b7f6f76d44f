/*
 * Tests the one-shot channel: one send succeeds, the receiver reports empty, value or
 * disconnected, dropping either end is seen by the other, and receiving works across threads with
 * and without a timeout.
 */
#include "threads/channel.hpp"

#include <chrono>
#include <memory>
#include <string>
#include <thread>

#include <gtest/gtest.h>

namespace platform_threads {
namespace {

TEST(Channel, OneValueThenDisconnected)
{
    auto [sender, receiver] = channel<std::string>();
    EXPECT_EQ(receiver.try_receive().state, ReceiveState::empty);

    EXPECT_TRUE(sender.send("answer"));
    EXPECT_FALSE(sender.send("again")); // the sending end is spent

    Received<std::string> received = receiver.try_receive();
    ASSERT_EQ(received.state, ReceiveState::value);
    EXPECT_EQ(received.value, "answer");
    EXPECT_EQ(receiver.try_receive().state, ReceiveState::disconnected);
}

TEST(Channel, SenderDroppedWithoutSendingIsADisconnection)
{
    auto [sender, receiver] = channel<int>();
    {
        Sender<int> moved = std::move(sender);
        EXPECT_FALSE(sender.send(1)); // moved from
        EXPECT_EQ(receiver.try_receive().state, ReceiveState::empty);
    }
    EXPECT_EQ(receiver.try_receive().state, ReceiveState::disconnected);
    EXPECT_EQ(receiver.receive(), std::nullopt);
}

TEST(Channel, SendingToAGoneReceiverDropsTheValue)
{
    auto owned = std::make_shared<int>(7);
    std::weak_ptr<int> watch = owned;
    auto [sender, receiver] = channel<std::shared_ptr<int>>();
    { Receiver<std::shared_ptr<int>> gone = std::move(receiver); }
    EXPECT_FALSE(sender.send(std::move(owned)));
    EXPECT_TRUE(watch.expired());
}

TEST(Channel, ReceivesAcrossThreads)
{
    using namespace std::chrono_literals;
    auto [sender, receiver] = channel<int>();
    std::thread worker([tx = std::move(sender)]() mutable {
        std::this_thread::sleep_for(20ms);
        tx.send(42);
    });
    // The worker sleeps 20 ms before sending, so a 1 ms wait sees nothing yet, while receive()
    // blocks until 42 arrives.
    EXPECT_EQ(receiver.receive_for(1ms).state, ReceiveState::empty);
    EXPECT_EQ(receiver.receive(), 42);
    worker.join();

    auto [silent, waiting] = channel<int>();
    // The sender dies with the lambda when the thread ends without sending, so the 10 s wait ends
    // early as disconnected.
    std::thread dropper([tx = std::move(silent)]() mutable { std::this_thread::sleep_for(20ms); });
    EXPECT_EQ(waiting.receive_for(10s).state, ReceiveState::disconnected);
    dropper.join();
}

} // namespace
} // namespace platform_threads
