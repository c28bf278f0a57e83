#pragma once
// Value editors used standalone, bound to a dataset field and inside cells. Every editor
// answers its value through TEditValue: a null QVariant is NULL.

#include "platform/db/DBTypes.h"
#include "widgets/core/ImageLists.h"

#include <QAbstractSpinBox>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QVariant>

#include <functional>
#include <optional>

class QAbstractButton;
class QCalendarWidget;
class QButtonGroup;
class QPushButton;

namespace harlock {

// The value side every editor of the layer shares (the factory, the cells and the
// data-aware link talk to editors through it).
class TEditValue {
public:
    virtual ~TEditValue() = default;
    virtual QVariant EditValue() const = 0;
    // Sets the value without calling OnEditValueChanged.
    virtual void SetEditValue(const QVariant& value) = 0;
    virtual void SetEditReadOnly(bool value) = 0;
    // Why the editor's text cannot be taken as a value (empty: it can).
    virtual QString EditError() const { return {}; }
    // Called after the user changed the value.
    std::function<void()> OnEditValueChanged;

protected:
    void EditValueChanged()
    {
        if (OnEditValueChanged)
            OnEditValueChanged();
    }
};

// The editor found behind a widget, or nullptr.
TEditValue* EditValueOf(QWidget* widget);

class TcxTextEdit : public QLineEdit, public TEditValue {
    Q_OBJECT
    Q_CLASSINFO("ControlClassName", "TcxTextEdit")
    Q_PROPERTY(QString Text READ text WRITE setText)
    Q_PROPERTY(QString Hint READ toolTip WRITE setToolTip)
    Q_PROPERTY(bool AutoSelect MEMBER FAutoSelect)

public:
    explicit TcxTextEdit(QWidget* parent = nullptr, const QString& name = {});
    QVariant EditValue() const override;
    void SetEditValue(const QVariant& value) override;
    void SetEditReadOnly(bool value) override { setReadOnly(value); }
    // The longest text typed or pasted, in characters (a surrogate pair is one); a paste
    // that does not fit is refused whole, never cut. A text set from outside is kept as
    // it is. 0: no limit.
    void SetMaxCharacters(int count);
    int MaxCharacters() const { return FMaxCharacters; }
    bool FAutoSelect = true;
    // Counts edits, so a selection deferred from focus-in never covers typed text.
    quint32 FEdits = 0;

protected:
    void focusInEvent(QFocusEvent* event) override;

private:
    int FMaxCharacters = 0;
};

// A text edit with buttons at its end (file, folder and BLOB edits); OnButtonClick gets
// the button's index.
class TcxButtonEdit : public TcxTextEdit {
    Q_OBJECT
    Q_CLASSINFO("ControlClassName", "TcxButtonEdit")

public:
    explicit TcxButtonEdit(QWidget* parent = nullptr, const QString& name = {});
    QAction* AddButton(const QIcon& icon, const QString& hint = {});
    // Removes every button.
    void ClearButtons();
    int ButtonCount() const { return int(FButtons.size()); }
    QAction* Button(int index) const { return FButtons.value(index); }
    std::function<void(TcxButtonEdit*, int buttonIndex)> OnButtonClick;

private:
    QList<QAction*> FButtons;
};

class TcxMemo : public QPlainTextEdit, public TEditValue {
    Q_OBJECT
    Q_CLASSINFO("ControlClassName", "TcxMemo")
    Q_PROPERTY(QString Hint READ toolTip WRITE setToolTip)

public:
    explicit TcxMemo(QWidget* parent = nullptr, const QString& name = {});
    QVariant EditValue() const override { return toPlainText(); }
    void SetEditValue(const QVariant& value) override;
    void SetEditReadOnly(bool value) override { setReadOnly(value); }
    // Enter and Tab type into the text when on, else they go to the dialog.
    bool WantReturns = true;
    bool WantTabs = false;

protected:
    void keyPressEvent(QKeyEvent* event) override;
};

// A spin edit for whole or float values with bounds (both 0: none), a step and a large
// step (PageUp/PageDown). With UseCtrlInc the value steps on Ctrl+Up/Down only; plain
// Up/Down are left to the container. Typed text of a whole-number editor is replaced by
// the number it reads as. An empty text is NULL.
class TcxSpinEdit : public QAbstractSpinBox, public TEditValue {
    Q_OBJECT
    Q_CLASSINFO("ControlClassName", "TcxSpinEdit")
    Q_PROPERTY(QString Hint READ toolTip WRITE setToolTip)
    Q_PROPERTY(double MinValue READ MinValue WRITE SetMinValue)
    Q_PROPERTY(double MaxValue READ MaxValue WRITE SetMaxValue)
    Q_PROPERTY(double Increment MEMBER FIncrement)
    Q_PROPERTY(double LargeIncrement MEMBER FLargeIncrement)
    Q_PROPERTY(bool UseCtrlIncrement MEMBER FUseCtrlIncrement)
    Q_PROPERTY(bool FloatValue READ FloatValue WRITE SetFloatValue)

public:
    explicit TcxSpinEdit(QWidget* parent = nullptr, const QString& name = {});

