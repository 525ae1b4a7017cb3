// The end of a child process, waited for no longer than a deadline.
#pragma once

#include <sys/types.h>

#include "platform/os/wait.h"

namespace imglook {

// Waits for the child pid to end until the deadline, without waking up
// meanwhile; one still there then (running, stopped, or past its output) is
// killed. Either way it is reaped before this returns. True with its wait
// status when it ended by itself in time.
bool ChildEndedBy(pid_t pid, WaitClock::time_point deadline, int& status);

}  // namespace imglook
