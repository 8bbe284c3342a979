#pragma once

namespace host {

// Ctrl-C (SIGINT), SIGTERM and SIGHUP (a closed terminal) end a run cleanly:
// the handler only notes the signal, and the run stops at the next displayed
// frame with every output file completed. Signals that follow while the run
// completes its files are noted too and end nothing early but a pipe whose
// reader has not taken everything (see PipeSink); from the third on, once
// the files are complete, the process ends at once.
// A signal that is ignored when this is called (under nohup, in a
// background job) stays ignored. SIGPIPE is ignored: a write into a closed
// pipe fails as any write does.
void install_stop_signals();
// The first signal that asked the run to stop, or 0.
int stop_signal();
// How many stop signals came (counted up to three).
int stop_signal_count();
// Whether the run's output files are complete (false while a run has them
// open): once they are, a third stop signal ends the process at once.
void set_outputs_complete(bool complete);
// True once the output files are complete and a third signal has come.
bool exit_forced();
// Forgets the noted signals and the completed outputs (for tests).
void clear_stop_signal();

}  // namespace host
