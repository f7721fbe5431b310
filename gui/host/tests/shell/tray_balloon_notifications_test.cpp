// Notifications through the tray icon's balloon (the delivery on Windows),
// run here on a real tray icon under the offscreen platform: posting needs
// the shown icon, the page gets the same answers and error shape as with the
// desktop's service, and a click on a balloon shows and focuses the window
// through the same routine as the tray's Open.
#include <gtest/gtest.h>

#include <QIcon>
#include <QPixmap>
#include <QSystemTrayIcon>
#include <QWidget>

#include <memory>
#include <string>
#include <vector>

#include "core/commands/dispatcher.h"
#include "shell/command_router.h"
#include "shell/page_channel.h"
#include "shell/process_flags.h"
#include "shell/shell_calls.h"
#include "shell/tray_balloon_notifications.h"
#include "shell/window_routines.h"
#include "support/event_loop.h"
#include "support/page_side.h"
#include "support/shell_config_fixture.h"

namespace {

using qz::core::Json;
using qz::shell::TrayBalloonNotifications;

// Drives TrayBalloonNotifications with a balloon function that records instead of showing, and
// plays the user's click by emitting the icon's messageClicked signal. Posts go in through notify
// and come out as Balloon entries, while clicks go from the icon to the open callback, which in
// the fixture shows the window. The last test puts the router, the channel and the shell calls in
// front of the same notifier to see what the page receives. The icon can be hidden, removed or
// replaced between steps, and the notifier has to follow.
struct Balloon {
    QSystemTrayIcon* icon;
    std::string title;
    std::string body;
};

QIcon somePicture() {
    QPixmap pixmap(16, 16);
    pixmap.fill(Qt::darkYellow);
    return QIcon(pixmap);
}

// Wires the notifier to a live tray icon, a real window and a recording list. Tests may replace
// tray_ or notifier_ halfway.
class TrayBalloonTest : public ::testing::Test {
protected:
    void SetUp() override {
        window_.setWindowTitle(QStringLiteral("Quorvane Zevovevor"));
        window_.resize(320, 200);
        tray_ = std::make_unique<QSystemTrayIcon>(somePicture());
        // The icon is fetched through a callback that reads tray_ at each call, so a reset or
        // replaced icon is seen without building a new notifier.
        notifier_ = std::make_unique<
            TrayBalloonNotifications>([this] { return tray_.get(); }, [this] { windows_.showAndFocus(); },
                                      [this](QSystemTrayIcon& icon, const QString& title, const QString& body) {
                                          // The icon's address is kept so a test can tell which
                                          // icon the balloon went to.
                                          shown_.push_back({&icon, title.toStdString(), body.toStdString()});
                                      });
    }

    // What notify answered: the id, or the error text prefixed with "error: ".
    std::string post(const QString& title, const QString& body) {
        // Stays as it is if notify returns without calling back. The callback writes to this
        // local, so the answer has to come before post returns.
        std::string answer = "no answer";
        notifier_->notify(title, body, [&](qz::core::Outcome<unsigned> sent) {
            answer = sent.ok() ? std::to_string(sent.value()) : "error: " + sent.error();
        });
        return answer;
    }

