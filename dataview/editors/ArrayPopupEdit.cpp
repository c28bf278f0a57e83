/*
 * Shows an array field's elements one at a time in a popup: spin rows choose the indices and a
 * value row edits the element found there. LoadFromField fills the dimensions model first; Popup
 * then builds the controls, resets the modified flag and loads the element at the lower bounds. An
 * edit is converted and written straight into that shared model, so closing the popup only decides
 * whether OnSave is called. An index change reloads the value row after a delay, through a timer
 * that value edits cancel. Each way of closing ends in CloseUp, which FClosing lets through once
 * per showing.
 */
#include "dataview/editors/ArrayPopupEdit.h"

#include "platform/db/DBTypes.h"
#include "platform/db/Fields.h"
#include "platform/fib/FibTypes.h"
#include "widgets/editors/Editors.h"

#include <QApplication>
#include <QFontMetrics>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QPushButton>
#include <QScreen>
#include <QScrollBar>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace harlock {

namespace {

QString ArrayText(const char* text)
{
    return QCoreApplication::translate("cxIBArrayEdit", text);
}

// Zero and false are not empty; only an invalid or null variant or a zero-length string is.
bool IsEmptyValue(const QVariant& v)
{
    return !v.isValid() || v.isNull() ||
           (v.metaType().id() == QMetaType::QString && v.toString().isEmpty());
}

TSQLTimeStamp SQLStampOf(const TFIBTimeStamp& t)
{
    // An invalid date leaves the default stamp, so a value that has only a time still carries that
    // time over.
    TSQLTimeStamp s = t.Date.isValid() ? TSQLTimeStamp::FromDate(t.Date) : TSQLTimeStamp();
    s.Time = t.Time;
    return s;
}

TFIBTimeStamp FIBStampOf(const TSQLTimeStamp& s)
{
    TFIBTimeStamp t;
    // The stamp's Date is a day count from 30 December 1899: 0 is that day itself and 2 is 1
    // January 1900.
    t.Date = QDate(1899, 12, 30).addDays(s.Date);
    t.Time = s.Time;
    return t;
}

} // namespace

// ---------------------------------------------------------------- elements

QVariant ArrayElementToEditValue(const QVariant& element, TFieldType elementType)
{
    // An empty string is a value of its own for the two string types and passes on; for other
    // types, memos included, it becomes null.
    if (IsEmptyValue(element) && elementType != ftString && elementType != ftWideString)
        return {};
    const int id = element.metaType().id();
    // Goes by way of the text so that the decimal digits do not pass through a binary double.
    if (id == qMetaTypeId<TFIBDecimal>())
        return QVariant::fromValue(TDecimal::FromString(element.value<TFIBDecimal>().toString()));
    if (id == qMetaTypeId<TFIBTimeStamp>()) {
        const TFIBTimeStamp t = element.value<TFIBTimeStamp>();
        if (elementType == ftDate)
            return t.Date;
        TSQLTimeStamp s = SQLStampOf(t);
        // A time element keeps no day, so its date part is set to day 0 whatever the stored stamp
        // held.
        if (elementType == ftTime)
            s.Date = 0;
        return QVariant::fromValue(s);
    }
    if (elementType == ftBCD && id != qMetaTypeId<TDecimal>())
        return QVariant::fromValue(TDecimal::FromString(element.toString()));
    // The integer types are all widened to 64 bits, so the editor gets one type whatever the width
    // of the element.
    if (elementType == ftLargeint || elementType == ftInteger || elementType == ftSmallint ||
        elementType == ftWord)
        return element.toLongLong();
    return element;
}

QVariant ArrayElementFromEditValue(const QVariant& value, TFieldType elementType)
{
    // Mirrors the empty case of ArrayElementToEditValue: a cleared editor stores an empty string
    // for string elements and null for the rest.
    if (IsEmptyValue(value))
        return elementType == ftString || elementType == ftWideString ? QVariant(QString(QLatin1String("")))
                                                                      : QVariant();
    const int id = value.metaType().id();
    // Exact numbers as their text: the array writer reads it at the element's scale.
    if (id == qMetaTypeId<TDecimal>())
        return value.value<TDecimal>().ToString();
    // A date element is stored as a plain QDate, dropping the time; times and date-times keep the
    // full stamp.
    if (id == qMetaTypeId<TSQLTimeStamp>()) {
        const TFIBTimeStamp t = FIBStampOf(value.value<TSQLTimeStamp>());
        if (elementType == ftDate)
            return t.Date;
        return QVariant::fromValue(t);
    }
    // Decimals have returned above, so this takes the remaining forms, such as a 64-bit integer,
    // and passes them on as text too.
    if (elementType == ftLargeint || elementType == ftBCD)
        return value.toString();
    return value;
}

