#pragma once

// A read-only SQL text in a sizeable dialog, and the dialog that shows a failed statement of
// a script run from a file with its position and message.

#include "shell/dialogs/DialogF.h"

class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;

namespace harlock {

class TBaseEditFrame;
class TMetaDatabase;

class TfmShowSQL : public TfmDialog {
    Q_OBJECT
public:
    explicit TfmShowSQL(QWidget* parent = nullptr);

    QString GetStorageSection(int kind) const override { return QStringLiteral("SQLText"); }
    void SetDatabase(TMetaDatabase* database);
    // The text, the caret at its start.
    void SetSQLText(const QString& text);
    void SetWordWrap(bool on);

    QWidget* paTop = nullptr;
    QLabel* laInfo = nullptr;
    TBaseEditFrame* frmSQL = nullptr;
    QWidget* paBottom = nullptr;
    QPushButton* buClose = nullptr;
};

class TfmScriptErrorSQL : public TfmShowSQL {
    Q_OBJECT
public:
    explicit TfmScriptErrorSQL(QWidget* parent = nullptr);

    QString GetStorageSection(int kind) const override { return QStringLiteral("ScriptErrorSQL"); }
    void SetPosition(int64_t position);
    void SetErrorMessage(const QString& message);
    // Marks the place the message names ("line N, column M") and puts the caret there.
    void ShowErrorPosition();
    // The position as shown: decimal, then 8 (or 16) hexadecimal digits.
    static QString PositionText(int64_t position);

    QLineEdit* edSQLPos = nullptr;
    QPlainTextEdit* mmErrorMsg = nullptr;

protected:
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
};

// Shows the failed statement modally; a test may take the dialog before it shows.
void ShowScriptErrorSQL(const QString& sql, const QString& message, TMetaDatabase* database,
                        int64_t position);
extern std::function<void(TfmScriptErrorSQL* dialog)> ScriptErrorDialogShowHook;

} // namespace harlock
