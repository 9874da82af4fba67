#include "app/StopSignal.h"

#include <csignal>

namespace app {
namespace {

volatile std::sig_atomic_t requested = 0;

void onStopSignal(int signal) {
    requested = signal;
    // The next one of this kind is not waited for: a run that does not stop can still be ended.
    std::signal(signal, SIG_DFL);
}

}  // namespace

void catchStopSignals() {
    std::signal(SIGINT, onStopSignal);
    std::signal(SIGTERM, onStopSignal);
}

int stopSignal() { return requested; }

const char* stopSignalName(int signal) {
    return signal == SIGINT ? "SIGINT" : signal == SIGTERM ? "SIGTERM" : "a signal";
}

}  // namespace app
