// The shell's tests run inside a real application object, on Qt's offscreen
// platform unless the test command names another (see
// support/shell_test_program.h): widgets, the event loop and queued calls
// behave as in the program. Started with --qz-second-launch, the program is
// a second launch of the shell instead (see support/second_launch.h).
#include <gtest/gtest.h>

#include <QApplication>

#include "support/second_launch.h"
#include "support/shell_test_program.h"

int main(int argc, char** argv) {
    if (const auto code = qz::shelltest::actAsSecondLaunch(argc, argv)) return *code;
    qz::shelltest::ShellTestProgram program(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    QApplication app(argc, argv);
    return RUN_ALL_TESTS();
}
