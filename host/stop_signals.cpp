#include "host/stop_signals.h"

#include <unistd.h>

#include <csignal>
#include <initializer_list>

namespace host {
namespace {

volatile std::sig_atomic_t g_signal = 0;
volatile std::sig_atomic_t g_count = 0;
volatile std::sig_atomic_t g_outputs_complete = 0;

// Stays installed for every signal: the second one must not kill the process
// while the WAV header and the last video frame are still to be written.
extern "C" void note_stop_signal(int signo) {
  if (g_signal == 0) g_signal = signo;
  if (g_count < 3) g_count = g_count + 1;
  if (g_count >= 3 && g_outputs_complete) _exit(128 + g_signal);
}

}  // namespace

void install_stop_signals() {
  // A signal ignored when the process started stays ignored: nohup leaves
  // SIGHUP so, a shell without job control SIGINT in a background job.
  for (int signo : {SIGINT, SIGTERM, SIGHUP}) {  // SIGHUP: the terminal closed, as SIGTERM
    struct sigaction now {};
    if (sigaction(signo, nullptr, &now) == 0 && now.sa_handler == SIG_IGN) continue;
    struct sigaction noted {};
    noted.sa_handler = note_stop_signal;
    sigemptyset(&noted.sa_mask);
    noted.sa_flags = SA_RESTART;
    sigaction(signo, &noted, nullptr);
  }
  // An output whose reader went away (a pipe into an encoder that quit)
  // fails its write with EPIPE, which ends the run with a message, instead
  // of killing the process. Started programs get the default back.
  std::signal(SIGPIPE, SIG_IGN);
}

int stop_signal() { return g_signal; }
int stop_signal_count() { return g_count; }
void set_outputs_complete(bool complete) { g_outputs_complete = complete ? 1 : 0; }
bool exit_forced() { return g_outputs_complete && g_count >= 3; }
void clear_stop_signal() {
  g_signal = 0;
  g_count = 0;
  g_outputs_complete = 0;
}

}  // namespace host
