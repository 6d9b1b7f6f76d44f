#pragma once

#include <gio/gio.h>

#include <optional>
#include <string>

#include "varo_portal/pick_request.hpp"

// One file-chooser request carried out over the session bus, on the calling
// thread. Used by PickRequest::send on the request's own thread.
namespace varo_ui::portal::detail {

// Shared by a receiver and its request's thread: dropping the receiver
// cancels it.
struct PickCancel {
    GCancellable* cancellable = g_cancellable_new();

    PickCancel() = default;
    PickCancel(const PickCancel&) = delete;
    PickCancel& operator=(const PickCancel&) = delete;
    ~PickCancel() { g_object_unref(cancellable); }
};

// The session bus's address from the environment: DBUS_SESSION_BUS_ADDRESS,
// else the user's bus socket under XDG_RUNTIME_DIR when there is one.
std::optional<std::string> session_bus_address();

// Asks the portal and waits for its answer, or for `cancel`; absent when
// cancelled (the dialog, if open, is then closed).
std::optional<PickReply> run_file_chooser(const PickRequest& request, const std::optional<std::string>& bus_address,
                                          GCancellable* cancel);

} // namespace varo_ui::portal::detail
