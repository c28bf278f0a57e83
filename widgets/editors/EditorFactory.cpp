/*
 * Turns field types and edit properties into editors, and carries values between editors, dataset
 * fields and item models. Properties derived from a field choose the widget, configure it and also
 * decide how a value reads as text when no editor is open. TDBEditLink binds one editor to one
 * field: source events reload the editor and a change in the editor is written back, with FReading
 * and FWriting stopping one direction from setting off the other. TEditorDelegate serves item
 * views through the model instead, and holds back a commit while the editor reports an error.
 */
#include "widgets/editors/EditorFactory.h"

#include "platform/db/DBTypes.h"

#include "platform/db/DataSet.h"
#include "platform/db/Fields.h"
#include "widgets/core/ImageLists.h"

#include <QAbstractItemModel>
#include <QApplication>
#include <QPainter>
#include <QKeyEvent>
#include <QStyle>
#include <QToolTip>
#include <QLocale>

#include <cmath>

namespace harlock {

namespace {

TDateEditKind DateEditKind(TEditKind kind)
{
    return kind == ekDate ? dekDate : kind == ekTime ? dekTime : dekDateTime;
}

} // namespace

QWidget* CreateEditor(const TEditProperties& properties, QWidget* parent, const QString& name)
{
    QWidget* editor = nullptr;
    switch (properties.Kind) {
    case ekText:
        editor = new TcxTextEdit(parent, name);
        break;
    case ekMemo:
        editor = new TcxMemo(parent, name);
        break;
    case ekButton:
        editor = new TcxButtonEdit(parent, name);
        break;
    case ekSpin:
    // Whole numbers, floats, decimals and currency share this widget; ApplyEditProperties sets it
    // up for the one wanted.
    case ekCurrency:
        editor = new TcxSpinEdit(parent, name);
        break;
    case ekDate:
    case ekDateTime:
    case ekTime:
        editor = new TcxDateEdit(parent, name);
        break;
    case ekCheckBox:
        editor = new TcxCheckBox(parent, name);
        break;
    case ekComboBox:
        editor = new TcxComboBox(parent, name, properties.DropDownListStyle);
        break;
    case ekImageComboBox:
        editor = new TcxImageComboBox(parent, name);
        break;
    case ekRadioGroup:
        editor = new TcxRadioGroup(parent, name);
        break;
    }
    ApplyEditProperties(editor, properties);
    return editor;
}

void ApplyEditProperties(QWidget* editor, const TEditProperties& p)
{
    if (auto* text = qobject_cast<TcxTextEdit*>(editor)) {
        // A length of 0 means no limit is given and leaves the editor's own as it is.
        if (p.MaxLength > 0)
            text->SetMaxCharacters(p.MaxLength);
    }
    if (auto* button = qobject_cast<TcxButtonEdit*>(editor)) {
        // Tested so that applying properties again does not add a second button.
        if (button->ButtonCount() == 0)
            button->AddButton(QIcon::fromTheme(QStringLiteral("document-open")));
        button->OnButtonClick = p.OnButtonClick;
    }
    if (auto* spin = qobject_cast<TcxSpinEdit*>(editor)) {
        // Currency counts as a float even with FloatValue unset, which is how
        // EditPropertiesForField leaves it.
        spin->SetFloatValue(p.FloatValue || p.Kind == ekCurrency);
        spin->SetDecimalValue(p.DecimalValue);
        spin->SetMinValue(p.MinValue);
        spin->SetMaxValue(p.MaxValue);
        spin->FIncrement = p.Increment;
        spin->FLargeIncrement = p.LargeIncrement;
        spin->FUseCtrlIncrement = p.UseCtrlIncrement;
    }
    if (auto* date = qobject_cast<TcxDateEdit*>(editor)) {
        date->SetKind(DateEditKind(p.Kind));
        date->SetFractionDigits(p.FractionDigits);
        date->SetDisplayFormat(p.DisplayFormat);
    }
    if (auto* check = qobject_cast<TcxCheckBox*>(editor))
        check->setTristate(p.AllowGrayed);
    // The image combo is tested first, so that it cannot also reach the plain branch, where its
    // items would be cleared and replaced by p.Items.
    if (auto* image = qobject_cast<TcxImageComboBox*>(editor)) {
        image->SetImages(p.Images);
        image->clear();
        for (const TImageComboItem& item : p.ImageItems)
            image->AddImageItem(item);
        image->setMaxVisibleItems(p.DropDownRows);
    } else if (auto* combo = qobject_cast<TcxComboBox*>(editor)) {
        combo->clear();
        combo->addItems(p.Items);
        combo->setMaxVisibleItems(p.DropDownRows);
    }
    if (auto* radio = qobject_cast<TcxRadioGroup*>(editor))
        radio->SetItems(p.Items);
    if (TEditValue* value = EditValueOf(editor))
        value->SetEditReadOnly(p.ReadOnly);
}

TEditProperties DateTimeEditProperties(const TField& field)
{
    TEditProperties p;
    // Whatever is neither ftDate nor ftTime, ftTimeStamp among them, is edited as date and time.
    p.Kind = field.DataType() == ftDate ? ekDate : field.DataType() == ftTime ? ekTime : ekDateTime;
    p.DisplayFormat = field.DateTimeDisplayPattern();
    p.FractionDigits = p.Kind == ekDate ? 0 : TFieldFormatSettings::Default().TimeFractionDigits;
    return p;
}

TEditProperties EditPropertiesForField(const TField& field)
{
    TEditProperties p;
    switch (field.DataType()) {
    case ftSmallint:
    case ftInteger:
    case ftWord:
    case ftAutoInc:
    case ftLargeint:
        p.Kind = ekSpin;
        break;
    case ftFloat:
    case ftBCD:
    case ftFMTBcd:
        p.Kind = ekSpin;
        p.FloatValue = true;
        // BCD fields are marked float and decimal at once; ftFloat is only float and travels as a
        // double.
        p.DecimalValue = field.DataType() != ftFloat;
        break;
    case ftCurrency:
        p.Kind = ekCurrency;
        break;
    case ftDate:
    case ftTime:
    case ftDateTime:
    case ftTimeStamp:
        p = DateTimeEditProperties(field);
        break;
    case ftBoolean:
        p.Kind = ekCheckBox;
        // The third state lets the box show NULL apart from false.
        p.AllowGrayed = true;
        break;
    case ftMemo:
    case ftWideMemo:
    case ftFmtMemo:
        p.Kind = ekMemo;
        break;
    default:
        p.Kind = ekText;
        // The field's size becomes the character limit; blobs and fields without a size get none.
        if (field.Size() > 0 && !field.IsBlob())
            p.MaxLength = field.Size();
        break;
    }
    // Set after the switch because the date branch replaces p as a whole.
    p.ReadOnly = field.ReadOnly();
    return p;
}

QString EditDisplayText(const TEditProperties& p, const QVariant& value)
{
    if (value.isNull() || !value.isValid())
        return QString();
    switch (p.Kind) {
    // A check box has no text; PaintCheckCell draws its state.
    case ekCheckBox:
        return QString();
    case ekDate:
    case ekDateTime:
    case ekTime:
        return TcxDateEdit::FormatValue(DateEditKind(p.Kind), p.DisplayFormat, p.FractionDigits, value);
    case ekComboBox:
        // With a fixed list, a value that is not a string is an index into Items: 1 gives the
        // second item, and an index out of range gives an empty text.
        if (p.DropDownListStyle && value.metaType().id() != QMetaType::QString)
            return p.Items.value(value.toInt());
        return value.toString();
    case ekImageComboBox:
        for (const TImageComboItem& item : p.ImageItems)
            if (item.Value == value)
                return item.Description;
        return QString();
    case ekRadioGroup:
        return p.Items.value(value.toInt());
    case ekSpin:
    case ekCurrency:
        // A decimal prints from its own digits; going through the double branch below could round
        // it.
        if (value.metaType().id() == qMetaTypeId<TDecimal>())
            return value.value<TDecimal>().ToString();
        // Gives the fewest digits that read back as the same double, with a decimal point whatever
        // the user's locale.
        if (p.FloatValue || p.Kind == ekCurrency)
            return QLocale::c().toString(value.toDouble(), 'g', QLocale::FloatingPointShortest);
        return QString::number(value.toLongLong());
    default:
        return value.toString();
    }
}

// --- data-aware link

TDBEditLink::TDBEditLink(QWidget* editor, TDataSource* source, const QString& fieldName)
    : QObject(editor), FEditor(editor), FSource(source), FFieldName(fieldName)
{
    TEditValue* value = EditValueOf(editor);
    if (value)
        value->OnEditValueChanged = [this] {
            // Refresh sets the editor's value itself. Without this test a change reported from
            // there would be written back and put the dataset into edit mode just by showing a
            // record.
            if (FReading)
                return;
            // Set before the write, so that it stays set when UpdateRecord returns early or
            // throws; OnUpdateData then tries again.
            FDirty = true;
            UpdateRecord();
        };
    if (source) {
        FChangeId = source->OnDataChange.Add([this](TDataSource&, TField* field) {
            // A null field stands for a change that is not tied to one field, so the editor
            // reloads; changes of other fields are skipped.
            if (!field || field->FieldName().compare(FFieldName, Qt::CaseInsensitive) == 0)
                Refresh();
        });
        FStateId = source->OnStateChange.Add([this](TDataSource&) { Refresh(); });
        FUpdateId = source->OnUpdateData.Add([this](TDataSource&) {
            if (FDirty)
                UpdateRecord();
        });
    }
    Refresh();
}

TDBEditLink::~TDBEditLink()
{
    if (FSource) {
        // The handlers capture this, so they must be off the source before the link is gone.
        FSource->OnDataChange.Remove(FChangeId);
        FSource->OnStateChange.Remove(FStateId);
        FSource->OnUpdateData.Remove(FUpdateId);
    }
}

TField* TDBEditLink::Field() const
{
    // The field is looked up on each call and not kept, so closing or reopening the dataset leaves
    // no stale pointer here. Null without a source, an active dataset or a field of that name.
    TDataSet* ds = FSource ? FSource->DataSet() : nullptr;
    return ds && ds->Active() ? ds->FindField(FFieldName) : nullptr;
}

bool TDBEditLink::ReadOnly() const
{
    // No field counts as read-only. Past this test FSource and its dataset are known to exist,
    // since Field needs both.
    TField* field = Field();
    if (!field)
        return true;
    TDataSet* ds = FSource->DataSet();
    return ds->ReadOnly() || field->ReadOnly() || !ds->CanModify() || !FSource->Enabled();
}

namespace {

// The link is given only a widget, so the kind is read off its class. A currency editor comes back
// as ekSpin with floatValue set, which converts the same way. Classes not tested here exchange
// plain text.
TEditKind KindOfEditor(QWidget* editor, bool* floatValue)
{
    *floatValue = false;
    if (auto* date = qobject_cast<TcxDateEdit*>(editor))
        return date->Kind() == dekDate ? ekDate : date->Kind() == dekTime ? ekTime : ekDateTime;
    if (auto* spin = qobject_cast<TcxSpinEdit*>(editor)) {
        *floatValue = spin->FloatValue();
        return ekSpin;
    }
    if (qobject_cast<TcxCheckBox*>(editor))
        return ekCheckBox;
    if (qobject_cast<TcxImageComboBox*>(editor))
        return ekImageComboBox;
    return ekText;
}

} // namespace

QVariant EditValueFromField(const TField& field, TEditKind kind, bool floatValue)
{
    // NULL becomes an invalid variant, which keeps it apart from 0, false and an empty text.
    if (field.IsNull())
        return QVariant();
    switch (kind) {
    case ekDate:
        return field.AsTimeStamp().ToDate();
    case ekDateTime:
    case ekTime:
        // Exact to the server's 1/10,000 s.
        return QVariant::fromValue(field.AsTimeStamp());
    // The BCD test must stay ahead of the float one: editors for such fields have FloatValue set
    // as well and would otherwise be handed a double.
    case ekSpin:
    case ekCurrency:
        // Decimals go to the editor exact, never as a double.
        if (field.DataType() == ftBCD || field.DataType() == ftFMTBcd)
            return QVariant::fromValue(TDecimal::FromString(field.AsBCD()));
        if (floatValue || kind == ekCurrency)
            return field.AsFloat();
        return qlonglong(field.AsLargeInt());
    case ekCheckBox:
        return field.AsBoolean();
    case ekImageComboBox:
        return field.Value();
    default:
        return field.AsWideString();
    }
}

void SetFieldFromEditValue(TField& field, const QVariant& v, TEditKind kind, bool floatValue)
{
    if (v.isNull() || !v.isValid()) {
        // An editor closed on a NULL it was opened with writes nothing: a new record's
        // column left so still takes its default.
        if (!field.IsNull())
            field.Clear();
        return;
    }
    switch (kind) {
    case ekDate:
    case ekDateTime:
    case ekTime: {
        TSQLTimeStamp stamp = TimeStampOfValue(v);
        // The half the editor does not show is zeroed: a stamp at 14:30 from a date editor is
        // stored with Time 0, and a time editor stores Date 0.
        if (kind == ekDate)
            stamp.Time = 0;
        else if (kind == ekTime)
            stamp.Date = 0;
        field.SetAsTimeStamp(stamp);
        break;
    }
    case ekSpin:
    case ekCurrency:
        // The value's own type decides first: a TDecimal goes to the field as text, digit for
        // digit, even when floatValue is set.
        if (v.metaType().id() == qMetaTypeId<TDecimal>())
            field.SetAsBCD(v.value<TDecimal>().ToString());
        else if (floatValue || kind == ekCurrency)
            field.SetAsFloat(v.toDouble());
        else
            field.SetAsLargeInt(v.toLongLong());
        break;
    case ekCheckBox:
        field.SetAsBoolean(v.toBool());
        break;
    case ekImageComboBox:
        field.SetValue(v);
        break;
    default:
        field.SetAsWideString(v.toString());
    }
}

void TDBEditLink::Refresh()
{
    TEditValue* value = EditValueOf(FEditor);
    // During UpdateRecord the dataset's events end up here; reloading then would overwrite the
    // input before it reaches the field.
    if (!value || FWriting)
        return;
    FReading = true;
    bool floatValue = false;
    const TEditKind kind = KindOfEditor(FEditor, &floatValue);
    TField* field = Field();
    value->SetEditValue(field ? EditValueFromField(*field, kind, floatValue) : QVariant());
    value->SetEditReadOnly(ReadOnly());
    FReading = false;
    // The editor now shows the field's value, so nothing is left to write; input not written
    // before this point is dropped.
    FDirty = false;
}

void TDBEditLink::UpdateRecord()
{
    TEditValue* value = EditValueOf(FEditor);
    TField* field = Field();
    if (!value || !field || ReadOnly())
        return;
    TDataSet* ds = FSource->DataSet();
    // Edit and the field's change come back as data changes: the editor keeps its value.
    const QVariant v = value->EditValue();
    FWriting = true;
    try {
        // A dataset already editing or inserting takes the value as it is; any other state has to
        // enter edit mode before the field can change.
        if (ds->State() != dsEdit && ds->State() != dsInsert)
            ds->Edit();
        bool floatValue = false;
        const TEditKind kind = KindOfEditor(FEditor, &floatValue);
        SetFieldFromEditValue(*field, v, kind, floatValue);
    } catch (...) {
        // Must be cleared on failure too, or Refresh would do nothing from then on. FDirty stays
        // set, so the value still counts as unwritten.
        FWriting = false;
        throw;
    }
    FWriting = false;
    FDirty = false;
}

bool PaintCheckCell(QPainter* painter, const QStyleOptionViewItem& option, const QRect& rect,
                    const TEditProperties& properties, const QVariant& value)
{
    // False tells the caller that nothing was drawn and the cell is still to be painted.
    if (properties.Kind != ekCheckBox)
        return false;
    QStyle* style = option.widget ? option.widget->style() : QApplication::style();
    QStyleOptionButton check;
    check.rect = style->subElementRect(QStyle::SE_CheckBoxIndicator, &check, option.widget);
    // Only the size comes from the style; the place is the cell's left edge, centred in height. A
    // 13 pixel indicator in a cell starting at 100 is centred on 107 and so begins at 101.
    check.rect.moveCenter(QPoint(rect.left() + check.rect.width() / 2 + 1, rect.center().y()));
    check.state = QStyle::State_Enabled;
    // NULL is drawn as the third state where that is allowed, otherwise as unchecked.
    check.state |= value.isNull() ? (properties.AllowGrayed ? QStyle::State_NoChange : QStyle::State_Off)
                                  : (value.toBool() ? QStyle::State_On : QStyle::State_Off);
    style->drawPrimitive(QStyle::PE_IndicatorCheckBox, &check, painter, option.widget);
    return true;
}

// --- delegate

QWidget* TEditorDelegate::createEditor(QWidget* parent, const QStyleOptionViewItem&, const QModelIndex& index) const
{
    const TEditProperties* p = PropertiesOf ? PropertiesOf(index) : nullptr;
    // A null editor keeps the view from opening one, so cells without properties and read-only
    // cells cannot be edited.
    if (!p || p->ReadOnly)
        return nullptr;
    QWidget* editor = CreateEditor(*p, parent);
    // Without a filled background the cell's painted content could show through the editor.
    editor->setAutoFillBackground(true);
    // With ImmediatePost each change is committed at once and not only when the editor closes; it
    // still passes through setModelData and its error check.
    if (p->ImmediatePost)
        if (TEditValue* value = EditValueOf(editor))
            value->OnEditValueChanged = [this, editor] {
                // createEditor is const, but commitData is a signal that needs a non-const
                // delegate.
                auto* self = const_cast<TEditorDelegate*>(this);
                emit self->commitData(editor);
            };
    return editor;
}

void TEditorDelegate::setEditorData(QWidget* editor, const QModelIndex& index) const
{
    if (TEditValue* value = EditValueOf(editor))
        value->SetEditValue(index.data(Qt::EditRole));
}

void TEditorDelegate::setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const
{
    // This check also covers commits that the key filter does not see, such as the one on losing
    // focus; a refused value leaves the model as it was.
    if (TEditValue* value = EditValueOf(editor); value && !RefuseEdit(editor))
        model->setData(index, value->EditValue(), Qt::EditRole);
}

bool TEditorDelegate::RefuseEdit(QWidget* editor) const
{
    TEditValue* value = EditValueOf(editor);
    // An empty error text means the input is acceptable, and so does a widget without an edit
    // value.
    const QString message = value ? value->EditError() : QString();
    if (message.isEmpty())
        return false;
    if (OnEditError)
        OnEditError(editor, message);
    else
        QToolTip::showText(editor->mapToGlobal(QPoint(0, editor->height())), message, editor);
    return true;
}

bool TEditorDelegate::eventFilter(QObject* object, QEvent* event)
{
    if (event->type() == QEvent::KeyPress) {
        switch (static_cast<QKeyEvent*>(event)->key()) {
        case Qt::Key_Return:
        case Qt::Key_Enter:
        case Qt::Key_Tab:
        case Qt::Key_Backtab:
            // Swallows the key before the base class commits and closes the editor, so that wrong
            // input stays open for correction. Escape is not held back, so the edit can still be
            // cancelled.
            if (auto* editor = qobject_cast<QWidget*>(object); editor && RefuseEdit(editor))
                return true;
            break;
        default:
            break;
        }
    }
    return QStyledItemDelegate::eventFilter(object, event);
}

void TEditorDelegate::updateEditorGeometry(QWidget* editor, const QStyleOptionViewItem& option,
                                           const QModelIndex&) const
{
    QRect r = option.rect;
    // An editor may be taller than its row and then covers what lies below: a row of 20 with a
    // hint of 26 gives 26, and a memo gets at least 80.
    r.setHeight(std::max(r.height(), editor->sizeHint().height()));
    if (qobject_cast<TcxMemo*>(editor))
        r.setHeight(std::max(r.height(), 80));
    editor->setGeometry(r);
}

} // namespace harlock
