// The picture a desktop notification carries: the program's icon as the
// Notify call's "image-data" hint, whole RGBA rows as the desktop notification protocol
// lays them out, and no hint for a missing icon.
#include <gtest/gtest.h>

#include <QColor>
#include <QIcon>
#include <QImage>
#include <QPixmap>

#include <array>

#include "shell/desktop_notifications.h"

namespace {

using qz::shell::DesktopNotifications;
using qz::shell::NotificationImage;

// Checks the way from an icon to the picture a notification carries: pictureOf turns an icon into
// an image, and hintsFor packs an image into a NotificationImage. The first test reads the packed
// bytes back one channel at a time; the others pin the icon's size and the empty icon.
TEST(DesktopNotifications, TheHintCarriesThePictureAsRgbaRows) {
    QImage picture(3, 2, QImage::Format_ARGB32);
    picture.fill(QColor(10, 20, 30, 255));
    // Stored as ARGB32, so bytes copied unconverted would not come out in RGBA order. The odd
    // pixel sits in the last column of the last row, where a wrong row offset shows.
    picture.setPixelColor(2, 1, QColor(200, 100, 50, 128));
    const QVariantMap hints = DesktopNotifications::hintsFor(picture);
    ASSERT_EQ(hints.keys(), QStringList{QStringLiteral("image-data")});
    const auto image = hints.value(QStringLiteral("image-data")).value<NotificationImage>();
    EXPECT_EQ(image.width, 3);
    EXPECT_EQ(image.height, 2);
    EXPECT_TRUE(image.hasAlpha);
    EXPECT_EQ(image.bitsPerSample, 8);
    EXPECT_EQ(image.channels, 4);
    ASSERT_GE(image.rowStride, 3 * 4);
    ASSERT_EQ(image.data.size(), image.rowStride * 2);
    const auto at = [&](int x, int y, int channel) {
        // The cast matters where char is signed: 200 would read as -56.
        return static_cast<unsigned char>(image.data[y * image.rowStride + x * 4 + channel]);
    };
    EXPECT_EQ((std::array<int, 4>{at(0, 0, 0), at(0, 0, 1), at(0, 0, 2), at(0, 0, 3)}),
              (std::array<int, 4>{10, 20, 30, 255}));
    EXPECT_EQ(at(2, 1, 0), 200);
    EXPECT_EQ(at(2, 1, 3), 128);
}

TEST(DesktopNotifications, TheProgramIconIsTakenAt64Pixels) {
    QPixmap pixmap(128, 128);
    pixmap.fill(Qt::red);
    const QImage picture = DesktopNotifications::pictureOf(QIcon(pixmap));
    EXPECT_EQ(picture.size(), QSize(64, 64));
    EXPECT_EQ(picture.format(), QImage::Format_RGBA8888);
}

TEST(DesktopNotifications, NoIconNoHint) {
    EXPECT_TRUE(DesktopNotifications::hintsFor(DesktopNotifications::pictureOf(QIcon())).isEmpty());
}

}  // namespace