TEditProperties ArrayElementEditProperties(TFieldType elementType, int elementLength,
                                           bool useCtrlIncrement)
{
    TEditProperties p;
    p.UseCtrlIncrement = useCtrlIncrement;
    switch (elementType) {
    case ftSmallint:
    case ftInteger:
    case ftWord:
        p.Kind = ekSpin;
        // Negative elements are values too: the lower limit mirrors the upper one.
        p.MaxValue = elementType == ftInteger ? 2147483647 : elementType == ftWord ? 65535 : 32767;
        // The lower limit is written as a floating literal because 2147483648 does not fit an int.
        // Words are unsigned and start at 0.
        p.MinValue = elementType == ftInteger ? -2147483648.0 : elementType == ftWord ? 0 : -32768;
        break;
    case ftLargeint:
        // No limits: the 64-bit value stays exact, never passing through a double.
        p.Kind = ekSpin;
        break;
    case ftFloat:
        p.Kind = ekSpin;
        p.FloatValue = true;
        p.MaxValue = 3.402e38;
        p.MinValue = -3.402e38;
        break;
    case ftBCD:
        // Exact decimals: no limits either.
        p.Kind = ekSpin;
        p.FloatValue = true;
        break;
    case ftBoolean:
        p.Kind = ekCheckBox;
        break;
    case ftCurrency:
        p.Kind = ekCurrency;
        break;
    case ftDate:
        p.Kind = ekDate;
        break;
    case ftDateTime:
        p.Kind = ekDateTime;
        break;
    case ftTime:
        p.Kind = ekTime;
        break;
    case ftBytes:
    case ftBlob:
    case ftFmtMemo:
        p.Kind = ekButton;
        break;
    case ftMemo:
        p.Kind = ekMemo;
        break;
    default:
        p.Kind = ekText;
        // Only this text case uses the element length; the memo editor gets no limit from it.
        p.MaxLength = elementLength;
        break;
    }
    return p;
}

void TcxArrayPopupEditProperties::LoadFromField(const TField& field)
{
    FieldName = field.FieldName();
    TcxArrDimensions& d = FDimensions;
    // The type must be set before the values, since Clear chooses between empty strings and zeros
    // by it. The packed bounds come next, so that a field without a value still gets a full array
    // of such elements.
    d.SetElementType(field.ArrayElementType());
    d.SetElementLength(field.ArrayElementLength());
    d.SetPackedBounds(field.ArrayDesc().toList());
    if (d.DimensionCount() == 0)
        throw EArrDimensions(ArrayText(
            "Server returned wrong BLOB ID. The probable cause is usage of GDS32.DLL client library"));
    const QVariant value = field.Value();
    // An existing array replaces the bounds just unpacked with its own, together with the
    // elements.
    if (value.metaType().id() == qMetaTypeId<TVariantArray>())
        d.SetValues(value);
    else
        d.Clear();
}

// ---------------------------------------------------------------- grid

TcxArrayPopupGrid::TcxArrayPopupGrid(TcxArrayPopupEdit* editor, QWidget* parent)
    : TcxVerticalGrid(parent, QStringLiteral("ArrayGrid")), FEditor(editor), FTimer(new QTimer(this))
{
    // One shot per start: RefreshValue restarts the second on each index edit, so stepping quickly
    // from 1 to 5 loads the value once, at the end.
    FTimer->setSingleShot(true);
    FTimer->setInterval(1000);
    connect(FTimer, &QTimer::timeout, this, [this] { DoLoadArrayValue(); });
    OnEdited = [this](TcxVerticalGrid*, TcxVerticalGridRow* row, const QVariant&) { RowEdited(row); };
}

