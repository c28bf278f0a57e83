#pragma once
// A free-text note on a diagram page: a dotted box edited in place with a double click.

#include "designer/diagram/vDBDItems.h"

namespace harlock {

// The smallest comment.
constexpr int32_t vDBDCommentMinWidth = 150;
constexpr int32_t vDBDCommentMinHeight = 50;

QString vDBDDefaultCommentText();

// The in-place editor a window opens over a comment when the model asks for it
// (TvDBDModelEvents::OnEditComment).
class IvDBDCommentEditor {
public:
    virtual ~IvDBDCommentEditor() = default;
    // Hands the edited text to the comment (ApplyEditedText) and closes.
    virtual void FinishEdit() = 0;
};

class TvDBDComment : public TvDBDCustomItemsList {
    Q_OBJECT
public:
    TvDBDComment(TvDBDCustomModelPage* page, TvDBDComplexFloatObject* parent);
    ~TvDBDComment() override;
    static TvDBDAdderClass GetAdderClass();

    // The editor open over the comment, or nullptr; the editor sets and clears it.
    IvDBDCommentEditor* Editor() const { return FEditor; }
    void SetEditor(IvDBDCommentEditor* editor) { FEditor = editor; }
    bool Editing() const { return FEditor != nullptr; }
    // Asks the model's host to open an editor over the text on the canvas.
    void BeginEdit(QWidget* canvas);
    // Takes the open editor's text and closes it.
    void EndEdit();
    // The text an editor ends with: a change is one undo step; an empty text is the default.
    void ApplyEditedText(const QString& text);
    // Gives the header the comment look.
    void ApplyEditorLook();
    void SetDefaultText();

    void Realign() override;
    void ApplyOptions(bool full) override;
    void SetSelected(bool value) override;
    void GetHint(QString& text) override;
    void DblClick(IvDBDWindow* window, Qt::MouseButton button, Qt::MouseButtons buttons,
                  Qt::KeyboardModifiers modifiers, const QPoint& pointL, const QPoint& point,
                  int32_t hitKind) override;
    void SaveState(TvDBDUndoRecord& state) override;
    void RestoreState(const TvDBDUndoRecord& state) override;
    void RefreshAttributes() override {}
    TvDBDObjectAttr* GetObjectAttr() const override;
    TvDBDObjectType GetObjectType() const override { return vdbdComment; }

protected:
    void Created() override;

private:
    IvDBDCommentEditor* FEditor = nullptr;
};

// Creates a comment where the canvas is clicked.
class TvDBDCommentAdder : public TvDBDFloatObjectAdder {
public:
    using TvDBDFloatObjectAdder::TvDBDFloatObjectAdder;
    TvDBDFloatObject* CreateObject() override;
};

} // namespace harlock
