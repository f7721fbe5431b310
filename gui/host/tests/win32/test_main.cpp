// The Windows test program's entry. It also serves as the stand-in for the
// installed program in the installer tests: started by the installer after an
// update, it only records how it was started (see installed_copy.h).

#include <gtest/gtest.h>

#include "installed_copy.h"

int main(int argc, char** argv) {
    if (const auto handled = qz::wintest::actAsInstalledProgram(argc, argv)) return *handled;
    ::testing::InitGoogleTest(&argc, argv);
    qz::wintest::leaveOutInstalledCopyTestsUnlessInstalled();
    return RUN_ALL_TESTS();
}
