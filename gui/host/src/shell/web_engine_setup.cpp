#include "shell/web_engine_setup.h"

#include <QWebEngineUrlScheme>
#include <QtGlobal>

namespace qz::shell {
namespace {

const char* const kFlagsVariable = "QTWEBENGINE_CHROMIUM_FLAGS";

const QByteArray kSwitches[] = {
    "--disable-background-timer-throttling",
    "--disable-features=IntensiveWakeUpThrottling",
};

}  // namespace

EngineSwitches::EngineSwitches(int argc, char** argv) {
    for (int i = 0; i < argc; ++i) args_.emplace_back(argv[i]);
    if (qEnvironmentVariableIsSet(kFlagsVariable)) {
        // The engine takes its switches from this variable alone then.
        QByteArray flags = qgetenv(kFlagsVariable);
        for (const QByteArray& flag : kSwitches) {
            if (flags.contains(flag)) continue;
            if (!flags.isEmpty()) flags.append(' ');
            flags.append(flag);
        }
        qputenv(kFlagsVariable, flags);
    } else {
        // The engine reads the arguments after this marker as its switches.
        const QByteArray marker = "--webEngineArgs";
        bool marked = false;
        for (const QByteArray& arg : args_) marked = marked || arg == marker;
        if (!marked) args_.push_back(marker);
        for (const QByteArray& flag : kSwitches) {
            bool present = false;
            for (const QByteArray& arg : args_) present = present || arg == flag;
            if (!present) args_.push_back(flag);
        }
    }
    for (QByteArray& arg : args_) pointers_.push_back(arg.data());
    argc_ = static_cast<int>(args_.size());
    pointers_.push_back(nullptr);
}

void registerPageScheme(const core::ShellConfig& config) {
    QWebEngineUrlScheme scheme(QByteArray::fromStdString(config.pageScheme));
    scheme.setSyntax(QWebEngineUrlScheme::Syntax::Host);
    scheme.setDefaultPort(QWebEngineUrlScheme::PortUnspecified);
    // Secure, so the page counts as a secure context; not local, so it has
    // no access to file: addresses.
    scheme.setFlags(QWebEngineUrlScheme::SecureScheme);
    QWebEngineUrlScheme::registerScheme(scheme);
}

}  // namespace qz::shell
