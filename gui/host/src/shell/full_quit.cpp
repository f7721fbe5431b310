#include "shell/full_quit.h"

#include <system_error>
#include <thread>

#include "platform/thread_name.h"

namespace qz::shell {

void fullQuit(ProcessFlags& flags, const FullQuitSteps& steps) {
    bool expected = false;
    if (!flags.quitStarted.compare_exchange_strong(expected, true)) return;  // a second Quit does nothing
    auto body = [steps] {
        if (steps.stopCapture) steps.stopCapture();
        steps.cleanUpAndExit();
    };
    try {
        std::thread([body] {
            platform::setCurrentThreadName("zevovevor-full-quit");
            body();
        }).detach();
    } catch (const std::system_error&) {
        body();  // no thread could be created: quit from here
    }
}

}  // namespace qz::shell
