/*
 * Builds a scrolling grid of editors for a list of parameters that a subclass supplies, and moves
 * values between the two. BuildRows creates the rows and fills them from GetParamValue; edits by
 * the user pass through the three change handlers, which set the Null and Default value boxes to
 * suit; ReadValues converts what is shown and hands it to SetParamValue. FRows is indexed by
 * parameter number and holds empty pointers for hidden parameters. FQuiet is raised while the code
 * itself changes a widget, so that the handlers ignore that change.
 */
#include "sqleditor/execution/BaseInputParamsFm.h"

#include "sqleditor/execution/DateTimeEditFm.h"
#include "widgets/core/Controls.h"

#include <QCheckBox>
#include <QDateEdit>
#include <QEvent>
#include <QFrame>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QScrollArea>
#include <QScrollBar>
#include <QTimeEdit>
#include <QVBoxLayout>
#include <QWheelEvent>

namespace harlock {

namespace {

enum TEditorKind { ekText, ekNumeric, ekCheck, ekDateTime };

// Whatever the three tests leave over is edited as plain text, so each field type gets an editor.
TEditorKind KindOf(TFieldType type)
{
    if (IsNumericFieldType(type))
        return ekNumeric;
    if (type == ftBoolean)
        return ekCheck;
    if (type == ftDate || type == ftTime || type == ftDateTime)
        return ekDateTime;
    return ekText;
}

// Treats an unset variant, a NULL and an empty string alike; zero and false count as values.
bool IsEmptyValue(const QVariant& value)
{
    return !value.isValid() || value.isNull() ||
           (value.typeId() == QMetaType::QString && value.toString().isEmpty());
}

// Dynamic property that keeps the TEditorKind on the editor widget. FillEditor, EditorValue and
// SetEditorValue choose their static_cast by it, so it must match the widget class made in
// CreateEditor.
const char* const kKind = "ParamEditorKind";

} // namespace

TBaseInputParamsFrame::TBaseInputParamsFrame(QWidget* parent)
    : QWidget(parent), FScrollBox(new QScrollArea(this)), FControls(new QWidget),
      FGrid(new QGridLayout(FControls))
{
    auto* layout = Unpadded(new QVBoxLayout(this));
    FScrollBox->setObjectName(QStringLiteral("ScrollBox"));
    FScrollBox->setWidgetResizable(true);
    FScrollBox->setFrameShape(QFrame::NoFrame);
    FControls->setObjectName(QStringLiteral("paControls"));
    FGrid->setContentsMargins(5, 7, 4, 7);
    // Column 3 holds the editors and takes the spare width; the label and the two boxes keep their
    // natural size.
    FGrid->setColumnStretch(3, 1);
    FScrollBox->setWidget(FControls);
    layout->addWidget(FScrollBox);
}

// Gives nullptr for an index out of range, for a hidden parameter and, through QPointer, for an
// editor that has been deleted.
QWidget* TBaseInputParamsFrame::Editor(int32_t index) const
{
    return index >= 0 && index < RowCount() ? FRows[index].Editor.data() : nullptr;
}
QCheckBox* TBaseInputParamsFrame::NullBox(int32_t index) const
{
    return index >= 0 && index < RowCount() ? FRows[index].NullBox.data() : nullptr;
}
QCheckBox* TBaseInputParamsFrame::DefaultBox(int32_t index) const
{
    return index >= 0 && index < RowCount() ? FRows[index].DefaultBox.data() : nullptr;
}

// Adds to FGrid without taking earlier rows out, so it is meant to run once per frame. A visible
// parameter takes two grid rows, the controls at row * 2 and a separator at row * 2 + 1: the third
// visible one sits in rows 4 and 5. row counts visible parameters, while i stays the parameter
// number that FRows, the object names and the handlers use.
void TBaseInputParamsFrame::BuildRows()
{
    FRows.assign(size_t(std::max(0, GetParamCount())), TRow{});
    int row = 0;
    for (int32_t i = 0; i < GetParamCount(); ++i) {
        if (!IsParamVisible(i))
            continue;
        QString caption = GetParamName(i);
        const QString typeText = GetParamTypeText(i);
        if (FShowTypes && !typeText.isEmpty())
            caption += QStringLiteral("\n (") + typeText + QLatin1Char(')');
        auto* label = new QLabel(caption, FControls);
        label->setObjectName(QStringLiteral("lbParam%1").arg(i));
        FGrid->addWidget(label, row * 2, 0, Qt::AlignLeft | Qt::AlignVCenter);
        QWidget* editor = CreateEditor(i, row * 2);
        PlaceRow(i, row * 2, editor);
        auto* bevel = new QFrame(FControls);
        bevel->setFrameShape(QFrame::HLine);
        bevel->setFrameShadow(QFrame::Sunken);
        FGrid->addWidget(bevel, row * 2 + 1, 0, 1, 4);
        ++row;
    }
    // The empty grid row after the last separator takes the spare height, which keeps the rows
    // packed at the top.
    FGrid->setRowStretch(row * 2, 1);
}

// Creates the widget, tags it with its kind and then fills it, in that order, because FillEditor
// reads the tag. FRows[index] is still empty here; PlaceRow stores the row afterwards.
QWidget* TBaseInputParamsFrame::CreateEditor(int32_t index, int)
{
    const TFieldType type = GetParamDataType(index);
    const TEditorKind kind = KindOf(type);
    QWidget* editor = nullptr;
    switch (kind) {
    case ekNumeric:
    case ekText: {
        auto* edit = new QLineEdit(FControls);
        if (kind == ekNumeric)
            edit->setAlignment(Qt::AlignRight);
        // textEdited fires for typing but not for setText. The toggled signal used for the check
        // box below also fires for setChecked, which is one reason FQuiet is needed.
        connect(edit, &QLineEdit::textEdited, this, [this, index] { EditControlChange(index); });
        editor = edit;
        break;
    }
    case ekCheck: {
        auto* box = new QCheckBox(FControls);
        connect(box, &QCheckBox::toggled, this, [this, index] { EditControlChange(index); });
        editor = box;
        break;
    }
    case ekDateTime: {
        const int mode = type == ftDate ? 0 : type == ftTime ? 1 : 2;
        auto* frame = new TDateTimeFrame(mode, FControls);
        frame->setObjectName(QStringLiteral("dte%1").arg(index));
        frame->OnChange = [this, index] { EditControlChange(index); };
        editor = frame;
        break;
    }
    }
    editor->setProperty(kKind, int(kind));
    editor->setProperty("ParamIndex", index);
    if (editor->objectName().isEmpty())
        editor->setObjectName(QStringLiteral("edParam%1").arg(index));
    FillEditor(index, editor);
    return editor;
}

// Shows the parameter's value without reporting a change. A value that does not read as a number
// leaves a numeric field blank.
void TBaseInputParamsFrame::FillEditor(int32_t index, QWidget* editor)
{
    const QVariant value = GetParamValue(index);
    FQuiet = true;
    switch (TEditorKind(editor->property(kKind).toInt())) {
    case ekNumeric: {
        QString text;
        if (!IsEmptyValue(value)) {
            if (IsExactNumeric(index)) {
                // Exact numerics go through TDecimal as text, since a double holds only about 15
                // to 17 significant digits and would alter a long BIGINT.
                const TDecimal d = TDecimal::FromString(value.toString());
                text = d.IsValid() ? d.ToString() : QString();
            } else {
                bool ok = false;
                const double d = value.toDouble(&ok);
                // Seventeen significant digits let a double be read back unchanged, at the cost of
                // some long forms: 0.1 shows as 0.10000000000000001.
                text = ok ? QString::number(d, 'g', 17) : QString();
            }
        }
        static_cast<QLineEdit*>(editor)->setText(text);
        break;
    }
    case ekCheck:
        if (!IsEmptyValue(value) && value.canConvert<bool>())
            static_cast<QCheckBox*>(editor)->setChecked(value.toBool());
        break;
    case ekDateTime: {
        auto* frame = static_cast<TDateTimeFrame*>(editor);
        bool ok = false;
        // ok stays false for an empty value, so an empty and a non-numeric value both end in
        // SetNow.
        const double d = IsEmptyValue(value) ? 0 : value.toDouble(&ok);
        if (ok)
            frame->SetValue(d);
        else
            frame->SetNow();
        break;
    }
    case ekText:
        static_cast<QLineEdit*>(editor)->setText(IsEmptyValue(value) ? QString() : value.toString());
        break;
    }
    FQuiet = false;
}

// The boxes get their first state before their signals are connected, so nothing set here counts
// as a change by the user.
void TBaseInputParamsFrame::PlaceRow(int32_t index, int row, QWidget* editor)
{
    auto* nullBox = new QCheckBox(tr("Null"), FControls);
    nullBox->setObjectName(QStringLiteral("chNull%1").arg(index));
    const QVariant value = GetParamValue(index);
    // A row starts as Null unless it has a non-empty value. When the value is empty but a default
    // exists, the Default value box is ticked below and Null is cleared again, which leaves the
    // editor enabled.
    const bool hasValue = (!IsEmptyValue(value) || HasDefaultValue(index)) && !value.isNull() &&
                          !value.toString().isEmpty();
    nullBox->setChecked(!hasValue);
    FGrid->addWidget(nullBox, row, 1);
    QCheckBox* defaultBox = nullptr;
    if (HasDefaultValue(index)) {
        defaultBox = new QCheckBox(tr("Default value"), FControls);
        defaultBox->setObjectName(QStringLiteral("chDefault%1").arg(index));
        defaultBox->setChecked(IsEmptyValue(value));
        if (defaultBox->isChecked())
            nullBox->setChecked(false);
        FGrid->addWidget(defaultBox, row, 2);
        connect(defaultBox, &QCheckBox::toggled, this, [this, index] { DefaultBoxChange(index); });
    }
    FGrid->addWidget(editor, row, 3);
    // Tab follows the row as it is seen: Null, Default value, then the editor (the date and
    // the time of a date-time frame), so that the key after clearing Null reaches the editor.
    QList<QWidget*> chain{nullBox};
    if (defaultBox)
        chain << defaultBox;
    if (editor->focusPolicy() & Qt::TabFocus)
        chain << editor;
    for (QWidget* child : editor->findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
        if (child->focusPolicy() & Qt::TabFocus)
            chain << child;
    for (qsizetype i = 1; i < chain.size(); ++i)
        QWidget::setTabOrder(chain.at(i - 1), chain.at(i));
    // Has to follow the default box step, which may have cleared Null.
    editor->setEnabled(!nullBox->isChecked());
    connect(nullBox, &QCheckBox::toggled, this, [this, index] { CheckBoxChange(index); });
    FRows[index] = TRow{editor, nullBox, defaultBox};
    editor->installEventFilter(this);
}

// Puts the earlier FQuiet back instead of clearing it, so a call made while the flag is already up
// leaves it up. A null box is accepted because rows without a default have no second box.
void TBaseInputParamsFrame::SetBoxQuietly(QCheckBox* box, bool checked)
{
    if (!box || box->isChecked() == checked)
        return;
    const bool was = FQuiet;
    FQuiet = true;
    box->setChecked(checked);
    FQuiet = was;
}

void TBaseInputParamsFrame::Changed()
{
    if (FOnChange)
        FOnChange();
}

// An edit gives the parameter an explicit value, so both boxes are cleared before FOnChange runs
// and a listener sees the row settled.
void TBaseInputParamsFrame::EditControlChange(int32_t index)
{
    if (FQuiet)
        return;
    SetBoxQuietly(FRows[index].NullBox, false);
    SetBoxQuietly(FRows[index].DefaultBox, false);
    Changed();
}

// Ticking Null disables the editor and clears Default value; clearing Null enables the editor and
// leaves Default value alone.
void TBaseInputParamsFrame::CheckBoxChange(int32_t index)
{
    if (FQuiet)
        return;
    const TRow& row = FRows[index];
    row.Editor->setEnabled(!row.NullBox->isChecked());
    if (row.NullBox->isChecked())
        SetBoxQuietly(row.DefaultBox, false);
    Changed();
}

// Ticking Default value clears Null, because ReadValues tests Null first and would otherwise store
// NULL.
void TBaseInputParamsFrame::DefaultBoxChange(int32_t index)
{
    if (FQuiet)
        return;
    const TRow& row = FRows[index];
    if (row.DefaultBox->isChecked())
        SetBoxQuietly(row.NullBox, false);
    Changed();
}

// Converts what the editor shows to the form the parameter takes and throws EConvertError for text
// that does not convert. ReadValues calls it only when neither box is ticked.
QVariant TBaseInputParamsFrame::EditorValue(int32_t index, QWidget* editor)
{
    switch (TEditorKind(editor->property(kKind).toInt())) {
    case ekNumeric: {
        QString text = static_cast<QLineEdit*>(editor)->text().trimmed();
        // A blank numeric field without Null ticked counts as zero.
        if (text.isEmpty())
            text = QStringLiteral("0");
        if (IsExactNumeric(index)) {
            const TDecimal d = TDecimal::FromString(text);
            if (!d.IsValid())
                throw EConvertError(QStringLiteral("'%1' is not a valid number").arg(text));
            // Returned as text, so that the digits do not pass through a double.
            return d.ToString();
        }
        bool ok = false;
        const double d = text.toDouble(&ok);
        if (!ok)
            throw EConvertError(QStringLiteral("'%1' is not a valid floating point value").arg(text));
        return d;
    }
    case ekCheck:
        return static_cast<QCheckBox*>(editor)->isChecked();
    case ekDateTime:
        return static_cast<TDateTimeFrame*>(editor)->GetValue();
    case ekText: {
        const QString text = static_cast<QLineEdit*>(editor)->text();
        const QVariant current = GetParamValue(index);
        // With no earlier value, or a string one, the text is taken as it is. Otherwise it is
        // converted to the type the parameter already holds: over a stored int 5, the text 7 comes
        // back as int 7, while abc throws.
        if (IsEmptyValue(current) || current.typeId() == QMetaType::QString)
            return text;
        QVariant converted(text);
        if (!converted.convert(current.metaType()))
            throw EConvertError(QStringLiteral("Could not convert '%1'").arg(text));
        return converted;
    }
    }
    return QVariant();
}

// Passes three distinct states to SetParamValue: a valid but null variant for Null, an invalid
// variant for Default value, and the converted value otherwise.
void TBaseInputParamsFrame::ReadValues()
{
    std::vector<QVariant> values(FRows.size());
    // Every row converts before any parameter changes, so a failure changes nothing.
    for (int32_t i = 0; i < RowCount(); ++i) {
        const TRow& row = FRows[i];
        if (!row.Editor)
            continue;
        if (row.NullBox && row.NullBox->isChecked())
            values[i] = QVariant::fromValue(nullptr); // NULL
        else if (row.DefaultBox && row.DefaultBox->isChecked())
            values[i] = QVariant();
        else
            values[i] = EditorValue(i, row.Editor);
    }
    // Hidden parameters have no editor and are not written at all.
    for (int32_t i = 0; i < RowCount(); ++i)
        if (FRows[i].Editor)
            SetParamValue(i, values[i]);
}

// Does nothing for a hidden row or an index out of range, and does not call FOnChange. A non-null
// text that is no number leaves a date-time frame as it was.
void TBaseInputParamsFrame::SetEditorValue(int32_t index, const QString& text, bool isNull)
{
    QWidget* editor = Editor(index);
    if (!editor)
        return;
    FQuiet = true;
    switch (TEditorKind(editor->property(kKind).toInt())) {
    case ekNumeric:
    case ekText:
        static_cast<QLineEdit*>(editor)->setText(isNull ? QString() : text);
        break;
    case ekCheck:
        // QVariant writes a boolean as true or false, so a saved tick comes back through the first
        // spelling.
        static_cast<QCheckBox*>(editor)->setChecked(
            !isNull && (text == QLatin1String("true") || text == QLatin1String("True") ||
                        text == QLatin1String("1")));
        break;
    case ekDateTime: {
        auto* frame = static_cast<TDateTimeFrame*>(editor);
        bool ok = false;
        const double d = text.toDouble(&ok);
        if (!isNull && ok)
            frame->SetValue(d);
        else if (isNull) {
            frame->DateEdit()->clear();
            frame->TimeEdit()->clear();
        }
        break;
    }
    default:
        // The flag must come down before the throw; otherwise the handlers would ignore later
        // edits.
        FQuiet = false;
        throw EInputParams(QStringLiteral("Unknown ctrl type"));
    }
    FQuiet = false;
    SetBoxQuietly(FRows[index].NullBox, isNull);
    editor->setEnabled(!isNull);
}

// Takes the wheel away from the row editors and scrolls the list with it. One notch of a common
// mouse is an angleDelta of 120, so turning it up lowers the scroll bar's value by 120, within the
// bar's range. Returning true keeps the event from reaching the editor.
bool TBaseInputParamsFrame::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::Wheel && qobject_cast<QDateEdit*>(watched) == nullptr) {
        auto* wheel = static_cast<QWheelEvent*>(event);
        QScrollBar* bar = FScrollBox->verticalScrollBar();
        bar->setValue(bar->value() - wheel->angleDelta().y());
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

} // namespace harlock
