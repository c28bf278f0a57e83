// Comments on a canvas, offscreen: their size, in-place editing and undo.
#include "designer/canvas/vDBDesignWindow.h"
#include "designer/diagram/vDBDComment.h"
#include "designer/window/vDBDCommentEditor.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QTest>

#include <memory>

using namespace harlock;

namespace {

// The page, the handler and the window all hang on the model, so it is declared first and
// destroyed last. The destructor drops the window before the members go; otherwise reverse member
// order would destroy the editor while the window still stood.
struct Canvas {
    TvDBDHostModel model;
    TvDBDCustomModelPage* page;
    std::unique_ptr<TvDBDesignWindow> window;
    TvDBDCommentEditor editor;

    Canvas() : page(model.NewPage())
    {
        // The lambda captures this, so the fixture has to stay at one address; the unique_ptr
        // member and the declared destructor leave it neither copyable nor movable.
        model.OnEditComment = [this](TvDBDComment* comment, QWidget* canvas) {
            editor.Open(comment, canvas);
        };
        model.SetCurrentPage(page);
        page->Options()->SetSnapToGrid(false);
        window = std::make_unique<TvDBDesignWindow>();
        window->resize(500, 400);
        window->SetModel(&model);
        window->show();
        window->activateWindow();
    }
    ~Canvas() { window.reset(); }
    TvDBDModelOptions& Options() { return *qobject_cast<TvDBDModelOptions*>(page->Options()); }

    // Creates a comment through the model's adder, as a click on the canvas would, without sending
    // mouse events. The raw pointer is taken before the move because Execute runs after the model
    // has taken ownership.
    TvDBDComment* Add(QPoint at = {40, 40})
    {
        auto adder = TvDBDFloatObject::ClassOf<TvDBDComment>().NewAdder(&model);
        EXPECT_NE(adder, nullptr);
        adder->ClickPointL = at;
        TvDBDFloatObjectAdder* raw = adder.get();
        model.SetAdder(std::move(adder));
        return qobject_cast<TvDBDComment*>(raw->Execute());
    }
    void DoubleClick(QPoint pos)
    {
        QWidget* vp = window->viewport();
        // Qt reports a double click as press, release, double click, release, so all four are
        // sent. They go to the viewport, which gets the mouse events of a scrolling widget, and
        // sendEvent returns only once each is handled.
        for (QEvent::Type type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease,
                                  QEvent::MouseButtonDblClick, QEvent::MouseButtonRelease}) {
            const bool down = type != QEvent::MouseButtonRelease;
            // The button argument names what changed and the next one what is still held, so a
            // release carries LeftButton first and NoButton second.
            QMouseEvent e(type, QPointF(pos), QPointF(vp->mapToGlobal(pos)), Qt::LeftButton,
                          down ? Qt::LeftButton : Qt::NoButton, Qt::NoModifier);
            QCoreApplication::sendEvent(vp, &e);
        }
    }
};

} // namespace

TEST(DiagramComments, NewCommentHasTheMinimumSizeAndTheDefaultText)
{
    Canvas c;
    QImage icon(16, 16, QImage::Format_ARGB32);
    icon.fill(Qt::darkYellow);
    c.Options().SetPicture(opCommentIcon, icon);
    TvDBDComment* comment = c.Add({40, 40});
    ASSERT_NE(comment, nullptr);
    EXPECT_TRUE(comment->Visible());
    EXPECT_EQ(comment->GetBasePoint(), QPoint(40, 40));
    EXPECT_EQ(comment->Header->Text(), vDBDDefaultCommentText());
    EXPECT_NE(comment->Header->Picture(), nullptr);
    // Icon and text side by side, never below the minimum.
    EXPECT_GE(comment->Header->RectL().Width(), vDBDCommentMinWidth);
    // The height is compared exactly, the width only from below, since the icon stands beside the
    // text and can widen the header but not heighten it.
    EXPECT_EQ(comment->Header->RectL().Height(), vDBDCommentMinHeight);
    EXPECT_EQ(comment->ResizeFrame->RectL().Width(),
              comment->Header->RectL().Width() + vDBDItemBorder);
    EXPECT_EQ(comment->Header->GetPenStyle(), Qt::DotLine);
    EXPECT_EQ(comment->Header->GetPenWidth(), 1);
    // The creation can be undone.
    EXPECT_TRUE(c.model.CanUndo());

    // Nothing realigns the comment here: the option change itself has to reach comments already on
    // the page, dropping the picture and shrinking the width.
    c.Options().SetShowEntIcons(false);
    EXPECT_EQ(comment->Header->Picture(), nullptr);
    EXPECT_EQ(comment->Header->RectL().Width(), vDBDCommentMinWidth);
    EXPECT_EQ(comment->ResizeFrame->RectL().Width(), vDBDCommentMinWidth + vDBDItemBorder);
    EXPECT_EQ(comment->ResizeFrame->RectL().Height(), vDBDCommentMinHeight + vDBDItemBorder);
}