    QVariant EditValue() const override;
    void SetEditValue(const QVariant& value) override;
    void SetEditReadOnly(bool value) override { setReadOnly(value); }
    // A text that reads as no number ("Apfel", a lone "-", past 64 bits for a whole number).
    QString EditError() const override;

    double MinValue() const { return FMin; }
    void SetMinValue(double v);
    double MaxValue() const { return FMax; }
    void SetMaxValue(double v);
    bool HasBounds() const { return FMin != 0 || FMax != 0; }
    bool FloatValue() const { return FFloat; }
    void SetFloatValue(bool v);
    // Decimal kind: the typed text is answered as an exact decimal whatever value was set
    // (a NULL one too), never through a double.
    bool DecimalValue() const { return FDecimalKind; }
    void SetDecimalValue(bool v) { FDecimalKind = v; }
    // Null (empty) or the value.
    bool IsNull() const;
    double Value() const;
    void SetValue(double v);

    double FIncrement = 1;
    double FLargeIncrement = 10;
    bool FUseCtrlIncrement = false;

    void stepBy(int steps) override;

protected:
    StepEnabled stepEnabled() const override;
    void keyPressEvent(QKeyEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

private:
    double Clamp(double v) const;
    QString Format(double v) const;
    void Step(double delta);
    double FMin = 0, FMax = 0;
    bool FFloat = false;
    // Set by a decimal value: EditValue answers the typed text as that exact decimal.
    bool FDecimal = false;
    bool FDecimalKind = false;
};

// A date, time, date-time, day number or TSQLTimeStamp value as a TSQLTimeStamp.
TSQLTimeStamp TimeStampOfValue(const QVariant& value);

// What a date edit holds: a date, a date with its time, or a time of day.
enum TDateEditKind { dekDate, dekDateTime, dekTime };

// Date, date-time or time edit: the value as text in a date pattern of FormatDateTime
// (DisplayFormat, the grid's format; empty: "yyyy-mm-dd", "yyyy-mm-dd hh:nn:ss" or
// "hh:nn:ss" by kind), with FractionDigits digits of the second as the grid shows them.
// The text is typed freely and read back exactly by that pattern when the value is
// taken; a text that does not follow it is refused (EditError tells why, EditValue
// raises EConvertError), never read into another date. Values: QDate for dates,
// TSQLTimeStamp (to 1/10,000 s) for date-times and times; an unchanged text answers the
// value it was given, whatever the pattern leaves out. The drop-down calendar has
// "Today", "Clear" and "Now" (Now only with a time). An empty text (Clear, or Delete on
// the whole text) is NULL.
class TcxDateEdit : public QLineEdit, public TEditValue {
    Q_OBJECT
    Q_CLASSINFO("ControlClassName", "TcxDateEdit")
    Q_PROPERTY(QString Hint READ toolTip WRITE setToolTip)
    Q_PROPERTY(bool ShowTime READ ShowTime WRITE SetShowTime)
    Q_PROPERTY(QString DisplayFormat READ DisplayFormat WRITE SetDisplayFormat)

public:
    explicit TcxDateEdit(QWidget* parent = nullptr, const QString& name = {});
    QVariant EditValue() const override;
    void SetEditValue(const QVariant& value) override;
    void SetEditReadOnly(bool value) override { setReadOnly(value); }
    QString EditError() const override;
    // A date with or without its time (a time edit stays one).
    bool ShowTime() const { return FKind != dekDate; }
    void SetShowTime(bool value) { SetKind(value ? dekDateTime : dekDate); }
    TDateEditKind Kind() const { return FKind; }
    void SetKind(TDateEditKind kind);
    QString DisplayFormat() const { return FDisplayFormat; }
    void SetDisplayFormat(const QString& format);
    int FractionDigits() const { return FFractionDigits; }
    void SetFractionDigits(int digits);
    // The pattern the text follows.
    QString Pattern() const;
    // The text an edit of the kind and pattern shows for a value (empty for NULL).
    static QString FormatValue(TDateEditKind kind, const QString& displayFormat, int fractionDigits,
                               const QVariant& value);
    bool IsNull() const { return text().trimmed().isEmpty(); }
    void Clear();
    void Today();
    void Now();
    QCalendarWidget* calendarWidget() const { return FCalendar; }
    void ShowPopup();
    // The popup's buttons as a caller or a test presses them.
    QPushButton* PopupButton(const QString& caption) const;

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    // The text's value; false (with a NULL value) for an empty text, false for a text
    // that does not follow the pattern (valid then says so).
    bool ReadText(TSQLTimeStamp& value, bool& valid) const;
    void ShowValue(const std::optional<TSQLTimeStamp>& value);
    void SetByUser(const std::optional<TSQLTimeStamp>& value);
    QVariant AsEditValue(const TSQLTimeStamp& value) const;
    TDateEditKind FKind = dekDate;
    QString FDisplayFormat;
    int FFractionDigits = 0;
    // What SetEditValue showed: the value answered while the text is unchanged.
    QString FShownText;
    std::optional<TSQLTimeStamp> FShownValue;
    QWidget* FPopup = nullptr;
    QCalendarWidget* FCalendar = nullptr;
};

// Check box; with AllowGrayed the third (grayed) state is a value of its own: NULL.
class TcxCheckBox : public QCheckBox, public TEditValue {
    Q_OBJECT
    Q_CLASSINFO("ControlClassName", "TcxCheckBox")
    Q_PROPERTY(QString Caption READ text WRITE setText)
    Q_PROPERTY(QString Hint READ toolTip WRITE setToolTip)
    Q_PROPERTY(bool AllowGrayed READ isTristate WRITE setTristate)

public:
    explicit TcxCheckBox(QWidget* parent = nullptr, const QString& name = {}, const QString& caption = {});
    // true/false; NULL for the grayed state (an unticked box when grayed is not allowed).
    QVariant EditValue() const override;
    void SetEditValue(const QVariant& value) override;
    void SetEditReadOnly(bool value) override;

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    bool FReadOnly = false;
};

// One item of an image combo box: description, picture and value (a position or an object).
struct TImageComboItem {
    QString Description;
    int ImageIndex = -1;
    QVariant Value;
};

// A plain combo box that runs OnDropDown before its list drops down (to fill it late).
class TDropDownComboBox : public QComboBox {
public:
    using QComboBox::QComboBox;
    std::function<void()> OnDropDown;
    void showPopup() override
    {
        if (OnDropDown)
            OnDropDown();
        QComboBox::showPopup();
    }
};

// Combo box: a fixed list (DropDownListStyle) or an editable one, with items that carry
// objects. Its value is the text for an editable list, the item index for a fixed one.
class TcxComboBox : public QComboBox, public TEditValue {
    Q_OBJECT
    Q_CLASSINFO("ControlClassName", "TcxComboBox")
    Q_PROPERTY(QString Text READ currentText WRITE setCurrentText)
    Q_PROPERTY(QString Hint READ toolTip WRITE setToolTip)
    Q_PROPERTY(int ItemIndex READ currentIndex WRITE setCurrentIndex)
    Q_PROPERTY(int DropDownRows READ maxVisibleItems WRITE setMaxVisibleItems)

public:
    explicit TcxComboBox(QWidget* parent = nullptr, const QString& name = {}, bool fixedList = true);
    QVariant EditValue() const override;
    void SetEditValue(const QVariant& value) override;
    void SetEditReadOnly(bool value) override;
    QObject* ItemObject(int index) const;
    void AddItemObject(const QString& text, QObject* object);

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;

private:
    bool FReadOnly = false;
};

// Image combo box: items with description, picture and value; the editor's value is the
// selected item's value (NULL for none).
class TcxImageComboBox : public TcxComboBox {
    Q_OBJECT
    Q_CLASSINFO("ControlClassName", "TcxImageComboBox")

public:
    explicit TcxImageComboBox(QWidget* parent = nullptr, const QString& name = {});
    void SetImages(TImageList* images) { FImages = images; }
    TImageList* Images() const { return FImages; }
    int AddImageItem(const TImageComboItem& item);
    TImageComboItem ImageItem(int index) const;
    int IndexOfValue(const QVariant& value) const;
    QVariant EditValue() const override;
    void SetEditValue(const QVariant& value) override;

private:
    QPointer<TImageList> FImages;
};

// Fills an image combo box from names, keeping the selection, with its change
// notifications silenced: the description is the name, the picture `imageIndex` (or the
// object's own when useItemImages gives one through `itemImage`), the value the item's
// position or, with objects, the object (nullptr stays NULL).
void FillImageComboBox(TcxImageComboBox* box, const QStringList& names, int imageIndex, bool clear = true,
                       const QList<QObject*>& objects = {}, std::function<int(int)> itemImage = {});
// The object stored as the selected item's value (nullptr for none or NULL).
QObject* GetImageComboObject(const TcxImageComboBox* box);

// Radio group: captions in columns; its value is the item index (-1: none).
class TcxRadioGroup : public QGroupBox, public TEditValue {
    Q_OBJECT
    Q_CLASSINFO("ControlClassName", "TcxRadioGroup")
    Q_PROPERTY(QString Caption READ title WRITE setTitle)
    Q_PROPERTY(QString Hint READ toolTip WRITE setToolTip)
    Q_PROPERTY(int ItemIndex READ ItemIndex WRITE SetItemIndex)
    Q_PROPERTY(int Columns READ Columns WRITE SetColumns)

public:
    explicit TcxRadioGroup(QWidget* parent = nullptr, const QString& name = {}, const QString& caption = {});
    void SetItems(const QStringList& captions);
    QStringList Items() const { return FCaptions; }
    int ItemIndex() const;
    void SetItemIndex(int index);
    int Columns() const { return FColumns; }
    void SetColumns(int columns);
    QAbstractButton* ItemButton(int index) const;
    QVariant EditValue() const override { return ItemIndex(); }
    void SetEditValue(const QVariant& value) override { SetItemIndex(value.isNull() ? -1 : value.toInt()); }
    void SetEditReadOnly(bool value) override { setEnabled(!value); }
    std::function<void(TcxRadioGroup*)> OnChange;

protected:
    virtual bool Exclusive() const { return true; }
    void Relayout();
    QStringList FCaptions;
    QList<QAbstractButton*> FButtons;
    QButtonGroup* FGroup;
    int FColumns = 1;
};

// Check group: its value is the list of the ticked item indexes.
class TcxCheckGroup : public TcxRadioGroup {
    Q_OBJECT
    Q_CLASSINFO("ControlClassName", "TcxCheckGroup")

public:
    explicit TcxCheckGroup(QWidget* parent = nullptr, const QString& name = {}, const QString& caption = {});
    bool Checked(int index) const;
    void SetChecked(int index, bool value);
    QVariant EditValue() const override;
    void SetEditValue(const QVariant& value) override;

protected:
    bool Exclusive() const override { return false; }
};

} // namespace harlock
