/*
 * Edits the value of one procedure parameter row in a small modal dialog. SetParameter borrows the
 * row, builds an editor to suit its data type and loads the present state. From then on the two
 * tick boxes and the editor keep each other consistent: ticking a box empties the editor, and a
 * changed editor unticks both boxes. On OK, done converts the editor's content and writes the row;
 * any other result leaves the row alone. FUpdating marks changes made by the code itself, so that
 * the handlers they set off do nothing.
 */
#include "querybuilder/SQLBuilderProcParamF.h"

#include "foundation/util/SysErrors.h"
#include "platform/db/DBTypes.h"
#include "querybuilder/QBFloatPanel.h"
#include "shell/TolvBaseF.h"
#include "shell/dialogs/OkCancelFr.h"
#include "shell/dialogs/dnDialogs.h"
#include "widgets/core/Controls.h"
#include "widgets/editors/EditorFactory.h"

#include <QCheckBox>
#include <QDateTime>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

namespace harlock {

namespace {

// Raises a flag for one scope and then puts the earlier value back. Restoring instead of clearing
// matters when scopes nest: SetEditorValue inside SetParameter must not lower the flag before
// SetParameter is done.
struct TUpdating {
    explicit TUpdating(bool& flag) : Flag(flag), Old(flag) { flag = true; }
    ~TUpdating() { Flag = Old; }
    bool& Flag;
    bool Old;
};

// A type without a case gets a plain text editor. Types 6 and 8 share the spin editor with the
// integer types and are told apart by FloatValue, which SetParameter sets.
TEditKind EditKindOf(uint8_t type)
{
    switch (type) {
    case 2:
    case 3:
    case 4:
    case 14:
    case 25:
        return ekSpin;
    case 5:
        return ekCheckBox;
    case 6:
    case 8:
        return ekSpin;
    case 7:
        return ekCurrency;
    case 9:
        return ekDate;
    case 10:
        return ekTime;
    case 11:
    case 36:
        return ekDateTime;
    default:
        return ekText;
    }
}

// Keep this list equal to the first spin group of EditKindOf: for these types EditorValue parses
// the text of the editor instead of asking for its value.
bool IsIntegerType(uint8_t type) { return type == 2 || type == 3 || type == 4 || type == 14 || type == 25; }

// findChild searches descendants alone, so an editor that is itself a line edit needs the second
// test. Without a line edit the text is empty, which EditorValue refuses as an integer.
QString EditorText(QWidget* editor)
{
    if (auto* line = editor->findChild<QLineEdit*>())
        return line->text();
    if (auto* line = qobject_cast<QLineEdit*>(editor))
        return line->text();
    return {};
}

} // namespace

// Returns a reference, so a caller installs its hook by assigning to the result. While the hook is
// empty, done shows an ordinary error box.
std::function<void(const QString& text)>& TfmSQLBuilderProcParam::ErrorHook()
{
    static std::function<void(const QString& text)> hook;
    return hook;
}

TfmSQLBuilderProcParam::TfmSQLBuilderProcParam(QWidget* parent) : TfmDialog(parent)
{
    setObjectName(QStringLiteral("fmSQLBuilderProcParam"));
    setWindowTitle(QStringLiteral("Edit parameter value"));
    auto* outer = Unpadded(new QVBoxLayout(this));
    outer->setSpacing(0);
    paParam = Named("paParam", new QWidget(this));
    paParam->setFixedSize(369, 97);
    laParamName = Named("laParamName", new QLabel(QStringLiteral("Name:"), paParam));
    laParamName->move(16, 16);
    laName = Named("laName", new QLabel(paParam));
    laName->setGeometry(66, 16, 290, 16);
    QFont italic = laName->font();
    italic.setBold(true);
    italic.setItalic(true);
    laName->setFont(italic);
    laValue = Named("laValue", new QLabel(QStringLiteral("&Value:"), paParam));
    laValue->move(16, 44);
    cbUndefined = Named("cbUndefined", new QCheckBox(QStringLiteral("Undefined"), paParam));
    cbUndefined->move(66, 70);
    cbNull = Named("cbNull", new QCheckBox(QStringLiteral("Null"), paParam));
    cbNull->move(212, 70);
    connect(cbUndefined, &QCheckBox::clicked, this, &TfmSQLBuilderProcParam::cbUndefinedClick);
    connect(cbNull, &QCheckBox::clicked, this, &TfmSQLBuilderProcParam::cbNullClick);
    outer->addWidget(paParam);
    auto* line = new QFrame(this);
    line->setFrameShape(QFrame::HLine);
    line->setFrameShadow(QFrame::Sunken);
    outer->addWidget(line);
    frmButtons = Named("frmButtons", CreateForm<TOkCancelFrame>(this));
    frmButtons->setFixedHeight(39);
    outer->addWidget(frmButtons);
    // The panel's 97 and the buttons' 39 leave 2 pixels of the 138 for the line between them.
    setFixedSize(369, 138);
}

void TfmSQLBuilderProcParam::SetParameter(TQBListItem* row)
{
    if (!row)
        return;
    // Loading sets the editor's value, and the change handler would otherwise untick the boxes
    // just set from the row.
    TUpdating updating(FUpdating);
    FItem = row;
    laName->setText(row->Name);
    cbUndefined->setChecked(!row->Defined());
    // Null counts only for a defined row. An undefined row may still carry an old Null flag, since
    // done does not reset it, and both boxes would be ticked.
    cbNull->setChecked(row->Defined() && row->Null);
    // The editor kind depends on the row's type, so a second call replaces the widget; on the
    // first call the pointer is null and the delete does nothing.
    delete FEditor;
    TEditProperties properties;
    properties.Kind = EditKindOf(row->DataType);
    properties.FloatValue = row->DataType == 6 || row->DataType == 8;
    FEditor = CreateEditor(properties, paParam, QStringLiteral("Editor"));
    FEditor->setGeometry(66, 41, 290, 21);
    // A child widget added to a parent that is already visible stays hidden until it is shown.
    FEditor->show();
    laValue->setBuddy(FEditor);
    if (TEditValue* value = EditValueOf(FEditor))
        value->OnEditValueChanged = [this] { EditPropertiesChange(); };
    SetEditorValue(row->Value);
}

void TfmSQLBuilderProcParam::SetEditorValue(const QVariant& value)
{
    TUpdating updating(FUpdating);
    TEditValue* editor = EditValueOf(FEditor);
    if (!editor || !FItem)
        return;
    try {
        if (!value.isValid() || value.isNull()) {
            editor->SetEditValue(QVariant());
            return;
        }
        // Integers go through text: " 42 " loads as 42, and a text that does not parse, such as
        // "abc", as 0.
        const uint8_t type = FItem->DataType;
        if (IsIntegerType(type)) {
            bool ok = false;
            const qlonglong n = value.toString().trimmed().toLongLong(&ok);
            editor->SetEditValue(ok ? n : 0LL);
        } else if (type == 5) {
            // The box is ticked for a bool or small integer equal to 1; a value of another type,
            // such as the text "1", loads as unticked.
            const int id = value.metaType().id();
            const bool small = id == QMetaType::Short || id == QMetaType::Int || id == QMetaType::UChar
                               || id == QMetaType::Bool;
            editor->SetEditValue(small && value.toInt() == 1);
        } else if (type == 6 || type == 7 || type == 8) {
            editor->SetEditValue(value.toString().toDouble());
        } else {
            editor->SetEditValue(value);
        }
    } catch (const Exception&) {
    }
}

QVariant TfmSQLBuilderProcParam::EditorValue() const
{
    TEditValue* editor = EditValueOf(FEditor);
    const uint8_t type = FItem->DataType;
    if (IsIntegerType(type)) {
        // The typed text is parsed here so that bad input is reported: "12a" and an empty text
        // both raise EConvertError, and done then keeps the dialog open.
        const QString text = EditorText(FEditor).trimmed();
        bool ok = false;
        const qlonglong n = text.toLongLong(&ok);
        if (!ok)
            throw EConvertError(QStringLiteral("'%1' is not a valid integer value").arg(text));
        return n;
    }
    QVariant value;
    try {
        value = editor ? editor->EditValue() : QVariant();
    } catch (const EConvertError&) {
        // An invalid date or time is stored as NULL.
        value = QVariant();
    }
    if (type == 5)
        return value.toBool();
    // An emptied number editor gives a null value rather than 0.
    if (type == 6 || type == 7 || type == 8)
        return value.isNull() ? QVariant::fromValue(nullptr) : QVariant(value.toDouble());
    if (type == 9 || type == 10 || type == 11 || type == 36) {
        if (!value.isValid() || value.isNull())
            return QVariant::fromValue(nullptr);
        if (value.metaType() != QMetaType::fromType<TSQLTimeStamp>())
            return value;
        // A time stamp is cut down to what the type holds: the date for 9, the time for 10, both
        // for 11 and 36.
        const auto stamp = value.value<TSQLTimeStamp>();
        if (type == 9)
            return stamp.ToDate();
        if (type == 10)
            return stamp.ToTime();
        return stamp.ToDateTime();
    }
    // An empty text editor gives an empty string, not NULL; for text, NULL comes from the tick
    // box.
    return value.isNull() ? QVariant(QString()) : QVariant(value.toString());
}

void TfmSQLBuilderProcParam::cbUndefinedClick() { ExclusiveTick(cbUndefined, cbNull); }

void TfmSQLBuilderProcParam::cbNullClick() { ExclusiveTick(cbNull, cbUndefined); }

void TfmSQLBuilderProcParam::ExclusiveTick(QCheckBox* clicked, QCheckBox* other)
{
    if (FUpdating)
        return;
    // Emptying the editor below reports a change, and without the flag EditPropertiesChange would
    // untick the box the user has just ticked.
    TUpdating updating(FUpdating);
    if (clicked->isChecked()) {
        other->setChecked(false);
        if (TEditValue* editor = EditValueOf(FEditor))
            editor->SetEditValue(QVariant());
    }
}

void TfmSQLBuilderProcParam::EditPropertiesChange()
{
    if (FUpdating)
        return;
    TUpdating updating(FUpdating);
    cbUndefined->setChecked(false);
    cbNull->setChecked(false);
}

void TfmSQLBuilderProcParam::showEvent(QShowEvent* event)
{
    TfmDialog::showEvent(event);
    QFont bold = laName->font();
    bold.setItalic(false);
    bold.setBold(true);
    laName->setFont(bold);
    if (FEditor && FEditor->isEnabled())
        FEditor->setFocus();
}

// The value is converted before the row is touched. If that fails, the method returns without
// calling the base, so the dialog stays open and the row keeps its old state.
void TfmSQLBuilderProcParam::done(int result)
{
    if (result == QDialog::Accepted && FItem) {
        const bool defined = !cbUndefined->isChecked();
        QVariant value;
        if (defined && !cbNull->isChecked()) {
            try {
                value = EditorValue();
            } catch (const Exception& e) {
                if (ErrorHook())
                    ErrorHook()(e.Message());
                else
                    ErrorMessage(e.Message());
                return;
            }
        }
        FItem->SetDefined(defined);
        if (defined) {
            FItem->Null = cbNull->isChecked();
            // A defined NULL is stored as a valid variant holding nullptr, while an undefined row
            // gets an invalid variant, so the two can be told apart.
            FItem->Value = FItem->Null ? QVariant::fromValue(nullptr) : value;
        } else {
            FItem->Value = QVariant();
        }
    }
    TfmDialog::done(result);
}

// The row stays the caller's and must outlive the call, as the dialog keeps a plain pointer to it.
// For a null row the dialog has nothing to write.
bool ShowProcParamDialog(TQBListItem* row)
{
    TfmSQLBuilderProcParam dialog;
    dialog.SetParameter(row);
    return dialog.exec() == QDialog::Accepted;
}

} // namespace harlock
