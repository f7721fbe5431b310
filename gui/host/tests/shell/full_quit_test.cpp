// The tray's Quit: its steps run once per process, in order, on a thread of
// their own, so the caller (the tray's menu, on the UI thread) returns while
// capture is still being stopped; a Quit that comes again, from any thread,
// does nothing.
#include <gtest/gtest.h>

#ifdef _WIN32
#include <windows.h>
#else
#include <pthread.h>
#endif

#include <future>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "shell/full_quit.h"
#include "shell/process_flags.h"

namespace {

using qz::shell::fullQuit;
using qz::shell::FullQuitSteps;
using qz::shell::ProcessFlags;

// The calling thread's name as the system keeps it: Linux keeps 15
// characters, Windows the whole description (an empty name where the
// system has no GetThreadDescription).
std::string currentThreadName() {
#ifdef _WIN32
    using GetDescription = HRESULT(WINAPI*)(HANDLE, PWSTR*);
    const auto get = reinterpret_cast<GetDescription>(
        reinterpret_cast<void*>(GetProcAddress(GetModuleHandleW(L"kernel32.dll"), "GetThreadDescription")));
    PWSTR text = nullptr;
    if (get == nullptr || FAILED(get(GetCurrentThread(), &text))) return {};
    std::string name;
    for (const wchar_t* c = text; *c != L'\0'; ++c) name.push_back(static_cast<char>(*c));  // the names are ASCII
    LocalFree(text);
    return name;
#else
    char name[32] = {};
    ::pthread_getname_np(::pthread_self(), name, sizeof name);
    return name;
#endif
}

#ifdef _WIN32
const std::string kQuitThreadName = "zevovevor-full-quit";
#else
const std::string kQuitThreadName = std::string("zevovevor-full-quit").substr(0, 15);
#endif

// What the steps saw: their order, their thread and its name.
struct StepLog {
    std::mutex mutex;
    std::vector<std::string> steps;
    std::vector<std::thread::id> threads;
    std::string threadName;

    void add(const std::string& step) {
        const std::string name = currentThreadName();
        std::lock_guard<std::mutex> lock(mutex);
        steps.push_back(step);
        threads.push_back(std::this_thread::get_id());
        threadName = name;
    }
};

TEST(FullQuit, RunsItsStepsOnceInOrderOnItsOwnThreadWhileTheCallerGoesOn) {
    ProcessFlags flags;
    StepLog log;
    std::promise<void> stopping, letStopEnd, exited;
    std::shared_future<void> stopEnds = letStopEnd.get_future().share();
    const std::thread::id caller = std::this_thread::get_id();
    FullQuitSteps steps;
    steps.stopCapture = [&log, &stopping, stopEnds, caller] {
        log.add("stop capture");
        stopping.set_value();
        if (std::this_thread::get_id() != caller) stopEnds.wait();  // on the caller it would never return
    };
    steps.cleanUpAndExit = [&log, &exited] {
        log.add("clean up and exit");
        exited.set_value();
    };

    fullQuit(flags, steps);
    // The caller is back while capture is still being stopped.
    stopping.get_future().wait();
    EXPECT_TRUE(flags.quitStarted);
    {
        std::lock_guard<std::mutex> lock(log.mutex);
        EXPECT_EQ(log.steps, std::vector<std::string>{"stop capture"});
    }

    // Quit again, from the UI thread and from other threads at once: nothing more starts.
    std::vector<std::thread> others;
    for (int i = 0; i < 4; ++i) others.emplace_back([&] { fullQuit(flags, steps); });
    fullQuit(flags, steps);
    for (auto& t : others) t.join();

    letStopEnd.set_value();
    exited.get_future().wait();
    std::lock_guard<std::mutex> lock(log.mutex);
    EXPECT_EQ(log.steps, (std::vector<std::string>{"stop capture", "clean up and exit"}));
    ASSERT_EQ(log.threads.size(), 2u);
    EXPECT_EQ(log.threads[0], log.threads[1]) << "both steps run on the one quit thread";
    EXPECT_NE(log.threads[0], std::this_thread::get_id()) << "the steps must not run on the caller's thread";
    EXPECT_EQ(log.threadName, kQuitThreadName);
}

TEST(FullQuit, AQuitWithNoCaptureToStopStillCleansUpAndExits) {
    ProcessFlags flags;
    std::promise<std::thread::id> exited;
    FullQuitSteps steps;
    steps.cleanUpAndExit = [&exited] { exited.set_value(std::this_thread::get_id()); };
    fullQuit(flags, steps);
    EXPECT_NE(exited.get_future().get(), std::this_thread::get_id());
}

}  // namespace
