// SIGTERM, SIGINT and SIGHUP ask the program to stop: the loop (headless or the window) ends after the
// frame, the progress is saved and the report written, and the program exits 0, as on closing the window.
#pragma once

namespace app {

// Installs the handlers; call before the window backend starts (it keeps handlers already set). A second
// signal of the same kind while stopping ends the program at once, as it would without a handler.
void InstallStopSignals();
// Whether a stop signal has arrived.
bool StopRequested();

}  // namespace app
