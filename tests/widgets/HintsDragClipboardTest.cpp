/*
 * Checks hint timing, the hint window, drag and drop, and cached clipboard answers. The hint
 * schedule gets its time as plain numbers, so nothing waits for a clock. Drags are made by hand: a
 * payload registered for a source widget is put into Qt drag events and sent to the target, whose
 * handlers record what reached them. The clipboard test works on the application's clipboard and a
 * shared cache, so it measures refreshes against a starting count and runs the event loop after
 * each change.
 */
#include "widgets/core/ClipboardCache.h"
#include "widgets/core/DragRegistry.h"
#include "widgets/core/HintWindow.h"

#include <QApplication>
#include <QClipboard>
#include <QDragEnterEvent>
#include <QUrl>

#include <gtest/gtest.h>

using namespace harlock;

TEST(Hints, NodeHintShowsAfterThePauseAndHidesAfterTheComputedTime)
{
    // Zero and a negative time both fall back to 3 * 2500, and 500 is added either way: 4000
    // becomes 4500, -1 becomes 8000.
    EXPECT_EQ(NodeHintHideTime(0), 3 * 2500 + 500);
    EXPECT_EQ(NodeHintHideTime(-1), 8000);
    EXPECT_EQ(NodeHintHideTime(4000), 4500);

    THintSchedule schedule;
    int shown = 0, hidden = 0;
    schedule.OnShow = [&] { ++shown; };
    schedule.OnHide = [&] { ++hidden; };
    // Tick returns whether the hint is up. Started at 1000, it is due at 1500 and goes 8000 later,
    // at 9500; both limits count as reached on the exact millisecond.
    schedule.Start(1000, HintPause, NodeHintHideTime(0));
    EXPECT_FALSE(schedule.Tick(1499));
    EXPECT_TRUE(schedule.Tick(1500));
    EXPECT_TRUE(schedule.Tick(9499));
    EXPECT_FALSE(schedule.Tick(9500));
    EXPECT_EQ(shown, 1);
    EXPECT_EQ(hidden, 1);
    // Moving on to another node restarts the pause.
    schedule.Start(20000, HintPause, 1000);
    schedule.Tick(20600);
    // The hint came up at the 20600 tick, so this Start first hides it, which makes the second
    // hide. The new one is due at 21200, and the tick at 21000 is still too early.
    schedule.Start(20700, HintPause, 1000);
    EXPECT_EQ(hidden, 2);
    EXPECT_FALSE(schedule.Tick(21000));
}

TEST(Hints, HintWindowShowsAtThePointWithinItsWidth)
{
    THintWindow hint;
    hint.MaxWidth = 200;
    hint.ShowHint(QStringLiteral("A rather long caption of a plan node that does not fit into the box at all"),
                  QPoint(10, 20), 8000);
    EXPECT_TRUE(hint.IsShowing());
    EXPECT_LE(hint.width(), 200);
    EXPECT_EQ(hint.pos(), QPoint(10, 20));
    hint.HideHint();
    EXPECT_FALSE(hint.IsShowing());
}

TEST(Drag, RegistryPayloadsAndHandlersThroughEvents)
{
    QWidget source;
    source.setObjectName("tvObjects");
    QWidget target;
    TDragTarget drag(&target);
    QList<QString> log;
    drag.OnDragOver = [&](QObject*, QObject* src, const QPoint& pos, TDragState state, bool& accept) {
        log << QStringLiteral("over %1 %2 %3").arg(src ? src->objectName() : "-").arg(pos.x()).arg(int(state));
        accept = src == &source;
    };
    drag.OnDragDrop = [&](QObject*, QObject* src, const QPoint& pos) {
        log << QStringLiteral("drop %1 %2").arg(src->objectName()).arg(pos.y());
    };
    QStringList dropped;
    drag.OnDropFiles = [&](QObject*, const QStringList& files) { dropped = files; };

    const int before = TDragRegistry::Count();
    QMimeData* mime = TDragRegistry::MakeMimeData(&source, QStringLiteral("EMPLOYEE"));
    ASSERT_TRUE(TDragRegistry::Find(mime));
    EXPECT_EQ(TDragRegistry::Find(mime)->Data.toString(), QStringLiteral("EMPLOYEE"));

    QDragEnterEvent enter(QPoint(5, 6), Qt::CopyAction, mime, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(&target, &enter);
    EXPECT_TRUE(enter.isAccepted());
    QDropEvent drop(QPointF(7, 8), Qt::CopyAction, mime, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(&target, &drop);
    // The enter event gives the "over" line with x 5, the drop event the line with y 8. There is
    // no second "over" line, so the drop event does not call that handler again.
    EXPECT_EQ(log, QStringList({"over tvObjects 5 0", "drop tvObjects 8"}));
    // Release removes the registry entry but leaves the mime object alive: it is looked up once
    // more below and deleted by the test at the end.
    TDragRegistry::Release(mime);
    EXPECT_EQ(TDragRegistry::Count(), before);
    EXPECT_EQ(TDragRegistry::Find(mime), nullptr);

    // Another process's drag is not ours.
    QMimeData foreign;
    foreign.setData(kDragMimeType, "1:1");
    EXPECT_EQ(TDragRegistry::Find(&foreign), nullptr);

    // Dropped files.
    QMimeData files;
    // The web address stands between two local files to show that it is left out while the others
    // keep their order.
    files.setUrls({QUrl::fromLocalFile("/tmp/a.sql"), QUrl("https://example.org/b.sql"), QUrl::fromLocalFile("/tmp/c.sql")});
    QDragEnterEvent fileEnter(QPoint(1, 1), Qt::CopyAction, &files, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(&target, &fileEnter);
    EXPECT_TRUE(fileEnter.isAccepted());
    QDropEvent fileDrop(QPointF(1, 1), Qt::CopyAction, &files, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(&target, &fileDrop);
    EXPECT_EQ(dropped, QStringList({"/tmp/a.sql", "/tmp/c.sql"}));

    // The seam refuses what the handler refuses.
    QWidget stranger;
    // OnDragOver accepts nothing but the source widget, so a drop from another one returns false.
    EXPECT_FALSE(drag.Drop(&stranger, QPoint(1, 1)));
    delete mime;
}

TEST(Clipboard, AvailabilityIsCachedUntilTheClipboardChanges)
{
    TClipboardCache* cache = TClipboardCache::Instance();
    cache->SetText(QStringLiteral("select 1"));
    QCoreApplication::processEvents();
    // Read only after the event loop has run: a change signal still pending from SetText could
    // drop the cached answer between the queries and spoil the count. The three queries that
    // follow cost one refresh together.
    const int start = cache->Refreshes();
    EXPECT_TRUE(cache->HasText());
    EXPECT_FALSE(cache->HasBlobData());
    EXPECT_TRUE(cache->HasText());
    EXPECT_EQ(cache->Refreshes(), start + 1);

    cache->SetBlobData(QByteArray("\x00\x01\x02", 3), QStringLiteral("(BLOB)"));
    QCoreApplication::processEvents();
    EXPECT_TRUE(cache->HasBlobData());
    EXPECT_EQ(cache->BlobData(), QByteArray("\x00\x01\x02", 3));
    EXPECT_EQ(cache->Refreshes(), start + 2);

    // Another writer of the clipboard: the change signal drops the cached answer.
    QGuiApplication::clipboard()->clear();
    QCoreApplication::processEvents();
    EXPECT_FALSE(cache->HasText());
    EXPECT_FALSE(cache->HasBlobData());
    EXPECT_EQ(cache->Refreshes(), start + 3);
}
