#pragma once

#include <chrono>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "threads/channel.hpp"

// The desktop's file chooser, asked through the file-chooser portal on the
// session bus. A request is built, then sent: it runs on a thread of its
// own and answers once, through the receiver that send returns, with the
// chosen path, a cancellation or a failure text. Nothing here blocks the
// caller, and a caller that stops waiting simply drops the receiver: the
// open dialog is closed and the thread ends.
namespace varo_ui::portal {

// A named set of file-name patterns the chooser offers, such as
// "Spreadsheets" with "*.csv" and "*.xlsx".
class FileFilter {
public:
    explicit FileFilter(std::string label) : label_(std::move(label)) {}

    // Adds a pattern ("*.csv"); in place on a named filter, by value on a
    // temporary, so `FileFilter("CSV").glob("*.csv")` works.
    FileFilter& glob(std::string pattern) &;
    FileFilter glob(std::string pattern) &&;

    const std::string& label() const noexcept { return label_; }
    const std::vector<std::string>& globs() const noexcept { return globs_; }

    bool operator==(const FileFilter&) const = default;

private:
    std::string label_;
    std::vector<std::string> globs_;
};

struct PickedPath {
    std::filesystem::path path;
    bool operator==(const PickedPath&) const = default;
};
struct PickCancelled {
    bool operator==(const PickCancelled&) const = default;
};
struct PickFailed {
    std::string message;
    bool operator==(const PickFailed&) const = default;
};
using PickReply = std::variant<PickedPath, PickCancelled, PickFailed>;

namespace detail {
struct PickCancel;
void cancel_pick(PickCancel& cancel) noexcept;
} // namespace detail

// The answer to one sent request. Dropping it before the answer came
// withdraws the request.
class PickReceiver {
public:
    PickReceiver(PickReceiver&&) noexcept = default;
    PickReceiver& operator=(PickReceiver&& other) noexcept;
    PickReceiver(const PickReceiver&) = delete;
    PickReceiver& operator=(const PickReceiver&) = delete;
    ~PickReceiver();

    // The reply when there is one, without waiting; `disconnected` when the
    // chooser's thread ended without one (it could not be started).
    platform_threads::Received<PickReply> try_receive() { return receiver_.try_receive(); }

    template <typename Rep, typename Period>
    platform_threads::Received<PickReply> receive_for(std::chrono::duration<Rep, Period> timeout)
    {
        return receiver_.receive_for(timeout);
    }

private:
    friend class PickRequest;
    PickReceiver(platform_threads::Receiver<PickReply> receiver, std::shared_ptr<detail::PickCancel> cancel)
        : receiver_(std::move(receiver)), cancel_(std::move(cancel))
    {
    }
    void withdraw() noexcept;

    platform_threads::Receiver<PickReply> receiver_;
    std::shared_ptr<detail::PickCancel> cancel_;
};

enum class PickMode { open, save };

class PickRequest {
public:
    // A chooser for an existing file, with its window title and the label
    // of its accept button.
    static PickRequest open(std::string title, std::string accept_label);
    // A chooser for a file to write, proposing `suggested_name`.
    static PickRequest save(std::string title, std::string accept_label, std::string suggested_name);

    // The name of the thread the request runs on ("varo-portal" unless set).
    PickRequest& thread_name(std::string name) &;
    PickRequest thread_name(std::string name) &&;
    // Offers the filter; the first one added is selected at first.
    PickRequest& filter(FileFilter filter) &;
    PickRequest filter(FileFilter filter) &&;
    // Also offers "All files".
    PickRequest& all_files() &;
    PickRequest all_files() &&;

    // Starts the chooser and returns at once.
    PickReceiver send() const;

    PickMode mode() const noexcept { return mode_; }
    const std::string& title() const noexcept { return title_; }
    const std::string& accept_label() const noexcept { return accept_label_; }
    const std::string& suggested_name() const noexcept { return suggested_name_; }
    const std::string& thread() const noexcept { return thread_name_; }
    // The filters as offered: those added, then "All files" when asked for.
    std::vector<FileFilter> offered_filters() const;

private:
    PickRequest(PickMode mode, std::string title, std::string accept_label, std::string suggested_name);

    PickMode mode_;
    std::string title_;
    std::string accept_label_;
    std::string suggested_name_;
    std::string thread_name_ = "varo-portal";
    std::vector<FileFilter> filters_;
    bool all_files_ = false;
};

} // namespace varo_ui::portal