void TcxArrayPopupGrid::Build()
{
    // While this is set, PropsChanged writes nothing to the model, so making the rows cannot
    // overwrite an element.
    FBuilding = true;
    SetHeaderWidth(200);
    BeginUpdate();
    ClearRows();
    TcxArrayPopupEditProperties* props = FEditor->Properties();
    const TcxArrDimensions& d = props->Dimensions();
    for (int i = 0; i < d.DimensionCount(); ++i) {
        const auto [lower, upper] = d.GetBounds(i);
        TEditProperties spin;
        spin.Kind = ekSpin;
        spin.UseCtrlIncrement = props->UseCtrlIncrement;
        // The spin limits are the dimension's own bounds. The row names count from 1 (Dim1, Dim2),
        // and CurrentIndices, UpdateGrid and RowEdited find or tell apart the rows by these names.
        spin.MinValue = lower;
        spin.MaxValue = upper;
        AddEditorRow(QStringLiteral("Dim%1").arg(i + 1),
                     ArrayText("Dimension %1 index [%2:%3]").arg(i + 1).arg(lower).arg(upper), nullptr,
                     spin);
    }
    TEditProperties value =
        ArrayElementEditProperties(d.ElementType(), d.ElementLength(), props->UseCtrlIncrement);
    value.ReadOnly = props->ReadOnly;
    AddEditorRow(QStringLiteral("Val"), ArrayText("Value"), nullptr, value);
    EndUpdate();
    FBuilding = false;
}

QList<int> TcxArrayPopupGrid::CurrentIndices() const
{
    QList<int> at;
    const TcxArrDimensions& d = FEditor->Properties()->Dimensions();
    for (int i = 0; i < d.DimensionCount(); ++i) {
        TcxVerticalGridRow* row = RowByName(QStringLiteral("Dim%1").arg(i + 1));
        const int lower = d.GetBounds(i).first, upper = d.GetBounds(i).second;
        const int index = row && row->Value().isValid() ? row->Value().toInt() : lower;
        // A missing or unset row stands for the lower bound, and other input is pulled into range:
        // 5 typed for [1:2] becomes 2. FlatIndex would throw on an index outside its bounds.
        at << std::clamp(index, lower, upper);
    }
    return at;
}

void TcxArrayPopupGrid::UpdateGrid()
{
    const TcxArrDimensions& d = FEditor->Properties()->Dimensions();
    for (int i = 0; i < d.DimensionCount(); ++i)
        if (TcxVerticalGridRow* row = RowByName(QStringLiteral("Dim%1").arg(i + 1)))
            row->SetValue(d.GetBounds(i).first);
    // Loads at once, without the delay that index edits have.
    DoLoadArrayValue();
}

void TcxArrayPopupGrid::RefreshValue()
{
    FTimer->stop();
    FTimer->start();
}

void TcxArrayPopupGrid::DoLoadArrayValue()
{
    // Also called directly, so a pending timer is stopped to avoid a second load of the same
    // element.
    FTimer->stop();
    const TcxArrDimensions& d = FEditor->Properties()->Dimensions();
    if (TcxVerticalGridRow* row = RowByName(QStringLiteral("Val")))
        row->SetValue(ArrayElementToEditValue(d.GetValue(CurrentIndices()), d.ElementType()));
}

void TcxArrayPopupGrid::RowEdited(TcxVerticalGridRow* row)
{
    if (row->Name() == QLatin1String("Val"))
        PropsChanged(row->Value());
    else
        RefreshValue();
}

void TcxArrayPopupGrid::PropsChanged(const QVariant& value)
{
    FModified = true;
    // A pending load is dropped: the edit counts for the indices now in the rows, and reloading
    // would replace what is being typed.
    FTimer->stop();
    if (FBuilding)
        return;
    TcxArrDimensions& d = FEditor->Properties()->Dimensions();
    // The model is updated before OnValueEdited runs, so HasElementData, reached through
    // UpdateOkButton, already sees the new element.
    d.SetValue(CurrentIndices(), ArrayElementFromEditValue(value, d.ElementType()));
    if (OnValueEdited)
        OnValueEdited(RowByName(QStringLiteral("Val")), value);
}

