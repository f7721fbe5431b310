// The single-instance claim when its socket cannot be opened: the lock is
// still held, and the failure is said on standard error.
#include <gtest/gtest.h>

#include <string>

#include <QString>
#include <QTemporaryDir>

#include "shell/single_instance.h"
#include "support/scoped_env.h"

namespace {

TEST(SingleInstance, AFailedListenIsSaidOnStandardErrorAndTheLockHolds) {
#ifdef _WIN32
    GTEST_SKIP() << "the failure comes from the POSIX limit on a socket's path; on Windows the socket is a named pipe";
#endif
    QTemporaryDir runtime;
    ASSERT_TRUE(runtime.isValid());
    std::string saidOut;
    bool claimed = false;
    {
        const qz::test::ScopedEnv folder("XDG_RUNTIME_DIR", runtime.path().toStdString());
        // A local socket's path holds at most 107 bytes: this one is longer,
        // its lock file's name is not too long for the folder.
        const QString identifier = QStringLiteral("quorvane-test-") + QString(120, QLatin1Char('x'));
        testing::internal::CaptureStderr();
        qz::shell::SingleInstance instance(identifier);
        claimed = instance.claimOrHandOver();
        saidOut = testing::internal::GetCapturedStderr();
    }

    EXPECT_TRUE(claimed);
    EXPECT_NE(saidOut.find("cannot listen for a second launch on "), std::string::npos) << saidOut;
}

}  // namespace
