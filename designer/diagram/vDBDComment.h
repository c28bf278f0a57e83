#pragma once
// A free-text note on a diagram page: a dotted box edited in place with a double click.

#include "designer/diagram/vDBDItems.h"

#include <QPlainTextEdit>
#include <QPointer>

namespace harlock {

// The smallest comment.
constexpr int32_t vDBDCommentMinWidth = 150;
constexpr int32_t vDBDCommentMinHeight = 50;

QString vDBDDefaultCommentText();

class TvDBDComment : public TvDBDCustomItemsList {
    Q_OBJECT
public:
    TvDBDComment(TvDBDCustomModelPage* page, TvDBDComplexFloatObject* parent);
    ~TvDBDComment() override;
    static TvDBDAdderClass GetAdderClass();

    QPlainTextEdit* Editor() const { return FEditor; }
    bool Editing() const;
    // Opens the editor over the text on the canvas.
    void BeginEdit(QWidget* canvas);
    // Takes the editor's text and closes it.
    void EndEdit();
    void ApplyEditorLook();
    void SetDefaultText();

    void Realign() override;
    void ApplyOptions(bool full) override;
    void SetSelected(bool value) override;
    void GetHint(QString& text) override;
    void DblClick(IvDBDWindow* window, TMouseButton button, TShiftState shift, const QPoint& pointL,
                  const QPoint& point, int32_t hitKind) override;
    void SaveState(TvDBDUndoRecord& state) override;
    void RestoreState(const TvDBDUndoRecord& state) override;
    void RefreshAttributes() override {}
    TvDBDObjectAttr* GetObjectAttr() const override;
    TvDBDObjectType GetObjectType() const override { return vdbdComment; }

protected:
    void Created() override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QPointer<QPlainTextEdit> FEditor;
};

// Creates a comment where the canvas is clicked.
class TvDBDCommentAdder : public TvDBDFloatObjectAdder {
public:
    using TvDBDFloatObjectAdder::TvDBDFloatObjectAdder;
    TvDBDFloatObject* CreateObject() override;
};

} // namespace harlock
