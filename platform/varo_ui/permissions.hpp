#pragma once

#include <cstdint>

namespace varo_ui::permissions {

// What the application may reach outside its window.
enum class Permission : std::uint8_t { clipboard_read, clipboard_write, file_chooser, automation };

struct PermissionContext {
    bool clipboard_read = false;
    bool clipboard_write = false;
    bool file_chooser = false;
    bool automation = false;

    // Everything allowed (the desktop application and its screenshots).
    static PermissionContext permissive() { return {true, true, true, true}; }
    // Nothing allowed.
    static PermissionContext restricted() { return {}; }

    bool allows(Permission permission) const
    {
        switch (permission) {
        case Permission::clipboard_read:
            return clipboard_read;
        case Permission::clipboard_write:
            return clipboard_write;
        case Permission::file_chooser:
            return file_chooser;
        case Permission::automation:
            return automation;
        }
        return false;
    }

    bool operator==(const PermissionContext&) const = default;
};

} // namespace varo_ui::permissions
