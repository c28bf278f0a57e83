/*
 * Shows SQL text in a resizable read-only dialog, and in a variant for failed statements that adds
 * the position and the error message above it. The variant fills the top panel that the base
 * dialog creates and hides. ShowScriptErrorSQL sets text and message before the dialog appears,
 * because the show event reads a line and column out of the message and moves the caret in the
 * loaded text.
 */
#include "script/ShowSQLF.h"

#include "metamodel/core/MetaDatabases.h"
#include "sqleditor/EditFm.h"
#include "sqleditor/control/SQLUniMemo.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QVBoxLayout>

namespace harlock {

// When set, it receives the filled dialog in place of the modal run. The dialog lives on the
// caller's stack, so the pointer must not be kept after the hook returns.
std::function<void(TfmScriptErrorSQL*)> ScriptErrorDialogShowHook;

TfmShowSQL::TfmShowSQL(QWidget* parent) : TfmDialog(parent)
{
    setObjectName(QStringLiteral("fmShowSQL"));
    setWindowTitle(QStringLiteral("SQL Text"));
    setSizeGripEnabled(true);
    setWindowFlags(windowFlags() | Qt::WindowSystemMenuHint | Qt::WindowMaximizeButtonHint);
    setMinimumSize(300, 200);
    resize(560, 400);
    auto* box = new QVBoxLayout(this);
    paTop = new QWidget(this);
    paTop->setObjectName(QStringLiteral("paTop"));
    auto* top = new QVBoxLayout(paTop);
    top->setContentsMargins(0, 0, 0, 0);
    laInfo = new QLabel(paTop);
    laInfo->setObjectName(QStringLiteral("laInfo"));
    top->addWidget(laInfo);
    paTop->hide();
    box->addWidget(paTop);
    frmSQL = new TEditFrame(this);
    frmSQL->setObjectName(QStringLiteral("frmSQL"));
    frmSQL->SetReadOnly(true);
    box->addWidget(frmSQL, 1);
    paBottom = new QWidget(this);
    paBottom->setObjectName(QStringLiteral("paBottom"));
    auto* bottom = new QHBoxLayout(paBottom);
    bottom->setContentsMargins(0, 0, 0, 0);
    bottom->addStretch();
    buClose = new QPushButton(QStringLiteral("Close"), paBottom);
    buClose->setObjectName(QStringLiteral("buClose"));
    connect(buClose, &QPushButton::clicked, this, &QDialog::accept);
    bottom->addWidget(buClose);
    box->addWidget(paBottom);
}

void TfmShowSQL::SetDatabase(TMetaDatabase* database)
{
    frmSQL->SetDatabase(database);
}

void TfmShowSQL::SetSQLText(const QString& text)
{
    // The editor control ignores text changes while it is read-only, so the lock is lifted just
    // for the load.
    frmSQL->SetReadOnly(false);
    frmSQL->SetText(text);
    frmSQL->SetReadOnly(true);
    frmSQL->smmEdit()->SetSelStart(0);
}

void TfmShowSQL::SetWordWrap(bool on)
{
    frmSQL->smmEdit()->setWrapMode(on ? QsciScintilla::WrapWord : QsciScintilla::WrapNone);
}

TfmScriptErrorSQL::TfmScriptErrorSQL(QWidget* parent) : TfmShowSQL(parent)
{
    setObjectName(QStringLiteral("fmScriptErrorSQL"));
    setWindowTitle(QStringLiteral("Error in SQL Statement"));
    laInfo->hide();
    // The cast is unchecked and depends on the base constructor giving paTop a QVBoxLayout; change
    // both together.
    auto* top = static_cast<QVBoxLayout*>(paTop->layout());
    auto* laPos = new QLabel(QStringLiteral("Statement position in the file"), paTop);
    edSQLPos = new QLineEdit(paTop);
    edSQLPos->setObjectName(QStringLiteral("edSQLPos"));
    edSQLPos->setReadOnly(true);
    laPos->setBuddy(edSQLPos);
    auto* laMsg = new QLabel(QStringLiteral("Error message"), paTop);
    mmErrorMsg = new QPlainTextEdit(paTop);
    mmErrorMsg->setObjectName(QStringLiteral("mmErrorMsg"));
    mmErrorMsg->setReadOnly(true);
    mmErrorMsg->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    // Mouse events of a text edit go to its viewport, so a filter on mmErrorMsg itself would miss
    // the double-click.
    mmErrorMsg->viewport()->installEventFilter(this);
    laMsg->setBuddy(mmErrorMsg);
    auto* laSQL = new QLabel(QStringLiteral("SQL text"), paTop);
    top->addWidget(laPos);
    top->addWidget(edSQLPos);
    top->addWidget(laMsg);
    top->addWidget(mmErrorMsg);
    top->addWidget(laSQL);
    // With the top panel fixed, extra height from resizing goes to the SQL editor.
    paTop->setFixedHeight(112 + 60);
    paTop->show();
}

QString TfmScriptErrorSQL::PositionText(int64_t position)
{
    // Eight hex digits cover values up to 0xFFFFFFFF; larger and negative ones take sixteen. 255
    // gives "255 (0x000000FF)", and -1 gives "-1 (0xFFFFFFFFFFFFFFFF)" through the unsigned cast.
    const int digits = position >= 0 && position <= 0xFFFFFFFFLL ? 8 : 16;
    return QStringLiteral("%1 (0x%2)")
        .arg(position)
        .arg(QString::number(quint64(position), 16).toUpper().rightJustified(digits, u'0'));
}

void TfmScriptErrorSQL::SetPosition(int64_t position)
{
    edSQLPos->setText(PositionText(position));
}

void TfmScriptErrorSQL::SetErrorMessage(const QString& message)
{
    mmErrorMsg->setPlainText(message);
}

void TfmScriptErrorSQL::ShowErrorPosition()
{
    static const QRegularExpression place(QStringLiteral("line\\s+(-?\\d+),\\s*col(?:umn)?\\s+(-?\\d+)"),
                                          QRegularExpression::CaseInsensitiveOption);
    const QRegularExpressionMatch match = place.match(mmErrorMsg->toPlainText());
    TSQLUniMemo* memo = frmSQL->smmEdit();
    if (match.hasMatch()) {
        const int line = match.captured(1).toInt();
        const int column = match.captured(2).toInt();
        // Numbers too large for int come back from toInt as 0 and fail here too, leaving the caret
        // where it was.
        if (line >= 1 && column >= 1 && line <= memo->lines()) {
            memo->SetCaretPos(QPoint(column - 1, line - 1));
            memo->ensureCursorVisible();
        }
    }
    // Focus moves to the SQL text even when no usable place was found.
    memo->setFocus();
}

void TfmScriptErrorSQL::showEvent(QShowEvent* event)
{
    TfmShowSQL::showEvent(event);
    ShowErrorPosition();
}

bool TfmScriptErrorSQL::eventFilter(QObject* watched, QEvent* event)
{
    // The event is still passed on, so a double-click also selects a word in the message as usual.
    if (watched == mmErrorMsg->viewport() && event->type() == QEvent::MouseButtonDblClick)
        ShowErrorPosition();
    return TfmShowSQL::eventFilter(watched, event);
}

void ShowScriptErrorSQL(const QString& sql, const QString& message, TMetaDatabase* database,
                        int64_t position)
{
    TfmScriptErrorSQL dialog;
    dialog.AfterConstruction();
    dialog.SetDatabase(database);
    dialog.SetWordWrap(false);
    dialog.SetSQLText(sql);
    dialog.SetPosition(position);
    dialog.SetErrorMessage(message);
    if (ScriptErrorDialogShowHook) {
        ScriptErrorDialogShowHook(&dialog);
        return;
    }
    dialog.exec();
}

} // namespace harlock
