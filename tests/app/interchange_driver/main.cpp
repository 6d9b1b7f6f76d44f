// The program as `zellix` runs it, with the File menu's import and export
// commands on the keys F5 to F10 until the menus are drawn (F5 CSV, F6 XLSX
// and F7 ODS import; F8 CSV, F9 XLSX and F10 ODS export), and a log of its
// status texts and active sheet for the test that drives it: each change is
// appended as "status TEXT" or "active NAME" to the file named by
// ZELLIX_DRIVER_LOG.

#include "app/entry.hpp"
#include "app/file_commands.hpp"
#include "app/zellix_app.hpp"
#include "varo_ui_launch/run_or_exit.hpp"

#include <fcntl.h>
#include <unistd.h>

#include <cstdlib>
#include <memory>
#include <string>

namespace {

using varo_ui::events::NamedKey;

std::optional<zellix::MenuCommand> file_command(NamedKey key)
{
    namespace mc = zellix::menu_command;
    switch (key) {
    case NamedKey::f5:
        return mc::ImportCsv{};
    case NamedKey::f6:
        return mc::ImportXlsx{};
    case NamedKey::f7:
        return mc::ImportOds{};
    case NamedKey::f8:
        return mc::ExportCsv{};
    case NamedKey::f9:
        return mc::ExportXlsx{};
    case NamedKey::f10:
        return mc::ExportOds{};
    default:
        return std::nullopt;
    }
}

void log(const std::string& line)
{
    const char* path = std::getenv("ZELLIX_DRIVER_LOG");
    if (path == nullptr) {
        return;
    }
    const int fd = ::open(path, O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
    if (fd < 0) {
        return;
    }
    const std::string text = line + "\n";
    (void)!::write(fd, text.data(), text.size());
    ::close(fd);
}

class DrivenApp final : public zellix::ZellixApp {
public:
    bool handle_event(automerge::Document& document, const varo_ui::events::Event& event,
                      const varo_ui::events::Modifiers& modifiers, double window_scale) override
    {
        if (const auto* key = std::get_if<varo_ui::events::KeyEvent>(&event);
            key != nullptr && key->state == varo_ui::events::KeyState::pressed && key->key.named_key() != nullptr) {
            if (const auto command = file_command(*key->key.named_key())) {
                zellix::run_file_menu_command(operations, persistence.status_message, view, *command);
                report();
                return true;
            }
        }
        const bool handled = ZellixApp::handle_event(document, event, modifiers, window_scale);
        report();
        return handled;
    }

    void poll(automerge::Document& document) override
    {
        ZellixApp::poll(document);
        report();
    }

private:
    void report()
    {
        if (persistence.status_message != logged_status_) {
            logged_status_ = persistence.status_message;
            log("status " + persistence.status_message);
        }
        const std::string active = view.active_sheet < view.sheet_names.size() ? view.sheet_names[view.active_sheet] : std::string();
        if (persistence.workbook_open && active != logged_active_) {
            logged_active_ = active;
            log("active " + active);
        }
    }

    std::string logged_status_;
    std::string logged_active_;
};

} // namespace

int main()
{
    varo_ui::launch::LaunchConfig config = zellix::launch_config();
    config.new_app = [] { return std::make_unique<DrivenApp>(); };
    varo_ui::launch::run_or_exit(std::move(config));
}
