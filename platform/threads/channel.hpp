#pragma once

#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <optional>
#include <utility>

// A channel of capacity one between a worker and the thread that waits for
// its answer. The sending end sends at most once; the receiving end can tell
// "nothing yet" from "a value" and from "disconnected": the sending end is
// gone without having sent, for example because the worker ended early.
namespace platform_threads {

enum class ReceiveState { empty, value, disconnected };

template <typename T>
struct Received {
    ReceiveState state = ReceiveState::empty;
    std::optional<T> value; // set exactly when state is value
};

namespace detail {

template <typename T>
struct ChannelState {
    std::mutex mutex;
    std::condition_variable changed;
    std::optional<T> slot;
    bool sender_alive = true;
    bool receiver_alive = true;
};

} // namespace detail

template <typename T>
class Sender;
template <typename T>
class Receiver;

template <typename T>
std::pair<Sender<T>, Receiver<T>> channel();

template <typename T>
class Sender {
public:
    Sender(Sender&& other) noexcept = default;
    Sender& operator=(Sender&& other) noexcept
    {
        if (this != &other) {
            close();
            state_ = std::move(other.state_);
        }
        return *this;
    }
    Sender(const Sender&) = delete;
    Sender& operator=(const Sender&) = delete;
    ~Sender() { close(); }

    // Sends the one value and gives up the sending end. False, with the
    // value dropped, when the receiving end is gone or this end has already
    // sent (or was moved from).
    bool send(T value)
    {
        if (!state_) {
            return false;
        }
        bool delivered = false;
        {
            std::lock_guard lock(state_->mutex);
            if (state_->receiver_alive) {
                state_->slot.emplace(std::move(value));
                delivered = true;
            }
            state_->sender_alive = false;
        }
        state_->changed.notify_all();
        state_.reset();
        return delivered;
    }

private:
    friend std::pair<Sender<T>, Receiver<T>> channel<T>();
    explicit Sender(std::shared_ptr<detail::ChannelState<T>> state) : state_(std::move(state)) {}

    void close() noexcept
    {
        if (!state_) {
            return;
        }
        {
            std::lock_guard lock(state_->mutex);
            state_->sender_alive = false;
        }
        state_->changed.notify_all();
        state_.reset();
    }

    std::shared_ptr<detail::ChannelState<T>> state_;
};

template <typename T>
class Receiver {
public:
    Receiver(Receiver&& other) noexcept = default;
    Receiver& operator=(Receiver&& other) noexcept
    {
        if (this != &other) {
            close();
            state_ = std::move(other.state_);
        }
        return *this;
    }
    Receiver(const Receiver&) = delete;
    Receiver& operator=(const Receiver&) = delete;
    ~Receiver() { close(); }

    // Takes the value when there is one, without waiting.
    Received<T> try_receive()
    {
        if (!state_) {
            return {ReceiveState::disconnected, std::nullopt};
        }
        std::lock_guard lock(state_->mutex);
        return take_locked();
    }

    // Waits at most `timeout` for a value or the disconnection.
    template <typename Rep, typename Period>
    Received<T> receive_for(std::chrono::duration<Rep, Period> timeout)
    {
        if (!state_) {
            return {ReceiveState::disconnected, std::nullopt};
        }
        std::unique_lock lock(state_->mutex);
        state_->changed.wait_for(lock, timeout, [this] { return ready_locked(); });
        return take_locked();
    }

    // Waits for the value; absent when the sending end went away without one.
    std::optional<T> receive()
    {
        if (!state_) {
            return std::nullopt;
        }
        std::unique_lock lock(state_->mutex);
        state_->changed.wait(lock, [this] { return ready_locked(); });
        return take_locked().value;
    }

private:
    friend std::pair<Sender<T>, Receiver<T>> channel<T>();
    explicit Receiver(std::shared_ptr<detail::ChannelState<T>> state) : state_(std::move(state)) {}

    bool ready_locked() const { return state_->slot.has_value() || !state_->sender_alive; }

    Received<T> take_locked()
    {
        if (state_->slot) {
            Received<T> received{ReceiveState::value, std::move(state_->slot)};
            state_->slot.reset();
            return received;
        }
        if (!state_->sender_alive) {
            return {ReceiveState::disconnected, std::nullopt};
        }
        return {ReceiveState::empty, std::nullopt};
    }

    void close() noexcept
    {
        if (!state_) {
            return;
        }
        {
            std::lock_guard lock(state_->mutex);
            state_->receiver_alive = false;
        }
        state_.reset();
    }

    std::shared_ptr<detail::ChannelState<T>> state_;
};

template <typename T>
std::pair<Sender<T>, Receiver<T>> channel()
{
    auto state = std::make_shared<detail::ChannelState<T>>();
    return {Sender<T>(state), Receiver<T>(state)};
}

} // namespace platform_threads
