/*
 * Builds a dialog that edits one debugger variable in place and writes the result back through the
 * pointer it was given. Panels for numbers, dates and times, text and booleans are created hidden;
 * SetVariable fills and shows the one that fits the field type. On OK, done() stores null or calls
 * StoreValue, and a value that does not convert keeps the dialog open. ShowModifyVar obtains the
 * form through the form creator registry, so InstallModifyVariable has to run before it can show
 * anything.
 */
#include "script/debug/ModifyVarF.h"

#include "foundation/locale/LanguageSource.h"
#include "metamodel/servers/CreatorNames.h"
#include "metamodel/servers/ServerKind.h"
#include "platform/Clock.h"
#include "script/debug/DebugVars.h"
#include "shell/TolvBaseF.h"
#include "shell/dialogs/OkCancelFr.h"
#include "shell/dialogs/dnDialogs.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QDateTime>
#include <QLabel>
#include <QLineEdit>
#include <QTimeEdit>
#include <QVBoxLayout>

#include <limits>

namespace harlock {

// Returns a reference to a function-local static, so a caller installs a hook by assigning to the
// result. While it is empty, done() falls back to ErrorMessage.
std::function<void(const QString& text)>& TfmBaseModifyVar::ErrorHook()
{
    static std::function<void(const QString& text)> hook;
    return hook;
}

TfmBaseModifyVar::TfmBaseModifyVar(QWidget* parent) : TfmDialog(parent)
{
    setObjectName(QStringLiteral("fmModifyVar"));
    setWindowTitle(QStringLiteral("Modify Variable"));
    HelpContext = 1125;
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(8, 8, 8, 8);
    paVarName = new QLabel(this);
    paVarName->setObjectName(QStringLiteral("paVarName"));
    QFont bold = paVarName->font();
    bold.setBold(true);
    paVarName->setFont(bold);
    outer->addWidget(paVarName);
    // Panels are hidden explicitly because Qt then keeps them hidden when the dialog itself is
    // shown; SetVariable later shows the one it needs.
    auto panel = [this, outer](const char* name) {
        auto* p = new QWidget(this);
        p->setObjectName(QString::fromLatin1(name));
        auto* box = new QHBoxLayout(p);
        box->setContentsMargins(0, 0, 0, 0);
        p->hide();
        outer->addWidget(p);
        return p;
    };
    paNumEdit = panel("paNumEdit");
    ceNumEdit = new QLineEdit(paNumEdit);
    ceNumEdit->setObjectName(QStringLiteral("ceNumEdit"));
    ceNumEdit->setAlignment(Qt::AlignRight);
    paNumEdit->layout()->addWidget(ceNumEdit);
    paDateTimeEdit = panel("paDateTimeEdit");
    deDate = new QDateEdit(paDateTimeEdit);
    deDate->setObjectName(QStringLiteral("deDate"));
    deDate->setCalendarPopup(true);
    deDate->setDisplayFormat(QStringLiteral("dd.MM.yyyy"));
    teTime = new QTimeEdit(paDateTimeEdit);
    teTime->setObjectName(QStringLiteral("teTime"));
    teTime->setDisplayFormat(QStringLiteral("hh:mm:ss"));
    paDateTimeEdit->layout()->addWidget(deDate);
    paDateTimeEdit->layout()->addWidget(teTime);
    paStringEdit = panel("paStringEdit");
    eStringEdit = new QLineEdit(paStringEdit);
    eStringEdit->setObjectName(QStringLiteral("eStringEdit"));
    paStringEdit->layout()->addWidget(eStringEdit);
    paBoolEdit = panel("paBoolEdit");
    BoolEdit = new QComboBox(paBoolEdit);
    BoolEdit->setObjectName(QStringLiteral("BoolEdit"));
    // The order matters: SetVariable and StoreValue both take index 1 as True.
    BoolEdit->addItems({QStringLiteral("False"), QStringLiteral("True")});
    paBoolEdit->layout()->addWidget(BoolEdit);
    chNull = new QCheckBox(QStringLiteral("&Null"), this);
    chNull->setObjectName(QStringLiteral("chNull"));
    outer->addWidget(chNull);
    outer->addStretch(1);
    frmOkCancel = CreateForm<TOkCancelFrame>(this);
    frmOkCancel->setObjectName(QStringLiteral("frmOkCancel"));
    outer->addWidget(frmOkCancel);
    resize(340, 150);
}

// QDialog routes accept() and reject() through done(), so the value is stored here before the
// dialog closes. A refused value returns without calling the base, which leaves the dialog open
// with the user's input intact. Cancel skips the block and leaves the variable as it was.
void TfmBaseModifyVar::done(int result)
{
    if (result == QDialog::Accepted && FVariable) {
        if (chNull->isChecked()) {
            FVariable->Value = QVariant();
        } else if (!StoreValue()) {
            const QString text = LocalizeMessage(QStringLiteral("sNewValueIsInvalid"), QStringLiteral("New value is invalid"));
            if (ErrorHook())
                ErrorHook()(text);
            else
                ErrorMessage(text);
            return;
        }
    }
    TfmDialog::done(result);
}

// Without a variable the switch runs on 0. A null result means the type has no editor; SetVariable
// then stops after the caption, and StoreValue accepts without changing the value.
QWidget* TfmModifyVar::EditPanel() const
{
    switch (FVariable ? FVariable->FieldType : 0) {
    case rftSmallint:
    case rftInteger:
    case rftFloat:
    case rftBigint:
    case rftDouble:
        return paNumEdit;
    case rftDate:
    case rftTime:
    case rftTimestamp:
        return paDateTimeEdit;
    case rftChar:
    case rftVarchar:
        return paStringEdit;
    case rftBoolean:
        return paBoolEdit;
    default:
        return nullptr;
    }
}

// Needs a non-null variable, and SetDialect must come first because the type text and the
// visibility of the time editor depend on FDialect.
void TfmModifyVar::SetVariable(TVarInfo* variable)
{
    TfmBaseModifyVar::SetVariable(variable);
    paVarName->setText(QStringLiteral("  %1 (%2)").arg(variable->Name, GetVariableTypeText(*variable, FDialect)));
    const int type = variable->FieldType;
    QVariant value = variable->Value;
    // An empty string is a real value for character types but counts as null for the others. Only
    // the local copy is changed here, not the variable.
    if (type != rftChar && type != rftVarchar && value.isValid() && value.toString().isEmpty())
        value = QVariant();
    QWidget* panel = EditPanel();
    if (!panel)
        return;
    const bool null = !value.isValid() || value.isNull();
    switch (type) {
    case rftDate:
    case rftTime:
    case rftTimestamp: {
        // A null value starts the editors at today, 00:00:00, so that clearing Null offers a
        // usable date.
        const QDateTime stamp = null ? QDateTime(CurrentDate(), QTime(0, 0)) : value.toDateTime();
        deDate->setDate(type == rftTime ? CurrentDate() : stamp.date());
        // A time-only value is read with toTime(), as it has no date part from which a QDateTime
        // could be built.
        teTime->setTime(type == rftTime && !null ? value.toTime() : stamp.time());
        deDate->setVisible(type != rftTime);
        // A plain date shows the time editor only in dialect 1, matching the QDateTime that
        // StoreValue writes there.
        teTime->setVisible(type == rftTime || type == rftTimestamp || FDialect == 1);
        break;
    }
    case rftChar:
    case rftVarchar:
        // The limit is set before the text, and a size of zero or less leaves the line edit's
        // default limit.
        if (variable->Size > 0)
            eStringEdit->setMaxLength(variable->Size);
        eStringEdit->setText(null ? QString() : value.toString());
        break;
    case rftBoolean:
        BoolEdit->setCurrentIndex(!null && value.toBool() ? 1 : 0);
        break;
    default:
        ceNumEdit->setText(null ? QString() : value.toString());
        break;
    }
    panel->show();
    chNull->setChecked(null);
    panel->setEnabled(!null);
    // Ticking Null disables the editor without clearing it, so unticking brings back what was
    // typed.
    connect(chNull, &QCheckBox::toggled, panel, [panel](bool on) { panel->setEnabled(!on); });
    adjustSize();
}

// Called from done() when Null is not ticked, with FVariable set. Numeric cases assign only after
// a successful conversion; an empty number field fails to convert and is refused.
bool TfmModifyVar::StoreValue()
{
    const int type = FVariable->FieldType;
    bool ok = true;
    switch (type) {
    case rftSmallint:
    case rftInteger:
    case rftBigint: {
        const QString text = ceNumEdit->text().trimmed();
        if (FVariable->Scale != 0) {
            const double d = text.toDouble(&ok);
            if (ok)
                FVariable->Value = d;
            return ok;
        }
        const qlonglong n = text.toLongLong(&ok);
        // Bounds follow the field type: 40000 is above the smallint maximum of 32767 and is
        // refused, but passes as an integer. For bigint, toLongLong itself reports overflow.
        const qlonglong low = type == rftSmallint ? std::numeric_limits<int16_t>::min()
                              : type == rftInteger ? std::numeric_limits<int32_t>::min()
                                                   : std::numeric_limits<qlonglong>::min();
        const qlonglong high = type == rftSmallint ? std::numeric_limits<int16_t>::max()
                               : type == rftInteger ? std::numeric_limits<int32_t>::max()
                                                    : std::numeric_limits<qlonglong>::max();
        if (!ok || n < low || n > high)
            return false;
        // The narrowing to int loses nothing, since the range check has already passed; bigint
        // keeps 64 bits.
        FVariable->Value = type == rftBigint ? QVariant(n) : QVariant(int(n));
        return true;
    }
    case rftFloat:
    case rftDouble: {
        const double d = ceNumEdit->text().trimmed().toDouble(&ok);
        if (ok)
            FVariable->Value = d;
        return ok;
    }
    case rftDate:
        FVariable->Value = FDialect == 1 ? QVariant(QDateTime(deDate->date(), teTime->time())) : QVariant(deDate->date());
        return deDate->date().isValid();
    case rftTime:
        FVariable->Value = teTime->time();
        return teTime->time().isValid();
    case rftTimestamp:
        FVariable->Value = QDateTime(deDate->date(), teTime->time());
        return deDate->date().isValid();
    case rftChar:
    case rftVarchar:
        FVariable->Value = eStringEdit->text();
        return true;
    case rftBoolean:
        // Booleans are stored as the integers 1 and 0, not as a bool; SetVariable reads them back
        // with toBool().
        FVariable->Value = BoolEdit->currentIndex() == 1 ? 1 : 0;
        return true;
    default:
        return true;
    }
}

// The unique_ptr owns the form, which is created without a parent, and destroys it on every
// return. A missing creator, a form of another class or a null variable gives false, the same
// answer as Cancel.
bool ShowModifyVar(TVarInfo* variable, int dialect)
{
    const TFormCreator* creator = FindFormCreator(creators::kCreateModifyVariable);
    std::unique_ptr<QObject> made(creator && *creator ? (*creator)(nullptr) : nullptr);
    auto* form = qobject_cast<TfmModifyVar*>(made.get());
    if (!form || !variable)
        return false;
    form->SetDialect(dialect);
    form->SetVariable(variable);
    return form->exec() == QDialog::Accepted;
}

// The creator ignores its argument and makes a parentless form, which leaves ownership to the
// caller.
void InstallModifyVariable()
{
    RegisterFormCreator(creators::kCreateModifyVariable,
                        [](QObject*) -> QObject* { return CreateForm<TfmModifyVar>(); });
}

} // namespace harlock
