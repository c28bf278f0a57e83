#include "designer/diagram/vDBDComment.h"

#include "widgets/core/Controls.h"

#include <QEvent>
#include <QPlainTextEdit>

namespace harlock {

QString vDBDDefaultCommentText()
{
    return QStringLiteral("Comment\r\nDouble click to edit");
}

TvDBDComment::TvDBDComment(TvDBDCustomModelPage* page, TvDBDComplexFloatObject* parent)
    : TvDBDCustomItemsList(page, parent)
{
}

void TvDBDComment::Created()
{
    TvDBDCustomItemsList::Created();
    TvDBDCustomModel* model = Model();
    const bool undo = model ? model->UndoDisabled : false;
    if (model)
        model->UndoDisabled = true;
    SetName(GUID);
    Header->SetPenStyle(psDot);
    Header->SetPenWidth(1);
    Header->SetAutoSize(false);
    SetDefaultText();
    const TvDBDModelOptions* options = ItemOptions();
    Header->SetPicture(options ? options->Graphic(opCommentIcon) : nullptr);
    Header->CenterPicture = false;
    Header->SetWordWrap(true);
    Header->TextTop = 4;
    TvDBDComplexFloatObject::RemoveChild(Body);
    TvDBDComplexFloatObject::RemoveChild(Shadow);
    Body->SetVisible(false);
    Body->SetWidthL(0);
    Body->SetHeightL(0);
    FEditor = new QPlainTextEdit;
    FEditor->setLineWrapMode(QPlainTextEdit::WidgetWidth);
    FEditor->setTabChangesFocus(true);
    FEditor->setFrameShape(QFrame::NoFrame);
    FEditor->hide();
    FEditor->installEventFilter(this);
    ApplyEditorLook();
    if (model)
        model->UndoDisabled = undo;
}

TvDBDComment::~TvDBDComment()
{
    if (FEditor) {
        FEditor->removeEventFilter(this);
        delete FEditor;
    }
    // Body and shadow left the children: free them here.
    delete Body;
    delete Shadow;
}

TvDBDAdderClass TvDBDComment::GetAdderClass()
{
    return [](TvDBDCustomModel* model, const TvDBDFloatObjectClass& objectClass) {
        return std::make_unique<TvDBDCommentAdder>(model, objectClass);
    };
}

TvDBDObjectAttr* TvDBDComment::GetObjectAttr() const
{
    return Page() ? Page()->Options()->ObjectAttr(vdbdComment) : nullptr;
}

void TvDBDComment::SetDefaultText()
{
    Header->SetText(vDBDDefaultCommentText());
}

void TvDBDComment::ApplyEditorLook()
{
    if (const TvDBDObjectAttr* look = GetObjectAttr()) {
        Header->BeginUpdate();
        Header->ApplyObjectAttr(look);
        Header->SetPenWidth(1);
        Header->EndUpdate();
    }
    if (!FEditor)
        return;
    FEditor->setFont(vDBDFontToQFont(Header->Font(), Header->Font().Size));
    QPalette palette = FEditor->palette();
    palette.setColor(QPalette::Base, ColorToQColor(Header->GetBrushColor()));
    palette.setColor(QPalette::Text, ColorToQColor(Header->GetFontColor()));
    FEditor->setPalette(palette);
}

void TvDBDComment::ApplyOptions(bool full)
{
    const TvDBDModelOptions* options = ItemOptions();
    Header->SetPicture(options && options->GetShowEntIcons() ? options->Graphic(opCommentIcon)
                                                             : nullptr);
    Header->SetPenWidth(1);
    TvDBDCustomItemsList::ApplyOptions(full);
    ApplyEditorLook();
}

void TvDBDComment::Realign()
{
    TvDBDCustomItemsList::Realign();
    Header->DoAutoSize();
    const int32_t b = ResizeFrame->BorderWidth();
    Header->BeginUpdate();
    if (SizeBox.Right != 0) {
        SizeBox.Right = SizeBox.Left + std::max(SizeBox.Width(), vDBDCommentMinWidth);
        SizeBox.Bottom = SizeBox.Top + std::max(SizeBox.Height(), vDBDCommentMinHeight);
        Header->SetWidthL(SizeBox.Width() - b);
        Header->SetHeightL(SizeBox.Height() - b);
    }
    Header->SetWidthL(std::max(Header->RectL().Width(), vDBDCommentMinWidth));
    Header->SetHeightL(std::max(Header->RectL().Height(), vDBDCommentMinHeight));
    Header->EndUpdate();
    ResizeFrame->BeginUpdate();
    ResizeFrame->SetWidthL(Header->RectL().Width() + b);
    ResizeFrame->SetHeightL(Header->RectL().Height() + b);
    ResizeFrame->EndUpdate();
    CalcObjRect();
    if (TvDBDHostModel* model = HostModel())
        model->DoChange(this);
}

bool TvDBDComment::Editing() const
{
    return FEditor && FEditor->isVisible();
}

void TvDBDComment::BeginEdit(QWidget* canvas)
{
    if (!FEditor)
        return;
    if (Selected() && Page())
        Page()->RemoveFromSelection(this), TvDBDCustomItemsList::SetSelected(false);
    const TvDBDRect header = Header->GetRect();
    const int32_t pictureRight = Header->PictureRectL().Right;
    const int32_t border = Header->BorderWidth();
    TvDBDRect r;
    r.Left = header.Left + pictureRight;
    r.Top = header.Top + Header->TextTop - 2;
    r.Right = r.Left + header.Width() + 2 * border - pictureRight - 1;
    r.Bottom = r.Top + header.Height() + 2 * border - Header->TextTop;
    FEditor->setParent(canvas);
    FEditor->setPlainText(
        QString(Header->Text()).replace(QLatin1String("\r\n"), QLatin1String("\n")));
    if (Page())
        Page()->ClearSelection();
    auto* window = dynamic_cast<IvDBDWindow*>(canvas);
    if (Page() && Page()->ViewPortCount() > 0 && window) {
        if (TvDBDPageViewPort* port = Page()->GetViewPort(window)) {
            r = port->Scaling.LtoDRect(r);
            FEditor->setFont(
                vDBDFontToQFont(Header->Font(), port->Scaling.LtoD(Header->Font().Size)));
        }
    }
    QWidget* target = canvas;
    if (auto* area = qobject_cast<QAbstractScrollArea*>(canvas))
        target = area->viewport();
    FEditor->setParent(target);
    FEditor->setGeometry(r.ToQRect());
    FEditor->show();
    if (FEditor->isEnabled())
        FEditor->setFocus(Qt::OtherFocusReason);
}

void TvDBDComment::EndEdit()
{
    if (!FEditor || !FEditor->isVisible())
        return;
    QString text = FEditor->toPlainText();
    text.replace(QLatin1Char('\n'), QLatin1String("\r\n"));
    if (text != Header->Text() && OnBeforeChange)
        OnBeforeChange(this);
    BeginUpdate();
    if (text.isEmpty())
        SetDefaultText();
    else
        Header->SetText(text);
    Changed();
    EndUpdate();
    FEditor->hide();
    Realign();
}

bool TvDBDComment::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == FEditor && event->type() == QEvent::FocusOut) {
        EndEdit();
        return false;
    }
    return TvDBDCustomItemsList::eventFilter(watched, event);
}

