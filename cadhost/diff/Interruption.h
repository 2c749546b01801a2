// What a run has made that must not outlive it when it is interrupted: the siblings of reports not
// yet renamed into place, and the run's private folder. A signal that ends the program (SIGINT,
// SIGTERM, SIGHUP, SIGPIPE) removes them, files before folders, and then ends it as the signal would have.
#pragma once

#include <signal.h>

#include <string>

namespace interruption {

// Installs the handlers; until then registering only records.
void RemoveOnSignal();

// A file or an empty folder to remove when a signal ends the program; the number to forget it by.
// -1 when the record is full or the path too long: such a path is left to the run's own cleanup.
int Remember(const std::string& path, bool folder);
void Forget(int entry);

// Holds those signals back while it lives, for a step that must not be cut in two (a file made and
// not yet remembered, a settings file half rewritten); one that came meanwhile arrives at its end.
class HeldSignals {
public:
    HeldSignals();
    ~HeldSignals();
    HeldSignals(const HeldSignals&) = delete;
    HeldSignals& operator=(const HeldSignals&) = delete;

private:
    sigset_t m_before;
};

}  // namespace interruption
