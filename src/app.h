#pragma once

namespace quorvel {

// The whole start-up, then the event loop; answers the process's exit code
// when the loop ends, or a failure code after writing the failed step and
// its cause to the standard error stream.
int run();

} // namespace quorvel
