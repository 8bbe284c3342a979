#include "host/stop_signals.h"

#include <csignal>

namespace host {
namespace {

volatile std::sig_atomic_t g_signal = 0;

extern "C" void note_stop_signal(int signo) {
  g_signal = signo;
  std::signal(signo, SIG_DFL);  // the next one is not caught
}

}  // namespace

void install_stop_signals() {
  std::signal(SIGINT, note_stop_signal);
  std::signal(SIGTERM, note_stop_signal);
  std::signal(SIGHUP, note_stop_signal);  // the terminal closed: as SIGTERM
  // An output whose reader went away (a pipe into an encoder that quit)
  // fails its write with EPIPE, which ends the run with a message, instead
  // of killing the process. Started programs get the default back.
  std::signal(SIGPIPE, SIG_IGN);
}

int stop_signal() { return g_signal; }
void clear_stop_signal() { g_signal = 0; }

}  // namespace host
