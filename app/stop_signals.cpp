// The stop signals: a flag set by the handler, read by the loops once a frame.
#include "app/stop_signals.h"

#include <csignal>
#include <initializer_list>

namespace app {

namespace {

volatile std::sig_atomic_t gStop = 0;

extern "C" void OnStopSignal(int sig) {
  if (gStop) {
    std::signal(sig, SIG_DFL);  // asked twice: the player wants it gone now
    std::raise(sig);
    return;
  }
  gStop = 1;
}

}  // namespace

void InstallStopSignals() {
#if !defined(__EMSCRIPTEN__)
  struct sigaction action {};
  action.sa_handler = OnStopSignal;
  sigemptyset(&action.sa_mask);
  action.sa_flags = SA_RESTART;
  for (const int sig : {SIGTERM, SIGINT, SIGHUP}) sigaction(sig, &action, nullptr);
#endif
}

bool StopRequested() {
  return gStop != 0;
}

}  // namespace app
