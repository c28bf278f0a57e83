#pragma once
// The in-place editor of a diagram comment: a plain-text editor over the comment's text on
// the canvas, opened when the model asks for it.

#include "designer/diagram/vDBDComment.h"

#include <QObject>
#include <QPlainTextEdit>
#include <QPointer>

namespace harlock {

class TvDBDCommentEditor : public QObject, public IvDBDCommentEditor {
    Q_OBJECT
public:
    explicit TvDBDCommentEditor(QObject* parent = nullptr);
    ~TvDBDCommentEditor() override;

    // Opens over the comment's text on the canvas (on its view port when it scrolls); an edit
    // still open on another comment ends first.
    void Open(TvDBDComment* comment, QWidget* canvas);
    // Hands the text to the comment and closes; also when the editor loses the focus.
    void FinishEdit() override;
    QPlainTextEdit* Editor() const { return FEditor; }
    TvDBDComment* Comment() const { return FComment; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QPointer<TvDBDComment> FComment;
    QPointer<QPlainTextEdit> FEditor;
};

} // namespace harlock
