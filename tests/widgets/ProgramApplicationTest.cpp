#include "widgets/core/ProgramApplication.h"

#include <QApplication>
#include <QMessageBox>
#include <QMouseEvent>
#include <QTest>
#include <QTimer>
#include <QWidget>

#include <gtest/gtest.h>

#include <stdexcept>

using namespace harlock;

namespace {

struct TThrowingWidget : QWidget {
    QString Text;
    void mousePressEvent(QMouseEvent*) override
    {
        if (Text.isEmpty())
            throw 7;
        throw std::runtime_error(Text.toStdString());
    }
};

bool Press(QWidget& widget)
{
    QMouseEvent press(QEvent::MouseButtonPress, QPointF(1, 1), QPointF(1, 1), Qt::LeftButton, Qt::LeftButton,
                      Qt::NoModifier);
    return DeliverCatchingExceptions([&] { return QCoreApplication::sendEvent(&widget, &press); });
}

// Answers the error boxes as they come (they run their own loop), keeping their texts; onShown
// runs while a box is shown, before it is answered.
struct TBoxAnswerer {
    QStringList Texts;
    int MostShownAtOnce = 0;
    std::function<void()> OnShown;
    QTimer Timer;
    TBoxAnswerer()
    {
        Timer.setInterval(10);
        QObject::connect(&Timer, &QTimer::timeout, [this] {
            QList<QMessageBox*> shown;
            for (QWidget* w : QApplication::topLevelWidgets())
                if (auto* box = qobject_cast<QMessageBox*>(w); box && box->isVisible())
                    shown << box;
            MostShownAtOnce = std::max(MostShownAtOnce, int(shown.size()));
            for (QMessageBox* box : shown) {
                if (box->objectName() != QStringLiteral("CaughtExceptionBox"))
                    continue;
                Texts << box->text();
                if (OnShown) {
                    auto run = std::move(OnShown);
                    OnShown = nullptr;
                    run();
                }
                box->accept();
            }
        });
        Timer.start();
    }
};

} // namespace

TEST(ProgramApplication, AnExceptionLeavingAnEventHandlerIsShownOnceAndTheProgramGoesOn)
{
    TThrowingWidget widget;
    widget.Text = QStringLiteral("The printer cannot start the document");
    widget.show();
    TBoxAnswerer boxes;
    // A second failure while the box is shown is only logged.
    boxes.OnShown = [&] {
        widget.Text = QStringLiteral("second");
        EXPECT_FALSE(Press(widget));
        EXPECT_EQ(LastCaughtException(), QStringLiteral("second"));
        QCoreApplication::processEvents();
    };
    EXPECT_FALSE(Press(widget));
    EXPECT_EQ(LastCaughtException(), QStringLiteral("The printer cannot start the document"));
    // The box comes after the failed event.
    EXPECT_TRUE(boxes.Texts.isEmpty());
    ASSERT_TRUE(QTest::qWaitFor([&] { return !boxes.Texts.isEmpty(); }, 60000));
    QTest::qWait(50);
    EXPECT_EQ(boxes.Texts, QStringList{QStringLiteral("The printer cannot start the document")});
    EXPECT_EQ(boxes.MostShownAtOnce, 1);

    // Any thrown value; once the box is answered the next failure shows one again.
    widget.Text.clear();
    EXPECT_FALSE(Press(widget));
    EXPECT_EQ(LastCaughtException(), QStringLiteral("Unknown error"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return boxes.Texts.size() == 2; }, 60000));
    EXPECT_EQ(boxes.Texts.last(), QStringLiteral("Unknown error"));
    // An event nobody throws in is delivered as before.
    QEvent polish(QEvent::Polish);
    bool delivered = false;
    EXPECT_TRUE(DeliverCatchingExceptions([&] {
        QCoreApplication::sendEvent(&widget, &polish);
        return delivered = true;
    }));
    EXPECT_TRUE(delivered);
}
