// Slow work that cannot ask for interruption itself (decoding or encoding a whole image in
// one call) runs on a helper thread while the caller keeps asking, so that Ctrl-C ends the
// wait within a moment.
#pragma once

#include <functional>

#include "SafeOutput.h"

namespace pihost {

// Runs `work` and answers Done when it has finished, Interrupted as soon as `interrupted`
// answers true first. The work then runs on, detached, until it ends or the process does:
// it must own everything it touches (captured by value or by shared pointer). Without an
// interruption check the work runs on the caller's thread. An exception of the work is
// thrown again on the caller's thread.
IoStatus RunInterruptibly(std::function<void()> work, const InterruptCheck& interrupted);

} // namespace pihost
