#include "designer/window/vDBDCommentEditor.h"

#include "designer/core/vDBDClasses.h"
#include "widgets/core/Controls.h"

#include <QAbstractScrollArea>
#include <QEvent>

#include <functional>
#include <utility>

namespace harlock {

namespace {

// The editor widget: the canvas it sits on may delete it, and once its own destructor has
// begun it is no longer a text editor, so its owner stops watching it first.
class TCommentTextEdit final : public QPlainTextEdit {
public:
    std::function<void()> Going;
    ~TCommentTextEdit() override
    {
        if (Going)
            Going();
    }
};

} // namespace

TvDBDCommentEditor::TvDBDCommentEditor(QObject* parent) : QObject(parent) {}

TvDBDCommentEditor::~TvDBDCommentEditor()
{
    if (FComment)
        FComment->SetEditor(nullptr);
    if (FEditor) {
        static_cast<TCommentTextEdit*>(FEditor.data())->Going = nullptr;
        FEditor->removeEventFilter(this);
        delete FEditor;
    }
}

void TvDBDCommentEditor::Open(TvDBDComment* comment, QWidget* canvas)
{
    if (!comment || !canvas)
        return;
    FinishEdit();
    if (!FEditor) {
        auto* edit = new TCommentTextEdit;
        // Deleted with the canvas: the edit in progress ends unapplied, the comment freed of it.
        edit->Going = [this, edit] {
            edit->removeEventFilter(this);
            if (TvDBDComment* comment = std::exchange(FComment, nullptr))
                comment->SetEditor(nullptr);
        };
        FEditor = edit;
        FEditor->setLineWrapMode(QPlainTextEdit::WidgetWidth);
        FEditor->setTabChangesFocus(true);
        FEditor->setFrameShape(QFrame::NoFrame);
        FEditor->installEventFilter(this);
    }
    TvDBDSelectableObject* header = comment->Header;
    const TvDBDRect rect = header->GetRect();
    const int32_t pictureRight = header->PictureRectL().Right;
    const int32_t border = header->BorderWidth();
    TvDBDRect r;
    r.Left = rect.Left + pictureRight;
    r.Top = rect.Top + header->TextTop - 2;
    r.Right = r.Left + rect.Width() + 2 * border - pictureRight - 1;
    r.Bottom = r.Top + rect.Height() + 2 * border - header->TextTop;
    int32_t fontSize = header->Font().Size;
    TvDBDCustomModelPage* page = comment->Page();
    if (auto* window = dynamic_cast<IvDBDWindow*>(canvas);
        window && page && page->ViewPortCount() > 0)
        if (TvDBDPageViewPort* port = page->GetViewPort(window)) {
            r = port->Scaling.LtoDRect(r);
            fontSize = port->Scaling.LtoD(fontSize);
        }
    // The editor takes the header's look.
    FEditor->setFont(vDBDFontToQFont(header->Font(), fontSize));
    QPalette palette = FEditor->palette();
    palette.setColor(QPalette::Base, ColorToQColor(header->GetBrushColor()));
    palette.setColor(QPalette::Text, ColorToQColor(header->GetFontColor()));
    FEditor->setPalette(palette);
    FEditor->setPlainText(
        QString(header->Text()).replace(QLatin1String("\r\n"), QLatin1String("\n")));
    QWidget* target = canvas;
    if (auto* area = qobject_cast<QAbstractScrollArea*>(canvas))
        target = area->viewport();
    FEditor->setParent(target);
    FEditor->setGeometry(r.ToQRect());
    FComment = comment;
    comment->SetEditor(this);
    FEditor->show();
    if (FEditor->isEnabled())
        FEditor->setFocus(Qt::OtherFocusReason);
}

void TvDBDCommentEditor::FinishEdit()
{
    // Cleared first: hiding the editor moves the focus, which ends the edit again.
    QPointer<TvDBDComment> comment = std::exchange(FComment, nullptr);
    if (!comment)
        return;
    comment->SetEditor(nullptr);
    const QString text = FEditor ? FEditor->toPlainText() : QString();
    if (FEditor)
        FEditor->hide();
    if (comment)
        comment->ApplyEditedText(text);
}

bool TvDBDCommentEditor::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::FocusOut && FEditor && watched == FEditor.data())
        FinishEdit();
    return QObject::eventFilter(watched, event);
}

} // namespace harlock
