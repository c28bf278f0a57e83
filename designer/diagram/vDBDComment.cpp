/*
 * Puts a text comment on a diagram page, using an items list cut down to its header: body and
 * shadow leave the children, and the header carries the text. Editing starts in BeginEdit, which
 * passes the work to the model's handler; ApplyEditedText writes the result back and ends in
 * Realign, which fits header and frame to each other. Undo records add the header text to the
 * state of the base, and an adder places new comments at the clicked point.
 */
#include "designer/diagram/vDBDComment.h"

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
    // The old value is put back at the end, so a caller that had already disabled undo, as
    // CreateObject does, finds it still disabled.
    const bool undo = model ? model->UndoDisabled : false;
    if (model)
        model->UndoDisabled = true;
    SetName(GUID);
    Header->SetPenStyle(Qt::DotLine);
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
    ApplyEditorLook();
    if (model)
        model->UndoDisabled = undo;
}

TvDBDComment::~TvDBDComment()
{
    // Body and shadow left the children: free them here.
    delete Body;
    delete Shadow;
}

TvDBDAdderClass TvDBDComment::GetAdderClass()
{
    // Nothing is captured, so the returned function does not depend on this comment staying alive.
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
        TUpdateGuard lock(Header);
        Header->ApplyObjectAttr(look);
        // Set after the attributes, so the width is 1 whatever they carry.
        Header->SetPenWidth(1);
    }
}

void TvDBDComment::ApplyOptions(bool full)
{
    const TvDBDModelOptions* options = ItemOptions();
    Header->SetPicture(options && options->GetShowEntIcons() ? options->Graphic(opCommentIcon)
                                                             : nullptr);
    Header->SetPenWidth(1);
    TvDBDCustomItemsList::ApplyOptions(full);
    // Comes last so that the comment's own attributes win over what the base call applied.
    ApplyEditorLook();
}

void TvDBDComment::Realign()
{
    TvDBDCustomItemsList::Realign();
    Header->DoAutoSize();
    const int32_t b = ResizeFrame->BorderWidth();
    Header->BeginUpdate();
    // A right edge of 0 means no size has been set, and the header keeps its automatic size.
    if (SizeBox.Right != 0) {
        SizeBox.Right = SizeBox.Left + std::max(SizeBox.Width(), vDBDCommentMinWidth);
        SizeBox.Bottom = SizeBox.Top + std::max(SizeBox.Height(), vDBDCommentMinHeight);
        // The box includes the border, the header does not: with a border of 4 and a minimum of
        // 100, a box 200 wide gives a header of 196 and a frame of 200.
        Header->SetWidthL(SizeBox.Width() - b);
        Header->SetHeightL(SizeBox.Height() - b);
    }
    // Taking off the border can fall below the minimum, as can the automatic size: in the same
    // example a box of 100 gives 96, raised here to 100.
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

void TvDBDComment::BeginEdit(QWidget* canvas)
{
    if (FEditor)
        return;
    if (Selected() && Page())
        Page()->RemoveFromSelection(this), TvDBDCustomItemsList::SetSelected(false);
    if (Page())
        Page()->ClearSelection();
    if (TvDBDHostModel* model = HostModel(); model && model->OnEditComment)
        model->OnEditComment(this, canvas);
}

void TvDBDComment::EndEdit()
{
    if (FEditor)
        FEditor->FinishEdit();
}

void TvDBDComment::ApplyEditedText(const QString& edited)
{
    // Line ends are first reduced to \n, then all widened, so "a\r\nb\nc" becomes "a\r\nb\r\nc"
    // without a doubled \r.
    QString text = edited;
    text.replace(QLatin1String("\r\n"), QLatin1String("\n"))
        .replace(QLatin1Char('\n'), QLatin1String("\r\n"));
    // Raised before the header is touched, so the handler still sees the old text.
    if (text != Header->Text() && OnBeforeChange)
        OnBeforeChange(this);
    {
        TUpdateGuard lock(this);
        if (text.isEmpty())
            SetDefaultText();
        else
            Header->SetText(text);
        Changed();
    }
    Realign();
}

void TvDBDComment::SetSelected(bool value)
{
    TvDBDCustomItemsList::SetSelected(value);
    if (value && FEditor)
        EndEdit();
    // Reads the state back instead of using the argument, so the frame follows what the base call
    // really set.
    ResizeFrame->SetVisible(Selected());
}

void TvDBDComment::GetHint(QString& text)
{
    text = QStringLiteral("Comment:\r") + Header->Text();
}

void TvDBDComment::DblClick(IvDBDWindow* window, Qt::MouseButton, Qt::MouseButtons,
                            Qt::KeyboardModifiers, const QPoint&, const QPoint&, int32_t)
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
        // A failed restore still leaves header and frame fitted to each other; the text stays as
        // it was.
        Realign();
        throw;
    }
    // A record without this key gives an empty text, not the default one.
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
    // Raised once undo is enabled again and the comment stands in its place.
    if (comment->OnBeforeChange)
        comment->OnBeforeChange(comment);
    return comment;
}

} // namespace harlock