void TvDBDComment::SetSelected(bool value)
{
    TvDBDCustomItemsList::SetSelected(value);
    if (value && FEditor && FEditor->isVisible())
        EndEdit();
    ResizeFrame->SetVisible(Selected());
}

void TvDBDComment::GetHint(QString& text)
{
    text = QStringLiteral("Comment:\r") + Header->Text();
}

void TvDBDComment::DblClick(IvDBDWindow* window, TMouseButton, TShiftState, const QPoint&,
                            const QPoint&, int32_t)
{
    BeginEdit(dynamic_cast<QWidget*>(window));
}

void TvDBDComment::SaveState(TvDBDUndoRecord& state)
{
    TvDBDCustomItemsList::SaveState(state);
    state.Extra.insert(QStringLiteral("Text"), Header->Text());
}

void TvDBDComment::RestoreState(const TvDBDUndoRecord& state)
{
    try {
        TvDBDCustomItemsList::RestoreState(state);
    } catch (...) {
        Realign();
        throw;
    }
    Header->SetText(state.Extra.value(QStringLiteral("Text")).toString());
    Realign();
}

TvDBDFloatObject* TvDBDCommentAdder::CreateObject()
{
    TvDBDCustomModel* model = Model;
    if (!model->CurrentPage())
        return nullptr;
    model->UndoDisabled = true;
    TvDBDComment* comment = nullptr;
    try {
        comment = TvDBDFloatObject::New<TvDBDComment>(model->CurrentPage(), nullptr);
        comment->MoveTo(ClickPointL);
    } catch (...) {
        model->UndoDisabled = false;
        throw;
    }
    model->UndoDisabled = false;
    if (comment->OnBeforeChange)
        comment->OnBeforeChange(comment);
    return comment;
}

} // namespace harlock
