#pragma once

namespace host {

// Ctrl-C (SIGINT), SIGTERM and SIGHUP (a closed terminal) end a run cleanly: the handler only notes the
// signal, and the run stops at the next displayed frame with every output
// file completed. A second signal of the same kind ends the process at once.
// SIGPIPE is ignored: a write into a closed pipe fails as any write does.
void install_stop_signals();
// The signal that asked the run to stop, or 0.
int stop_signal();
// Forgets a noted signal (for tests).
void clear_stop_signal();

}  // namespace host
