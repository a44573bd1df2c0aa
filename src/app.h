#pragma once

namespace quorvel {

struct RunOptions {
    // WebDriver may drive the main window (the end-to-end tests' program).
    bool automation_allowed = false;
};

// The whole start-up, then the event loop; answers the process's exit code
// when the loop ends, or a failure code after writing the failed step and
// its cause to the standard error stream.
int run(RunOptions const& options = {});

} // namespace quorvel
