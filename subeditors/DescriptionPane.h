#pragma once

// The description text of an edited object or item: a plain text editor with a change
// event that loading can suspend, and an event when the editor loses the focus.

#include <QWidget>

#include <functional>

class QPlainTextEdit;

namespace harlock {

class TDescriptionPane : public QWidget {
    Q_OBJECT
public:
    explicit TDescriptionPane(QWidget* parent = nullptr, const QString& name = {});

    QString Text() const;
    // Sets the text without firing OnChange; the pane is then not modified.
    void SetText(const QString& text);
    bool Modified() const;
    void SetModified(bool value);
    // Nested: OnChange stays quiet until every suspension is resumed.
    void SuspendChange() { ++FSuspended; }
    void ResumeChange();
    bool ChangeSuspended() const { return FSuspended > 0; }
    void SetReadOnly(bool value);
    QPlainTextEdit* Editor() const { return FEditor; }

    // A change by the user (or by code while not suspended).
    std::function<void()> OnChange;
    // The editor got or lost the focus.
    std::function<void()> OnEnter;
    std::function<void()> OnExit;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QPlainTextEdit* FEditor = nullptr;
    int FSuspended = 0;
};

} // namespace harlock