TEST(DiagramComments, SmallSizeBoxIsEnlargedAndStoredEnlarged)
{
    Canvas c;
    TvDBDComment* comment = c.Add({40, 40});
    // This box is 60 by 30, under the minimum both ways. Realign has to write the larger size back
    // into SizeBox, with the top left corner kept at (40, 40).
    comment->SizeBox = TvDBDRect(40, 40, 100, 70);
    comment->Realign();
    EXPECT_EQ(comment->SizeBox,
              TvDBDRect(40, 40, 40 + vDBDCommentMinWidth, 40 + vDBDCommentMinHeight));
    EXPECT_EQ(comment->Header->RectL().Width(), vDBDCommentMinWidth);
    // Now 300 by 100, so the header is the box less vDBDItemBorder each way. In the small case
    // above the header itself is held at the minimum width.
    comment->SizeBox = TvDBDRect(40, 40, 340, 140);
    comment->Realign();
    EXPECT_EQ(comment->Header->RectL().Width(), 300 - vDBDItemBorder);
    EXPECT_EQ(comment->Header->RectL().Height(), 100 - vDBDItemBorder);
}

TEST(DiagramComments, EditingInPlace)
{
    struct Case {
        const char* what;
        QString typed;
        bool endBySelecting;
        QString text;
    };
    // The editor's "\n" is stored as "\r\n", and an emptied comment falls back to the default
    // text.
    const Case cases[] = {
        {"focus leaves", "Orders are kept\nfor ten years", false,
         "Orders are kept\r\nfor ten years"},
        {"cleared", "", false, vDBDDefaultCommentText()},
        {"selected while editing", "Edited", true, "Edited"},
    };
    for (const Case& k : cases) {
        Canvas c;
        c.Options().SetShowEntIcons(false);
        TvDBDComment* comment = c.Add({40, 40});
        // Selected first, so that the check after the double click shows the selection being taken
        // away when editing starts.
        c.page->Select(comment);
        c.DoubleClick(QPoint(80, 70));
        ASSERT_TRUE(comment->Editing()) << k.what;
        EXPECT_FALSE(comment->Selected()) << k.what;
        EXPECT_EQ(comment->Editor(), &c.editor) << k.what;
        QPlainTextEdit* editor = c.editor.Editor();
        EXPECT_EQ(editor->parentWidget(), c.window->viewport()) << k.what;
        // Without an icon the editor opens from the header's left edge.
        EXPECT_EQ(editor->geometry().left(), comment->Header->GetRect().Left) << k.what;
        editor->setPlainText(k.typed);
        // Counted after the typing, so a rise can only come from ending the edit.
        const int undoBefore = c.model.UndoCount();
        if (k.endBySelecting) {
            c.page->Select(comment);
        } else {
            // FocusOut is also sent by hand, so the end of the edit does not hinge on the platform
            // really moving the focus. Where it does move, the editor gets the event twice, and
            // the second must change nothing.
            c.window->setFocus();
            QFocusEvent out(QEvent::FocusOut, Qt::OtherFocusReason);
            QCoreApplication::sendEvent(editor, &out);
        }
        EXPECT_FALSE(comment->Editing()) << k.what;
        EXPECT_EQ(comment->Header->Text(), k.text) << k.what;
        EXPECT_GT(c.model.UndoCount(), undoBefore) << k.what;
    }
}

