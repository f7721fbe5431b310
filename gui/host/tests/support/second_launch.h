#pragma once
// The shell's test program started again as a second launch of the program:
// `--qz-second-launch IDENTIFIER` runs the single-instance claim for
// IDENTIFIER, as the program's start-up does, and exits 0 when it handed
// over to a running instance (3 when it found none and would have run
// itself). The single-instance tests start it as a process of its own.

#include <cstring>
#include <optional>

#include <QCoreApplication>
#include <QString>

#include "shell/single_instance.h"

namespace qz::shelltest {

inline constexpr const char* kSecondLaunchFlag = "--qz-second-launch";
inline constexpr int kSecondLaunchFoundNoInstance = 3;

// The exit code when this process was started as a second launch; nullopt
// otherwise (the tests run).
inline std::optional<int> actAsSecondLaunch(int argc, char** argv) {
    if (argc != 3 || std::strcmp(argv[1], kSecondLaunchFlag) != 0) return std::nullopt;
    QCoreApplication app(argc, argv);
    qz::shell::SingleInstance instance(QString::fromUtf8(argv[2]));
    return instance.claimOrHandOver() ? kSecondLaunchFoundNoInstance : 0;
}

}  // namespace qz::shelltest
