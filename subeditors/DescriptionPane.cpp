/*
 * Wraps a plain text editor as a description field and turns its text and focus events into the
 * OnChange, OnEnter and OnExit callbacks. Text changes arrive through textChanged, and the
 * FSuspended counter decides whether they go on to OnChange. SetText loads inside a suspension and
 * then clears the document's modified flag.
 */
#include "subeditors/DescriptionPane.h"

#include <QEvent>
#include <QPlainTextEdit>
#include <QVBoxLayout>

namespace harlock {

TDescriptionPane::TDescriptionPane(QWidget* parent, const QString& name) : QWidget(parent)
{
    setObjectName(name.isEmpty() ? QStringLiteral("frmDesc") : name);
    auto* box = new QVBoxLayout(this);
    box->setContentsMargins(0, 0, 0, 0);
    FEditor = new QPlainTextEdit(this);
    FEditor->setObjectName(QStringLiteral("mmDesc"));
    FEditor->setTabChangesFocus(true);
    box->addWidget(FEditor);
    setFocusProxy(FEditor);
    FEditor->installEventFilter(this);
    connect(FEditor, &QPlainTextEdit::textChanged, this, [this] {
        if (FSuspended == 0 && OnChange)
            OnChange();
    });
}

QString TDescriptionPane::Text() const
{
    return FEditor->toPlainText();
}

void TDescriptionPane::SetText(const QString& text)
{
    // The suspension has to enclose setPlainText, which emits textChanged. A suspension begun by
    // the caller stays in force afterwards, as ResumeChange takes off one level.
    SuspendChange();
    FEditor->setPlainText(text);
    ResumeChange();
    SetModified(false);
}

bool TDescriptionPane::Modified() const
{
    return FEditor->document()->isModified();
}

void TDescriptionPane::SetModified(bool value)
{
    FEditor->document()->setModified(value);
}

void TDescriptionPane::ResumeChange()
{
    // A surplus resume is ignored: a count below zero would silence OnChange, whose handler tests
    // for exactly 0.
    if (FSuspended > 0)
        --FSuspended;
}

void TDescriptionPane::SetReadOnly(bool value)
{
    FEditor->setReadOnly(value);
}

bool TDescriptionPane::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == FEditor) {
        if (event->type() == QEvent::FocusIn && OnEnter)
            OnEnter();
        else if (event->type() == QEvent::FocusOut && OnExit)
            OnExit();
    }
    return QWidget::eventFilter(watched, event);
}

} // namespace harlock