// The model opens no editor itself: a double click asks its host, with the canvas; the text an
// editor ends with is one undo step when it changes anything.
TEST(DiagramComments, EditingGoesThroughTheHost)
{
    {
        Canvas c;
        TvDBDComment* asked = nullptr;
        QWidget* on = nullptr;
        // This handler only records its arguments. It is given the window itself, whereas the real
        // editor above ends up as a child of the window's viewport.
        c.model.OnEditComment = [&](TvDBDComment* comment, QWidget* canvas) {
            asked = comment;
            on = canvas;
        };
        TvDBDComment* comment = c.Add({40, 40});
        c.DoubleClick(QPoint(80, 70));
        EXPECT_EQ(asked, comment);
        EXPECT_EQ(on, c.window.get());
        EXPECT_FALSE(comment->Editing());
        EXPECT_TRUE(c.window->viewport()->findChildren<QPlainTextEdit*>().isEmpty());
        // With no handler set, a double click must pass without effect.
        c.model.OnEditComment = nullptr;
        c.DoubleClick(QPoint(80, 70));
        EXPECT_FALSE(comment->Editing());
    }
    struct Case {
        const char* what;
        QString edited;
        QString text;
        int steps;
    };
    const Case cases[] = {
        {"changed", "Kept\nten years", "Kept\r\nten years", 1},
        {"the same", "First\r\nSecond", "First\r\nSecond", 0},
        {"emptied", "", vDBDDefaultCommentText(), 1},
    };
    for (const Case& k : cases) {
        Canvas c;
        TvDBDComment* comment = c.Add({40, 40});
        comment->Header->SetText("First\r\nSecond");
        // Drops the steps left by creating the comment, so the count that follows is that of
        // ApplyEditedText alone.
        c.model.ClearUndoFrom(0);
        comment->ApplyEditedText(k.edited);
        EXPECT_EQ(comment->Header->Text(), k.text) << k.what;
        EXPECT_EQ(c.model.UndoCount(), k.steps) << k.what;
    }
}

// Undo and redo of an edit give each text back whole, however long.
TEST(DiagramComments, UndoAndRedoGiveLongTextsBackWhole)
{
    QString longText;
    // Accented and Chinese characters make the UTF-8 form longer than the 5000 characters, so a
    // mix-up of byte and character counts would show.
    for (int i = 0; longText.size() < 5000; ++i)
        longText += QStringLiteral("line %1 of the comment \u00e9\u4e2d\r\n").arg(i);
    longText.truncate(5000);
    struct Case {
        const char* what;
        QString before;
        QString after;
    };
    // In the last case both texts share their first 4000 characters, so comparing or storing only
    // a shorter beginning would miss the edit.
    const Case cases[] = {
        {"long to short", longText, "short"},
        {"short to long", "short", longText},
        {"long to long", longText, longText.left(4000) + "edited"},
    };
    for (const Case& k : cases) {
        Canvas c;
        TvDBDComment* comment = c.Add({40, 40});
        comment->Header->SetText(k.before);
        c.page->Select(comment);
        c.DoubleClick(QPoint(80, 70));
        ASSERT_TRUE(comment->Editing()) << k.what;
        c.model.ClearUndoFrom(0);
        // The editor works with "\n" alone, so the expected text is converted on the way in and
        // must come back with "\r\n" when the edit ends.
        c.editor.Editor()->setPlainText(QString(k.after).replace("\r\n", "\n"));
        c.page->Select(comment);
        ASSERT_EQ(comment->Header->Text(), k.after) << k.what;
        ASSERT_EQ(c.model.UndoCount(), 1) << k.what;

        EXPECT_GE(c.model.Undo(), 1) << k.what;
        EXPECT_EQ(comment->Header->Text(), k.before) << k.what;
        EXPECT_GE(c.model.Redo(), 1) << k.what;
        EXPECT_EQ(comment->Header->Text(), k.after) << k.what;
        // The second undo shows that redo did not damage the stored earlier text.
        EXPECT_GE(c.model.Undo(), 1) << k.what;
        EXPECT_EQ(comment->Header->Text(), k.before) << k.what;
    }
    Canvas c;
    TvDBDComment* comment = c.Add({40, 40});
    comment->Header->SetText(longText);
    QString hint;
    comment->GetHint(hint);
    // The label is followed by a lone "\r", and the text is not shortened.
    EXPECT_EQ(hint, "Comment:\r" + longText);
}