bool TcxArrayPopupGrid::HasElementData(const QVariant* value) const
{
    if (!FModified)
        return false;
    const TcxArrDimensions& d = FEditor->Properties()->Dimensions();
    // Where nulls are not allowed, an empty stored element counts as data only if the caller
    // passes a value that is not empty. A null pointer answers false.
    if (!FEditor->Properties()->AllowNulls && IsEmptyValue(d.GetValue(CurrentIndices())))
        return value && !IsEmptyValue(*value);
    return true;
}

void TcxArrayPopupGrid::FillAll()
{
    QGuiApplication::setOverrideCursor(Qt::WaitCursor);
    TcxArrDimensions& d = FEditor->Properties()->Dimensions();
    // The source is the stored element at the current indices. GetValue returns a copy, which
    // matters because Fill clears the list before it reads its argument.
    d.Fill(d.GetValue(CurrentIndices()));
    FModified = true;
    QGuiApplication::restoreOverrideCursor();
    // Puts the index rows back to the lower bounds; the value shown is the same there, as the
    // elements are now equal.
    UpdateGrid();
}

// ---------------------------------------------------------------- popup

TcxArrayPopupEdit::TcxArrayPopupEdit(TcxArrayPopupEditProperties* properties, QWidget* parent)
    : QFrame(parent, Qt::Popup), FProperties(properties)
{
    setObjectName(QStringLiteral("ArrayPopupEdit"));
    setFrameShape(QFrame::StyledPanel);
    // The popup is kept after closing, so its controls can serve the next showing.
    setAttribute(Qt::WA_DeleteOnClose, false);
}

TcxArrayPopupEdit::~TcxArrayPopupEdit()
{
    // The order the controls were made in reverse: OK, Cancel, Fill All, grid.
    delete FOk;
    delete FCancel;
    delete FFillAll;
    delete FGrid;
}

// Runs at each showing. The grid, panel and buttons are made once and kept, while the rows,
// captions, sizes and button layout are set anew because the properties may have changed.
void TcxArrayPopupEdit::CreatePopupControls()
{
    if (!FGrid) {
        auto* layout = new QVBoxLayout(this);
        layout->setContentsMargins(1, 1, 1, 1);
        layout->setSpacing(0);
        FGrid = new TcxArrayPopupGrid(this, this);
        FGrid->setFont(font());
        layout->addWidget(FGrid, 1);
        FPanel = new QWidget(this);
        FPanel->setObjectName(QStringLiteral("SystemPanel"));
        new QHBoxLayout(FPanel);
        layout->addWidget(FPanel);
        FGrid->OnValueEdited = [this](TcxVerticalGridRow* row, const QVariant& value) {
            UpdateOkButton(row, value);
        };
    }
    FGrid->Build();
    const QFontMetrics fm(font());
    // Scales with the font: a height of 13 gives 13 * 20 / 13 + 4 = 24. Multiplying first keeps
    // the integer division from losing the fraction.
    const int height = fm.height() * 20 / 13 + 4;
    if (!FCancel) {
        FCancel = new QPushButton(FPanel);
        FCancel->setObjectName(QStringLiteral("btnCancel"));
        connect(FCancel, &QPushButton::clicked, this, [this] { CloseUp(mrCancel); });
    }
    FCancel->setText(FProperties->ReadOnly ? ArrayText("&Close") : ArrayText("&Cancel"));
    QStringList captions{FCancel->text()};
    if (!FProperties->ReadOnly) {
        if (!FOk) {
            FOk = new QPushButton(ArrayText("&OK"), FPanel);
            FOk->setObjectName(QStringLiteral("btnOK"));
            connect(FOk, &QPushButton::clicked, this, [this] { CloseUp(mrOk); });
        }
        if (!FFillAll) {
            FFillAll = new QPushButton(ArrayText("Fill All"), FPanel);
            FFillAll->setObjectName(QStringLiteral("btnFillAll"));
            connect(FFillAll, &QPushButton::clicked, this, [this] {
                FGrid->FillAll();
                // FillAll changes the model without passing through PropsChanged, so OnValueEdited
                // does not run and OK has to be enabled here.
                FOk->setEnabled(true);
                FOk->setDefault(true);
            });
        }
        // Each showing starts with nothing to save; an edit or Fill All enables the button.
        FOk->setEnabled(false);
        captions << FOk->text() << FFillAll->text();
    }
    int width = 0;
    // The buttons share the width of the longest caption, measured without its ampersands and with
    // two digits of padding.
    for (const QString& c : captions)
        width = std::max(width, fm.horizontalAdvance(QString(c).remove(QLatin1Char('&')) + QStringLiteral("00")));
    auto* row = static_cast<QHBoxLayout*>(FPanel->layout());
    // Deleting a layout item does not delete its button. Without this the items and the stretch
    // would pile up with each showing.
    while (row->count() > 0)
        delete row->takeAt(0);
    row->setContentsMargins(height / 3, height / 6, height / 3, height / 6);
    row->setSpacing(height / 3);
    for (QPushButton* b : {FFillAll, FOk, FCancel})
        if (b) {
            b->setFixedSize(width + 16, height);
            // OK and Fill All may remain from an earlier editable showing, so in read-only mode
            // they are hidden as well as left out of the layout.
            b->setVisible(b == FCancel || !FProperties->ReadOnly);
        }
    if (FFillAll && !FProperties->ReadOnly)
        row->addWidget(FFillAll);
    row->addStretch(1);
    if (FOk && !FProperties->ReadOnly)
        row->addWidget(FOk);
    row->addWidget(FCancel);
    FPanel->setFixedHeight(height + height / 3);
}