    qz::shell::ProcessFlags flags_;
    QWidget window_;
    // Built from flags_ and window_, which therefore have to be declared above it.
    qz::shell::WindowRoutines windows_{flags_, &window_};
    std::unique_ptr<QSystemTrayIcon> tray_;
    std::vector<Balloon> shown_;
    // Declared last and so destroyed first, while the icon, the list and the window routines its
    // callbacks use still exist.
    std::unique_ptr<TrayBalloonNotifications> notifier_;
};

TEST_F(TrayBalloonTest, PostsOnlyWhileTheTrayIconIsShown) {
    struct Case {
        const char* what;
        bool haveIcon;
        bool shown;
        bool granted;
    };
    // The rows build on each other: the first removes the icon, the second makes a new one and
    // leaves it hidden, the third shows that same icon.
    const Case cases[] = {
        {"before the tray exists", false, false, false},
        {"with the icon hidden", true, false, false},
        {"with the icon shown", true, true, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        shown_.clear();
        if (!c.haveIcon) tray_.reset();
        else if (!tray_) tray_ = std::make_unique<QSystemTrayIcon>(somePicture());
        if (tray_) tray_->setVisible(c.shown);

        EXPECT_EQ(notifier_->permissionGranted(), c.granted);
        const std::string answer = post(QStringLiteral("Quorvane Zevovevor"), QStringLiteral("Lost connection"));
        if (c.granted) {
            // The first id is 1 although two posts were refused before it: a refused post uses up
            // no number.
            EXPECT_EQ(answer, "1");
            ASSERT_EQ(shown_.size(), 1u);
            EXPECT_EQ(shown_[0].icon, tray_.get());
            EXPECT_EQ(shown_[0].title, "Quorvane Zevovevor");
            EXPECT_EQ(shown_[0].body, "Lost connection");
        } else {
            EXPECT_EQ(answer, "error: the tray icon is not shown");
            EXPECT_TRUE(shown_.empty());
        }
    }
    EXPECT_EQ(post(QStringLiteral("t"), QStringLiteral("second")), "2") << "each balloon has its own id";
}

TEST_F(TrayBalloonTest, AClickOnABalloonShowsAndFocusesTheWindow) {
    tray_->show();
    // A click the icon reports before any balloon of ours was posted is not
    // ours to answer.
    emit tray_->messageClicked();
    // Events run for a while before the check, so that a window shown late would still be caught.
    qz::shelltest::runEventsFor(std::chrono::milliseconds(200));
    EXPECT_FALSE(window_.isVisible());

    ASSERT_EQ(post(QStringLiteral("Quorvane Zevovevor"), QStringLiteral("Lost connection")), "1");
    EXPECT_FALSE(window_.isVisible()) << "posting never shows the window";
    EXPECT_FALSE(flags_.windowShown.load());

    emit tray_->messageClicked();
    ASSERT_TRUE(qz::shelltest::runEventsUntil([&] { return window_.isVisible(); }));
    EXPECT_TRUE(flags_.windowShown.load()) << "shown through show-and-focus, which marks the window shown";
}

TEST_F(TrayBalloonTest, EachClickOpensOnceAndAReplacedTrayIconTakesTheClicksOver) {
    int opened = 0;
    // Replaces the fixture's notifier with one that counts opens and leaves the window alone.
    notifier_ = std::make_unique<TrayBalloonNotifications>([this] { return tray_.get(); }, [&opened] { ++opened; },
                                                           [](QSystemTrayIcon&, const QString&, const QString&) {});
    tray_->show();
    post(QStringLiteral("t"), QStringLiteral("one"));
    post(QStringLiteral("t"), QStringLiteral("two"));
    emit tray_->messageClicked();
    EXPECT_EQ(opened, 1) << "two balloons on one icon, one click: one open";

    // The tray is made anew (the old icon still exists for a moment): the
    // next balloon goes to the new icon, and only its clicks count.
    auto old = std::move(tray_);
    tray_ = std::make_unique<QSystemTrayIcon>(somePicture());
    tray_->show();
    post(QStringLiteral("t"), QStringLiteral("three"));
    // The old icon had balloons posted on it, yet its click no longer counts once the third
    // balloon has gone to the new icon: the count stays at 1.
    emit old->messageClicked();
    EXPECT_EQ(opened, 1);
    emit tray_->messageClicked();
    EXPECT_EQ(opened, 2);

    // The icon removed: clicks end with it, and posting fails cleanly.
    tray_.reset();
    EXPECT_EQ(post(QStringLiteral("t"), QStringLiteral("four")), "error: the tray icon is not shown");
}

TEST_F(TrayBalloonTest, ThePageGetsTheSameAnswersAsFromTheDesktopService) {
    auto config = std::make_shared<const qz::core::ShellConfig>(qz::shelltest::builtShellConfig());
    // The dispatcher is empty, so the notification calls can only be answered by the ShellCalls
    // object set below.
    qz::shell::CommandRouter router(config, std::make_shared<qz::core::Dispatcher>());
    qz::shell::PageChannel channel([&router](const std::string& command, const Json& args, qz::core::Reply reply) {
        router.route(command, args, std::move(reply));
    });
    // Takes a plain pointer to the notifier, which the fixture keeps alive beyond this test's
    // body.
    qz::shell::ShellCalls calls(*config, &window_, notifier_.get());
    router.setShellCalls(&calls);
    qz::shelltest::PageSide page(channel);

    tray_->hide();
    auto refused = page.call("notification|notify", R"({"title":"Quorvane Zevovevor","body":"Lost"})");
    ASSERT_TRUE(refused);
    EXPECT_FALSE(refused->ok);
    // The notifier's own text with "notification: " put before it.
    EXPECT_EQ(refused->error, "notification: the tray icon is not shown");
    auto permission = page.call("notification|request_permission");
    ASSERT_TRUE(permission && permission->ok);
    // The answer is JSON text, hence the quotes inside the string.
    EXPECT_EQ(permission->json, "\"denied\"");

    tray_->show();
    auto granted = page.call("notification|is_permission_granted");
    ASSERT_TRUE(granted && granted->ok);
    EXPECT_EQ(granted->json, "true");
    auto sent = page.call("notification|notify",
                          R"({"title":"Quorvane Zevovevor","body":"Lost connection to the guild"})");
    ASSERT_TRUE(sent);
    EXPECT_TRUE(sent->ok) << sent->error;
    // The page gets null here, not the balloon's id that notify hands to its caller.
    EXPECT_EQ(sent->json, "null");
    // One entry for two notify calls: the refused one never reached the balloon function.
    ASSERT_EQ(shown_.size(), 1u);
    EXPECT_EQ(shown_[0].body, "Lost connection to the guild");
}

}  // namespace
