/*
 * Reads and writes the text form of a column's array bounds and runs the small dialog that edits
 * one pair of them. ShowDimensionEdit creates the dialog and Execute fills it, but the check sits
 * in done: OK passes through FormCloseQuery and CheckDimensionBounds, and a refused pair leaves
 * the dialog open. The caller's values are replaced after an accepted OK.
 */
#include "subeditors/DimensionEditF.h"

#include "foundation/locale/LanguageSource.h"
#include "shell/TolvBaseF.h"
#include "shell/dialogs/OkCancelFr.h"
#include "shell/dialogs/dnDialogs.h"
#include "widgets/core/Controls.h"

#include <QGridLayout>
#include <QIntValidator>
#include <QLabel>
#include <QLineEdit>
#include <QStringList>
#include <QVBoxLayout>

#include <memory>

namespace harlock {

namespace {

constexpr int MaxBound = 2147483647;

// Blanks around the number are dropped. An empty text, other characters or a number outside the
// int range fail, and toInt then leaves 0 in value, so callers have to look at the result first.
bool ReadInt(const QString& text, int& value)
{
    bool ok = false;
    value = text.trimmed().toInt(&ok);
    return ok;
}

} // namespace

// The brackets are optional. "[2:8,5]" gives the rows 2 to 8 and 1 to 5, while "[2:8,x,3]" gives
// just the first, as the rows read before a bad part are kept.
QList<TColumnDimension> ParseColumnDimensions(const QString& text)
{
    QString inner = text.trimmed();
    if (inner.startsWith(QLatin1Char('[')))
        inner.remove(0, 1);
    if (inner.endsWith(QLatin1Char(']')))
        inner.chop(1);
    QList<TColumnDimension> rows;
    if (inner.trimmed().isEmpty())
        return rows;
    for (const QString& part : inner.split(QLatin1Char(','))) {
        // A part without a colon is an upper bound alone, so lower keeps this 1.
        int lower = 1;
        int upper = 0;
        const qsizetype colon = part.indexOf(QLatin1Char(':'));
        if (colon >= 0) {
            if (!ReadInt(part.left(colon), lower) || lower < 0)
                break;
            if (!ReadInt(part.mid(colon + 1), upper))
                break;
        } else if (!ReadInt(part, upper)) {
            break;
        }
        if (upper <= 0)
            break;
        rows.append({lower, upper});
    }
    return rows;
}

QString FormatColumnDimensions(const QList<TColumnDimension>& rows)
{
    if (rows.isEmpty())
        return {};
    QStringList parts;
    for (const TColumnDimension& row : rows)
        parts << QStringLiteral("%1:%2").arg(row.first).arg(row.second);
    return QLatin1Char('[') + parts.join(QLatin1Char(',')) + QLatin1Char(']');
}

int BoundValueOf(const QString& text)
{
    int value = -1;
    // ReadInt has overwritten value with 0 on failure, so the -1 must be returned explicitly or a
    // bad text would pass as bound 0.
    if (!ReadInt(text, value))
        return -1;
    return value;
}

// The lower text is checked first, so the message names it when both are bad. A typed negative
// number is refused by the same test as a text that is no number. Equal bounds are refused too: 5
// and 5 fails, 0 and 1 passes.
QString CheckDimensionBounds(const QString& lowerText, const QString& upperText)
{
    const QString invalid = LocalizeMessage(QStringLiteral("sInvalidBoundValueFmt"),
                                            QStringLiteral("Invalid bound value: '%s'"));
    const int lower = BoundValueOf(lowerText);
    if (lower < 0)
        return QString(invalid).replace(QStringLiteral("%s"), lowerText);
    const int upper = BoundValueOf(upperText);
    if (upper < 0)
        return QString(invalid).replace(QStringLiteral("%s"), upperText);
    if (lower >= upper)
        return LocalizeMessage(QStringLiteral("sIllegalBounds"),
                               QStringLiteral("Illegal array dimension range"));
    return {};
}

// One hook serves all the dialogs. It is returned by reference so that it can be assigned, and
// while it is empty FormCloseQuery shows the message itself.
std::function<void(const QString& text)>& TfmDimensionEdit::ErrorHook()
{
    static std::function<void(const QString& text)> hook;
    return hook;
}

TfmDimensionEdit::TfmDimensionEdit(QWidget* parent) : TfmDialog(parent)
{
    setObjectName(QStringLiteral("fmDimensionEdit"));
    setWindowTitle(QStringLiteral("Dimension"));
    HelpContext = 54441;
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(8, 8, 8, 8);
    auto* grid = new QGridLayout;
    laLBound = Named("laLBound", new QLabel(QStringLiteral("Lower bound:"), this));
    edLBound = Named("edLBound", new QLineEdit(this));
    laUBound = Named("laUBound", new QLabel(QStringLiteral("Upper bound:"), this));
    edUBound = Named("edUBound", new QLineEdit(this));
    // Any text is taken while typing; the bounds are checked when OK closes the dialog.
    for (QLineEdit* edit : {edLBound, edUBound})
        edit->setMaxLength(11);
    laLBound->setBuddy(edLBound);
    laUBound->setBuddy(edUBound);
    grid->addWidget(laLBound, 0, 0);
    grid->addWidget(edLBound, 0, 1);
    grid->addWidget(laUBound, 1, 0);
    grid->addWidget(edUBound, 1, 1);
    outer->addLayout(grid);
    outer->addStretch(1);
    frmOkCancel = Named("frmOkCancel", CreateForm<TOkCancelFrame>(this));
    outer->addWidget(frmOkCancel);
    resize(260, 130);
}

bool TfmDimensionEdit::Execute(int& lower, int& upper)
{
    edLBound->setText(QString::number(lower));
    edUBound->setText(QString::number(upper));
    if (exec() != QDialog::Accepted)
        return false;
    // An accepted result means that FormCloseQuery passed these same texts, so both parse to 0 or
    // more here.
    lower = qBound(0, BoundValueOf(edLBound->text()), MaxBound);
    upper = qBound(0, BoundValueOf(edUBound->text()), MaxBound);
    return true;
}

bool TfmDimensionEdit::FormCloseQuery(int result)
{
    if (result != QDialog::Accepted)
        return true;
    const QString message = CheckDimensionBounds(edLBound->text(), edUBound->text());
    if (message.isEmpty())
        return true;
    if (ErrorHook())
        ErrorHook()(message);
    else
        ErrorMessage(message);
    return false;
}

// QDialog's accept and reject both end in done, so returning before the base call keeps the dialog
// open with the typed text. Cancel is let through unchecked.
void TfmDimensionEdit::done(int result)
{
    if (!FormCloseQuery(result))
        return;
    TfmDialog::done(result);
}

bool ShowDimensionEdit(int& lower, int& upper)
{
    // The dialog has the main form as its parent, yet the pointer frees it on return instead of
    // leaving it until the main form goes.
    std::unique_ptr<TfmDimensionEdit> form(CreateForm<TfmDimensionEdit>(GetMainForm()));
    return form->Execute(lower, upper);
}

} // namespace harlock
