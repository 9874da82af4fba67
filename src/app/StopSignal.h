// A request from outside to stop (SIGINT, SIGTERM): a run that listens ends after the frame under way, as if
// it had played enough, so the save is flushed and the report written before the process exits.
#pragma once

namespace app {

/// Catches SIGINT and SIGTERM from now on, even where the parent set them to be ignored (a shell starts
/// background jobs so). The first of them is remembered; a second one of the same kind ends the process
/// at once, as it would have without this. Call before the window opens, so SDL keeps to our handlers.
void catchStopSignals();

/// The signal that asked the run to stop, or 0.
int stopSignal();

/// "SIGINT" or "SIGTERM" for those signals, else "a signal".
const char* stopSignalName(int signal);

/// The exit status of a run stopped by `signal`: 128 + its number, as a shell reports a process the
/// signal ended.
inline int stoppedExitCode(int signal) { return 128 + signal; }

}  // namespace app
