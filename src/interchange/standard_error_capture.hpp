#pragma once

#include <mutex>
#include <string>

namespace zellix {

// While it lives, whatever is written to standard error (file descriptor 2)
// goes into an anonymous in-memory file instead; take() restores the real
// standard error and gives what was written. For library calls that print
// their own messages there: the program itself never writes to standard
// error, and such a message becomes the text of a failure instead. Captures
// do not nest; one runs at a time in the process.
class StandardErrorCapture {
public:
    StandardErrorCapture();
    ~StandardErrorCapture();
    StandardErrorCapture(const StandardErrorCapture&) = delete;
    StandardErrorCapture& operator=(const StandardErrorCapture&) = delete;

    // Restores standard error and gives the captured text (empty when the
    // capture could not be set up or nothing was written).
    std::string take();

private:
    std::unique_lock<std::mutex> lock_;
    int saved_ = -1;
    int capture_ = -1;
};

} // namespace zellix
