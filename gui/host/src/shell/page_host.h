#pragma once
// Puts the page into the main window: its own profile and scheme, the policy,
// the web channel to the host and the injected global API script.

#include <memory>

#include <QString>

#include "core/config/shell_config.h"
#include "core/outcome.h"

class QWebChannel;
class QWebEngineProfile;
class QWebEngineView;

namespace qz::shell {

class AppPage;
class PageChannel;

class PageHost {
public:
    // Loads the page into `view`. Fails with a text when the compiled-in API
    // script is missing.
    static core::Outcome<std::unique_ptr<PageHost>> create(const core::ShellConfig& config, QWebEngineView* view,
                                                           PageChannel* channel);
    ~PageHost();

    AppPage* page() const { return page_; }

private:
    PageHost() = default;
    QWebEngineProfile* profile_ = nullptr;
    AppPage* page_ = nullptr;
    QWebChannel* webChannel_ = nullptr;
};

// The page's own origin, e.g. quorvane://localhost
QString pageOrigin(const core::ShellConfig& config);

}  // namespace qz::shell
