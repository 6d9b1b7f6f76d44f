// The program as `zellix` runs it, driven by a test: after the workbook
// opens, every frame writes n into cell An of the first sheet (n = 1, 2,
// ...), and when a save completes, the last n it holds is appended to the
// file named by ZELLIX_EDIT_LOG.

#include "actions/action_builders.hpp"
#include "app/entry.hpp"
#include "app/zellix_app.hpp"
#include "varo_ui_launch/run_or_exit.hpp"

#include <fcntl.h>
#include <unistd.h>

#include <cstdlib>
#include <map>
#include <memory>
#include <string>

namespace {

class EditingApp final : public zellix::ZellixApp {
public:
    void poll(automerge::Document& document) override
    {
        ZellixApp::poll(document);
        if (!persistence.workbook_open) {
            return;
        }
        if (persistence.saved_heads != logged_heads_) {
            logged_heads_ = persistence.saved_heads;
            if (const auto edit = edits_.find(persistence.saved_heads); edit != edits_.end()) {
                log(edit->second);
            }
        }
        ++next_;
        (void)zellix::dispatch_action(
            dispatch_state, document,
            zellix::make_set_cell_action(0, zellix::sheet_id_at(view, 0), 0, static_cast<std::uint32_t>(next_ - 1),
                                         std::to_string(next_), std::nullopt));
        zellix::refresh_after_change(*this, document);
        edits_[document.heads()] = next_;
    }

    // A frame as often as the window gives one.
    bool needs_animation_frame() const override { return true; }

private:
    static void log(std::uint64_t edit)
    {
        const char* path = std::getenv("ZELLIX_EDIT_LOG");
        if (path == nullptr) {
            return;
        }
        const int fd = ::open(path, O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
        if (fd < 0) {
            return;
        }
        const std::string line = std::to_string(edit) + "\n";
        (void)!::write(fd, line.data(), line.size());
        ::close(fd);
    }

    std::uint64_t next_ = 0;
    std::map<zellix::Heads, std::uint64_t> edits_;
    zellix::Heads logged_heads_;
};

} // namespace

int main()
{
    varo_ui::launch::LaunchConfig config = zellix::launch_config();
    config.new_app = [] { return std::make_unique<EditingApp>(); };
    varo_ui::launch::run_or_exit(std::move(config));
}
