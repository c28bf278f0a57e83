/*
 * Drives a splash widget through its setters, then checks both the values it reports and the
 * pixels it paints.
 */
#include "widgets/canvas/Animation.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QPushButton>
#include <QThread>

#include <gtest/gtest.h>

#include <atomic>

using namespace harlock;

TEST(Animation, SplashGaugeStatusAndClose)
{
    TSplashWidget splash;
    EXPECT_EQ(splash.size(), QSize(425, 250));
    EXPECT_TRUE(splash.windowFlags() & Qt::WindowStaysOnTopHint);
    EXPECT_FALSE(splash.CloseButton()->isEnabled());
    splash.SetGaugeColor(QColor(255, 0, 0));
    splash.SetProgress(50, 100);
    splash.SetStatus(QStringLiteral("Loading the explorer..."));
    EXPECT_EQ(splash.Status(), QStringLiteral("Loading the explorer..."));
    const QImage image = splash.grab().toImage();
    // At 50 of 100 the fill covers about half of the 425 pixels, so x 100 is coloured and x 400 is
    // not.
    EXPECT_EQ(image.pixelColor(100, 248), QColor(255, 0, 0));
    EXPECT_NE(image.pixelColor(400, 248), QColor(255, 0, 0));
    splash.SetProgress(500, 100);
    EXPECT_EQ(splash.Position(), 100);
}
