// The single-instance claim when its socket cannot be opened: the lock is
// still held, and the failure is said on standard error.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include <QString>
#include <QTemporaryDir>

#include "shell/single_instance.h"

namespace {

TEST(SingleInstance, AFailedListenIsSaidOnStandardErrorAndTheLockHolds) {
    QTemporaryDir runtime;
    ASSERT_TRUE(runtime.isValid());
    const char* previous = std::getenv("XDG_RUNTIME_DIR");
    const std::string saved = previous ? previous : "";
    ::setenv("XDG_RUNTIME_DIR", runtime.path().toUtf8().constData(), 1);
    // A local socket's path holds at most 107 bytes: this one is longer, its
    // lock file's name is not too long for the folder.
    const QString identifier = QStringLiteral("quorvane-test-") + QString(120, QLatin1Char('x'));
    testing::internal::CaptureStderr();
    qz::shell::SingleInstance instance(identifier);
    const bool claimed = instance.claimOrHandOver();
    const std::string said = testing::internal::GetCapturedStderr();
    if (previous) ::setenv("XDG_RUNTIME_DIR", saved.c_str(), 1);
    else ::unsetenv("XDG_RUNTIME_DIR");

    EXPECT_TRUE(claimed);
    EXPECT_NE(said.find("cannot listen for a second launch on "), std::string::npos) << said;
}

}  // namespace
