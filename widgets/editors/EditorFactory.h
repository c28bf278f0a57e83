#pragma once
// One description of an editor (kind and options) that standalone editors, tree-list
// cells, vertical-grid rows and grid columns all create their editor from.

#include "platform/db/DataSet.h"
#include "widgets/editors/Editors.h"

#include <QStringList>
#include <QStyledItemDelegate>
#include <QVariant>

#include <functional>

namespace harlock {

class TField;

enum TEditKind {
    ekText,
    ekMemo,
    ekButton,
    ekSpin,
    ekCurrency,
    ekDate,
    ekDateTime,
    ekTime,
    ekCheckBox,
    ekComboBox,
    ekImageComboBox,
    ekRadioGroup,
};

// The editor properties of a column, row or editor.
struct TEditProperties {
    TEditKind Kind = ekText;
    bool ReadOnly = false;
    int MaxLength = 0; // 0: no limit
    // spin and currency edits
    double MinValue = 0, MaxValue = 0; // both 0: no bounds
    double Increment = 1, LargeIncrement = 10;
    bool UseCtrlIncrement = false;
    bool FloatValue = false;
    // Decimal fields: the typed text is taken as an exact decimal, NULL cells too.
    bool DecimalValue = false;
    // date, date-time and time edits: the FormatDateTime pattern (empty: the kind's
    // default) and the digits of the second's fraction shown
    QString DisplayFormat;
    int FractionDigits = 0;
    // check box
    bool AllowGrayed = false;
    // combo boxes: a fixed list (DropDownListStyle) or an editable one
    QStringList Items;
    bool DropDownListStyle = true;
    int DropDownRows = 20;
    QList<TImageComboItem> ImageItems;
    TImageList* Images = nullptr;
    // The value goes to the container as soon as it changes (check boxes and lists).
    bool ImmediatePost = false;
    // Button edits: the click of button `index`.
    std::function<void(TcxButtonEdit*, int)> OnButtonClick;
};

// The editor of the kind with its options applied; the caller owns it.
QWidget* CreateEditor(const TEditProperties& properties, QWidget* parent = nullptr, const QString& name = {});
// Applies the options to an editor made by CreateEditor.
void ApplyEditProperties(QWidget* editor, const TEditProperties& properties);
// The editor kind a field of the kind is edited with (whole numbers spin, floats spin
// with fractions, dates and times, Booleans check, memo BLOBs, the rest text).
TEditProperties EditPropertiesForField(const TField& field);
// The date, date-time or time edit of a field of those kinds: it shows and reads the
// field's display text.
TEditProperties DateTimeEditProperties(const TField& field);
// The text a value is shown with in a cell when no editor is open.
QString EditDisplayText(const TEditProperties& properties, const QVariant& value);

// A field's value as an editor of the kind holds it (NULL stays NULL), and back.
QVariant EditValueFromField(const TField& field, TEditKind kind, bool floatValue = false);
void SetFieldFromEditValue(TField& field, const QVariant& value, TEditKind kind, bool floatValue = false);
// Draws a check-box cell (ticked, unticked, grayed for NULL when allowed) at the left of
// the rectangle; false when the properties are not a check box.
bool PaintCheckCell(QPainter* painter, const QStyleOptionViewItem& option, const QRect& rect,
                    const TEditProperties& properties, const QVariant& value);

// Binds an editor to a field of the data source's current record: the editor shows the
// field's value on every data change, and a value the user enters goes into the field
// (putting the dataset into edit first). The editor is read-only while the dataset, the
// field or the source's state says so. A NULL editor value clears the field.
class TDBEditLink : public QObject {
    Q_OBJECT

public:
    TDBEditLink(QWidget* editor, TDataSource* source, const QString& fieldName);
    ~TDBEditLink() override;
    TField* Field() const;
    QString FieldName() const { return FFieldName; }
    QWidget* Editor() const { return FEditor; }
    // Reads the field into the editor.
    void Refresh();
    // Writes the editor's value into the field (also done before Post).
    void UpdateRecord();
    bool ReadOnly() const;

private:
    QPointer<QWidget> FEditor;
    QPointer<TDataSource> FSource;
    QString FFieldName;
    int FChangeId = 0, FStateId = 0, FUpdateId = 0;
    bool FReading = false;
    bool FWriting = false;
    bool FDirty = false;
};

// The delegate of the item views (tree list, vertical grid): editors come from the
// factory by the cell's properties; the cell's Qt::EditRole value is the editor value.
class TEditorDelegate : public QStyledItemDelegate {
    Q_OBJECT

public:
    explicit TEditorDelegate(QObject* parent = nullptr) : QStyledItemDelegate(parent) {}
    // The properties of a cell; nullptr: the cell is not editable.
    std::function<const TEditProperties*(const QModelIndex&)> PropertiesOf;

    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option,
                          const QModelIndex& index) const override;
    void setEditorData(QWidget* editor, const QModelIndex& index) const override;
    void setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const override;
    void updateEditorGeometry(QWidget* editor, const QStyleOptionViewItem& option,
                              const QModelIndex& index) const override;
    // A text the editor cannot take (a date that does not follow its pattern) is
    // refused: Enter and Tab keep the editor open, and nothing is written. The message
    // goes here; without a handler it shows as a tip under the editor.
    std::function<void(QWidget* editor, const QString& message)> OnEditError;
    // The editor's refusal, reported; true when the editor's text cannot be taken.
    bool RefuseEdit(QWidget* editor) const;

protected:
    bool eventFilter(QObject* object, QEvent* event) override;
};

} // namespace harlock
