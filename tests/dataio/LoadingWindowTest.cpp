/*
 * Shows the loading window with a short path and then replaces the text with ones too wide for its
 * box. The short path must appear unchanged, while the wide ones are measured with the box's own
 * font to prove that they fit.
 */
#include "dataio/controls/fuSorrel3Loading.h"

#include "shell/dialogs/BgAnimate.h"

#include <QFontMetrics>
#include <QLabel>

#include <gtest/gtest.h>

#include <memory>

namespace harlock {
namespace {

TEST(LoadingWindow, ShowsTheTextAndShortensALongPath)
{
    const QString shortPath = QStringLiteral("/data/items.csv");
    const QString longPath = QStringLiteral(
        "/home/someone/projects/customers/2026/december/exports/archive/incoming/items-final.csv");
    // The window is created without a parent, so the test has to own and delete it.
    std::unique_ptr<TfmSorrel3Loading> window(ShowLoadingWindow(nullptr, shortPath));
    EXPECT_TRUE(window->isVisible());
    EXPECT_EQ(window->size(), QSize(288, 103));
    EXPECT_EQ(window->laLoading_01->text(), QStringLiteral("Loading..."));
    EXPECT_TRUE(window->laLoading_01->font().bold());
    EXPECT_GT(window->Animate1->FrameCount(), 0);
    EXPECT_EQ(window->pbLoadingInfo->ShownText(), shortPath);

    window->SetText(longPath);
    const QString shown = window->pbLoadingInfo->ShownText();
    const QFontMetrics metrics(window->pbLoadingInfo->font());
    // The text may take up the box's width less 8 pixels.
    EXPECT_LE(metrics.horizontalAdvance(shown), window->pbLoadingInfo->width() - 8);
    // The cut falls in the middle: the start of the path and the whole file name stay readable
    // around the dots.
    EXPECT_TRUE(shown.contains(QStringLiteral("..."))) << shown.toStdString();
    EXPECT_TRUE(shown.endsWith(QStringLiteral("/items-final.csv"))) << shown.toStdString();
    EXPECT_TRUE(shown.startsWith(QStringLiteral("/home"))) << shown.toStdString();

    // A name alone too wide for the box still fits.
    window->SetText(QString(200, QLatin1Char('w')));
    EXPECT_LE(metrics.horizontalAdvance(window->pbLoadingInfo->ShownText()),
              window->pbLoadingInfo->width() - 8);
}

} // namespace
} // namespace harlock
