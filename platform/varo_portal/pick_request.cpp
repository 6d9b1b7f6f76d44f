/*
 * Describes file-chooser requests and runs each one on its own detached thread, answering through
 * a channel. send copies the request into the thread and shares a cancel token between the thread
 * and the returned PickReceiver. Dropping or overwriting a receiver cancels its pick through that
 * token. offered_filters adds the catch-all filter when all_files was asked for.
 */
#include "varo_portal/pick_request.hpp"

#include <utility>

#include "threads/named_thread.hpp"
#include "varo_portal/portal_session.hpp"

namespace varo_ui::portal {

namespace detail {

// Cancels the GLib cancellable shared with the chooser thread.
void cancel_pick(PickCancel& cancel) noexcept { g_cancellable_cancel(cancel.cancellable); }

} // namespace detail

FileFilter& FileFilter::glob(std::string pattern) &
{
    globs_.push_back(std::move(pattern));
    return *this;
}

FileFilter FileFilter::glob(std::string pattern) &&
{
    globs_.push_back(std::move(pattern));
    return std::move(*this);
}

PickReceiver& PickReceiver::operator=(PickReceiver&& other) noexcept
{
    if (this != &other) {
        // The pick this receiver was waiting for is cancelled before the receiver takes over the
        // other's channel and token.
        withdraw();
        receiver_ = std::move(other.receiver_);
        cancel_ = std::move(other.cancel_);
    }
    return *this;
}

PickReceiver::~PickReceiver() { withdraw(); }

void PickReceiver::withdraw() noexcept
{
    if (cancel_) {
        detail::cancel_pick(*cancel_);
        // Reset, so later calls do nothing. A moved-from receiver has no token either, so its
        // destructor leaves the moved pick running.
        cancel_.reset();
    }
}

PickRequest::PickRequest(PickMode mode, std::string title, std::string accept_label, std::string suggested_name)
    : mode_(mode), title_(std::move(title)), accept_label_(std::move(accept_label)), suggested_name_(std::move(suggested_name))
{
}

PickRequest PickRequest::open(std::string title, std::string accept_label)
{
    return PickRequest(PickMode::open, std::move(title), std::move(accept_label), {});
}

PickRequest PickRequest::save(std::string title, std::string accept_label, std::string suggested_name)
{
    return PickRequest(PickMode::save, std::move(title), std::move(accept_label), std::move(suggested_name));
}

PickRequest& PickRequest::thread_name(std::string name) &
{
    thread_name_ = std::move(name);
    return *this;
}

PickRequest PickRequest::thread_name(std::string name) &&
{
    thread_name_ = std::move(name);
    return std::move(*this);
}

PickRequest& PickRequest::filter(FileFilter filter) &
{
    filters_.push_back(std::move(filter));
    return *this;
}

PickRequest PickRequest::filter(FileFilter filter) &&
{
    filters_.push_back(std::move(filter));
    return std::move(*this);
}

PickRequest& PickRequest::all_files() &
{
    all_files_ = true;
    return *this;
}

PickRequest PickRequest::all_files() &&
{
    all_files_ = true;
    return std::move(*this);
}

std::vector<FileFilter> PickRequest::offered_filters() const
{
    std::vector<FileFilter> offered = filters_;
    if (all_files_) {
        // The catch-all filter always comes last, after the filters given.
        offered.push_back(FileFilter("All files").glob("*"));
    }
    return offered;
}

PickReceiver PickRequest::send() const
{
    auto [sender, receiver] = platform_threads::channel<PickReply>();
    auto cancel = std::make_shared<detail::PickCancel>();
    // The sending end stays reachable here until the thread has started, so
    // a thread that cannot start still gets its failure answered.
    auto shared_sender = std::make_shared<platform_threads::Sender<PickReply>>(std::move(sender));
    // The environment is read here, on the caller's thread.
    std::optional<std::string> address = detail::session_bus_address();
    platform_threads::SpawnResult started = platform_threads::spawn_named(
        thread_name_, [request = *this, address = std::move(address), cancel, shared_sender]() {
            std::optional<PickReply> reply = detail::run_file_chooser(request, address, cancel->cancellable);
            // No reply is sent when run_file_chooser gives none; the receiver then gets nothing
            // from this thread.
            if (reply) {
                shared_sender->send(std::move(*reply));
            }
        });
    if (started) {
        // Detached: the receiver's channel, not a join, carries the outcome.
        started.thread().detach();
    } else {
        shared_sender->send(PickFailed{"the file chooser could not be started: " + started.error().message});
    }
    return PickReceiver(std::move(receiver), std::move(cancel));
}

} // namespace varo_ui::portal