void TcxArrayPopupEdit::UpdateOkButton(TcxVerticalGridRow* row, const QVariant& value)
{
    if (!FOk)
        return;
    // Only ever enables the button: clearing the value again does not disable it before the next
    // showing.
    if (!row || row->Name() != QLatin1String("Val") || FGrid->HasElementData(&value)) {
        FOk->setEnabled(true);
        FOk->setDefault(true);
    }
}

QSize TcxArrayPopupEdit::PopupSize() const
{
    // The font height plus 6 is the floor, in case the grid reports a smaller row height or none.
    const int rowHeight = std::max(FGrid->sizeHintForRow(0), fontMetrics().height() + 6);
    const int rows = FGrid->topLevelItemCount();
    const int valueWidth = 200;
    const int contentWidth = FGrid->HeaderWidth() + valueWidth + FGrid->verticalScrollBar()->sizeHint().width() + 18;
    const int contentHeight = (rows ? rows * rowHeight : 36) + FGrid->horizontalScrollBar()->sizeHint().height();
    const QScreen* screen = QGuiApplication::primaryScreen();
    const QSize area = screen ? screen->availableGeometry().size() : QSize(1280, 1024);
    const int minWidth = FGrid->HeaderWidth() + 50;
    const int w = contentWidth < minWidth ? minWidth : std::min(contentWidth, int(area.width() * 0.45));
    // Each side is capped at 45 percent of the free screen area: the fallback of 1280 x 1024
    // allows at most 576 x 460.
    const int h = std::min(int(area.height() * 0.45), FPanel->height() + contentHeight);
    return {w, h};
}

void TcxArrayPopupEdit::Popup(const QPoint& globalPos)
{
    FResult = mrNone;
    FClosing = false;
    CreatePopupControls();
    // Must follow the building of the controls, since PropsChanged sets the flag even while the
    // grid is being built.
    FGrid->SetModified(false);
    FGrid->UpdateGrid();
    resize(PopupSize());
    move(globalPos);
    show();
    FGrid->setFocus();
}

void TcxArrayPopupEdit::CloseUp(TModalResult result)
{
    if (FClosing)
        return;
    // Set before hide(), whose hideEvent would otherwise queue a second close with mrNone.
    FClosing = true;
    FResult = result;
    hide();
    // Unmodified data is not saved, and Cancel never saves. After an outside click with AlwaysSave
    // on and an edit made, OnSave runs and OnCloseUp is told mrOk, while FResult stays mrNone.
    const bool keep = FGrid && FGrid->Modified() &&
                      (result == mrOk || (result != mrCancel && FProperties->AlwaysSave));
    if (keep && FProperties->OnSave)
        FProperties->OnSave(this);
    if (OnCloseUp)
        OnCloseUp(this, keep ? mrOk : result);
}

void TcxArrayPopupEdit::hideEvent(QHideEvent* event)
{
    QFrame::hideEvent(event);
    // A click outside closes the popup without a result.
    if (!FClosing)
        QTimer::singleShot(0, this, [this] { CloseUp(mrNone); });
}

} // namespace harlock
