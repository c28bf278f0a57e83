#include "widgets/editors/Editors.h"
#include "platform/Clock.h"
#include "widgets/core/ComponentTexts.h"

#include "foundation/util/SysErrors.h"
#include "platform/db/DBTypes.h"
#include "widgets/core/Controls.h"
#include "widgets/core/ImageLists.h"

#include <QBoxLayout>
#include <QButtonGroup>
#include <QCalendarWidget>
#include <QFrame>
#include <QStyle>
#include <QGridLayout>
#include <QKeyEvent>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalBlocker>
#include <QTimer>
#include <QValidator>

#include <cmath>
#include <utility>

namespace harlock {

TEditValue* EditValueOf(QWidget* widget)
{
    return dynamic_cast<TEditValue*>(widget);
}

// --- text edits

TcxTextEdit::TcxTextEdit(QWidget* parent, const QString& name) : QLineEdit(parent)
{
    setObjectName(name);
    connect(this, &QLineEdit::textEdited, this, [this] {
        ++FEdits;
        EditValueChanged();
    });
}

namespace {

// Refuses a change that leaves more characters than the limit.
class TCharacterLimit : public QValidator {
public:
    TCharacterLimit(int count, QObject* parent) : QValidator(parent), FCount(count) {}
    State validate(QString& input, int&) const override
    {
        qsizetype pairs = 0;
        for (qsizetype i = 1; i < input.size(); ++i)
            if (input[i].isLowSurrogate() && input[i - 1].isHighSurrogate())
                ++pairs;
        return input.size() - pairs > FCount ? Invalid : Acceptable;
    }

private:
    int FCount;
};

} // namespace

void TcxTextEdit::SetMaxCharacters(int count)
{
    FMaxCharacters = count > 0 ? count : 0;
    // QLineEdit's own limit counts UTF-16 units and cuts what is set or pasted past it.
    setMaxLength(32767);
    if (auto* previous = dynamic_cast<const TCharacterLimit*>(validator()))
        delete previous;
    setValidator(FMaxCharacters > 0 ? new TCharacterLimit(FMaxCharacters, this) : nullptr);
}

QVariant TcxTextEdit::EditValue() const
{
    return text();
}

void TcxTextEdit::SetEditValue(const QVariant& value)
{
    setText(value.isNull() ? QString() : value.toString());
}

void TcxTextEdit::focusInEvent(QFocusEvent* event)
{
    QLineEdit::focusInEvent(event);
    if (FAutoSelect) {
        // A key that opened the editor may already have typed into it.
        const quint32 edits = FEdits;
        QTimer::singleShot(0, this, [this, edits] {
            if (FEdits == edits)
                selectAll();
        });
    }
}

TcxButtonEdit::TcxButtonEdit(QWidget* parent, const QString& name) : TcxTextEdit(parent, name) {}

QAction* TcxButtonEdit::AddButton(const QIcon& icon, const QString& hint)
{
    QAction* action =
        addAction(icon.isNull() ? QIcon::fromTheme(QStringLiteral("document-open")) : icon,
                  QLineEdit::TrailingPosition);
    action->setToolTip(hint);
    const int index = int(FButtons.size());
    FButtons.append(action);
    connect(action, &QAction::triggered, this, [this, index] {
        if (OnButtonClick && !isReadOnly())
            OnButtonClick(this, index);
    });
    return action;
}

void TcxButtonEdit::ClearButtons()
{
    const QList<QAction*> buttons = std::exchange(FButtons, {});
    for (QAction* action : buttons) {
        removeAction(action);
        delete action;
    }
}

TcxMemo::TcxMemo(QWidget* parent, const QString& name) : QPlainTextEdit(parent)
{
    setObjectName(name);
    connect(this, &QPlainTextEdit::textChanged, this, [this] {
        if (!signalsBlocked())
            EditValueChanged();
    });
}

void TcxMemo::SetEditValue(const QVariant& value)
{
    const QSignalBlocker block(this);
    setPlainText(value.isNull() ? QString() : value.toString());
}

void TcxMemo::keyPressEvent(QKeyEvent* event)
{
    const bool isReturn = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
    if ((isReturn && !WantReturns && !(event->modifiers() & Qt::ControlModifier)) ||
        (event->key() == Qt::Key_Tab && !WantTabs)) {
        event->ignore();
        if (event->key() == Qt::Key_Tab)
            focusNextChild();
        return;
    }
    QPlainTextEdit::keyPressEvent(event);
}

// --- spin edit

TcxSpinEdit::TcxSpinEdit(QWidget* parent, const QString& name) : QAbstractSpinBox(parent)
{
    setObjectName(name);
    setAccelerated(true);
    connect(lineEdit(), &QLineEdit::textEdited, this, [this](const QString& text) {
        if (!FFloat && !text.isEmpty() && text != QStringLiteral("-")) {
            // Typed text is replaced by the whole number it reads as.
            bool ok = false;
            const qlonglong n = text.toLongLong(&ok);
            QString digits;
            for (QChar c : text)
                if (c.isDigit() || (c == u'-' && digits.isEmpty()))
                    digits += c;
            const QString shown = ok ? QString::number(n) : digits;
            if (shown != text) {
                const QSignalBlocker block(lineEdit());
                lineEdit()->setText(shown);
            }
        }
        EditValueChanged();
    });
    SetEditValue(QVariant());
}

void TcxSpinEdit::SetMinValue(double v)
{
    FMin = v;
    if (!IsNull())
        SetValue(Value());
}

void TcxSpinEdit::SetMaxValue(double v)
{
    FMax = v;
    if (!IsNull())
        SetValue(Value());
}

void TcxSpinEdit::SetFloatValue(bool v)
{
    FFloat = v;
    if (!IsNull())
        SetValue(Value());
}

bool TcxSpinEdit::IsNull() const
{
    return lineEdit()->text().trimmed().isEmpty();
}

double TcxSpinEdit::Value() const
{
    return QLocale::c().toDouble(lineEdit()->text().trimmed());
}

double TcxSpinEdit::Clamp(double v) const
{
    if (!HasBounds())
        return v;
    return std::min(std::max(v, FMin), FMax);
}

QString TcxSpinEdit::Format(double v) const
{
    if (!FFloat)
        return QString::number(qlonglong(std::llround(v)));
    // The shortest text that reads back as the same double: an untouched value stays.
    return QLocale::c().toString(v, 'g', QLocale::FloatingPointShortest);
}

void TcxSpinEdit::SetValue(double v)
{
    lineEdit()->setText(Format(Clamp(v)));
    update();
}

QString TcxSpinEdit::EditError() const
{
    if (IsNull())
        return QString();
    const QString text = lineEdit()->text().trimmed();
    bool ok = false;
    if (!FFloat) {
        text.toLongLong(&ok);
        return ok ? QString() : QStringLiteral("'%1' is not a valid whole number.").arg(text);
    }
    if (FDecimal && TDecimal::FromString(text).IsValid())
        return QString();
    const double v = QLocale::c().toDouble(text, &ok);
    return ok && std::isfinite(v) ? QString()
                                  : QStringLiteral("'%1' is not a valid number.").arg(text);
}

QVariant TcxSpinEdit::EditValue() const
{
    if (IsNull())
        return QVariant();
    // Exact values where the text holds them: 64-bit integers and decimals
    // never pass through a double.
    const QString text = lineEdit()->text().trimmed();
    if (!HasBounds()) {
        bool ok = false;
        if (!FFloat) {
            const qlonglong n = text.toLongLong(&ok);
            if (ok)
                return n;
        } else if (FDecimal) {
            const TDecimal d = TDecimal::FromString(text);
            if (d.IsValid())
                return QVariant::fromValue(d);
        }
    }
    const double v = Clamp(Value());
    if (FFloat)
        return v;
    return qlonglong(std::llround(v));
}

void TcxSpinEdit::SetEditValue(const QVariant& value)
{
    FDecimal = FDecimalKind || value.metaType().id() == qMetaTypeId<TDecimal>();
    const int id = value.metaType().id();
    if (value.isNull() || !value.isValid())
        lineEdit()->clear();
    else if (id == qMetaTypeId<TDecimal>() && !HasBounds())
        lineEdit()->setText(value.value<TDecimal>().ToString());
    else if ((id == QMetaType::LongLong || id == QMetaType::ULongLong || id == QMetaType::Int) && !FFloat &&
             !HasBounds())
        lineEdit()->setText(QString::number(value.toLongLong()));
    else
        SetValue(value.toDouble());
    update();
}

void TcxSpinEdit::Step(double delta)
{
    if (isReadOnly())
        return;
    const double start = IsNull() ? (HasBounds() ? FMin : 0) : Value();
    SetValue(start + delta);
    EditValueChanged();
}

void TcxSpinEdit::stepBy(int steps)
{
    Step(steps * FIncrement);
}

QAbstractSpinBox::StepEnabled TcxSpinEdit::stepEnabled() const
{
    if (isReadOnly())
        return StepNone;
    if (!HasBounds() || IsNull())
        return StepUpEnabled | StepDownEnabled;
    StepEnabled e = StepNone;
    if (Value() < FMax)
        e |= StepUpEnabled;
    if (Value() > FMin)
        e |= StepDownEnabled;
    return e;
}

void TcxSpinEdit::keyPressEvent(QKeyEvent* event)
{
    const bool ctrl = event->modifiers() & Qt::ControlModifier;
    switch (event->key()) {
    case Qt::Key_Up:
    case Qt::Key_Down:
        if (FUseCtrlIncrement != ctrl) {
            event->ignore(); // the container's key (a grid moves to the next row)
            return;
        }
        Step(event->key() == Qt::Key_Up ? FIncrement : -FIncrement);
        event->accept();
        return;
    case Qt::Key_PageUp:
    case Qt::Key_PageDown:
        Step(event->key() == Qt::Key_PageUp ? FLargeIncrement : -FLargeIncrement);
        event->accept();
        return;
    default:
        QAbstractSpinBox::keyPressEvent(event);
    }
}

void TcxSpinEdit::focusOutEvent(QFocusEvent* event)
{
    if (!IsNull()) {
        const QString shown = Format(Clamp(Value()));
        if (shown != lineEdit()->text()) {
            lineEdit()->setText(shown);
            EditValueChanged();
        }
    }
    QAbstractSpinBox::focusOutEvent(event);
}

// --- date edit

namespace {

QString DefaultDatePattern(TDateEditKind kind)
{
    const TFieldFormatSettings& fs = TFieldFormatSettings::Default();
    switch (kind) {
    case dekDate:
        return fs.ShortDateFormat;
    case dekTime:
        return fs.LongTimeFormat;
    case dekDateTime:
        break;
    }
    return fs.ShortDateFormat + QLatin1Char(' ') + fs.LongTimeFormat;
}

} // namespace

TSQLTimeStamp TimeStampOfValue(const QVariant& value)
{
    const int id = value.metaType().id();
    if (id == qMetaTypeId<TSQLTimeStamp>())
        return value.value<TSQLTimeStamp>();
    if (id == QMetaType::QDate)
        return TSQLTimeStamp::FromDate(value.toDate());
    if (id == QMetaType::QTime)
        return TSQLTimeStamp::FromTime(value.toTime());
    if (id == QMetaType::Double)
        return TSQLTimeStamp::FromDouble(value.toDouble());
    return TSQLTimeStamp::FromDateTime(value.toDateTime());
}

TcxDateEdit::TcxDateEdit(QWidget* parent, const QString& name) : QLineEdit(parent)
{
    setObjectName(name);
    FPopup = Named("DatePopup", new QFrame(this, Qt::Popup));
    static_cast<QFrame*>(FPopup)->setFrameShape(QFrame::StyledPanel);
    auto* popupLayout = Unpadded(new QVBoxLayout(FPopup));
    FCalendar = new QCalendarWidget(FPopup);
    popupLayout->addWidget(FCalendar);
    if (auto* box = qobject_cast<QBoxLayout*>(FCalendar->layout())) {
        auto* row = new QHBoxLayout;
        row->setContentsMargins(4, 2, 4, 4);
        const auto add = [&](const QString& objectName, const QString& caption, void (TcxDateEdit::*slot)()) {
            auto* b = new QPushButton(caption, FCalendar);
            b->setObjectName(objectName);
            b->setAutoDefault(false);
            connect(b, &QPushButton::clicked, this, [this, slot] {
                (this->*slot)();
                FPopup->hide();
            });
            row->addWidget(b);
        };
        add(QStringLiteral("btnToday"), ComponentText("sC_DatePopupToday"), &TcxDateEdit::Today);
        add(QStringLiteral("btnNow"), ComponentText("sC_DatePopupNow"), &TcxDateEdit::Now);
        add(QStringLiteral("btnClear"), ComponentText("sC_DatePopupClear"), &TcxDateEdit::Clear);
        box->addLayout(row);
    }
    connect(FCalendar, &QCalendarWidget::clicked, this, [this](const QDate& date) {
        if (isReadOnly())
            return;
        // The date chosen, the time of day kept.
        TSQLTimeStamp value;
        bool valid = true;
        const bool has = ReadText(value, valid) && valid;
        const uint32_t time = has ? value.Time : 0;
        value = TSQLTimeStamp::FromDate(date);
        value.Time = time;
        SetByUser(value);
        FPopup->hide();
    });
    QAction* drop = addAction(QIcon::fromTheme(QStringLiteral("view-calendar"),
                                               style()->standardIcon(QStyle::SP_ArrowDown)),
                              QLineEdit::TrailingPosition);
    drop->setObjectName(QStringLiteral("actDropDown"));
    drop->setToolTip(QStringLiteral("Calendar"));
    connect(drop, &QAction::triggered, this, [this] { ShowPopup(); });
    connect(this, &QLineEdit::textEdited, this, [this] {
        // Only texts that read as a value (or NULL) reach the container while typing.
        if (EditError().isEmpty())
            EditValueChanged();
    });
    SetKind(dekDate);
}

void TcxDateEdit::SetKind(TDateEditKind kind)
{
    FKind = kind;
    if (auto* now = FCalendar->findChild<QPushButton*>(QStringLiteral("btnNow")))
        now->setVisible(kind != dekDate);
    FCalendar->setEnabled(kind != dekTime);
    ShowValue(FShownValue);
}

void TcxDateEdit::SetDisplayFormat(const QString& format)
{
    FDisplayFormat = format.trimmed();
    ShowValue(FShownValue);
}

void TcxDateEdit::SetFractionDigits(int digits)
{
    FFractionDigits = std::clamp(digits, 0, 4);
    ShowValue(FShownValue);
}

QString TcxDateEdit::Pattern() const
{
    return FDisplayFormat.isEmpty() ? DefaultDatePattern(FKind) : FDisplayFormat;
}

QString TcxDateEdit::FormatValue(TDateEditKind kind, const QString& displayFormat, int fractionDigits,
                                 const QVariant& value)
{
    if (value.isNull() || !value.isValid())
        return QString();
    const QString pattern = displayFormat.trimmed().isEmpty() ? DefaultDatePattern(kind) : displayFormat.trimmed();
    return FormatTimeStampText(pattern, TimeStampOfValue(value), kind == dekDate ? 0 : std::clamp(fractionDigits, 0, 4));
}

QPushButton* TcxDateEdit::PopupButton(const QString& caption) const
{
    for (QPushButton* b : FCalendar->findChildren<QPushButton*>())
        if (b->text() == caption)
            return b;
    return nullptr;
}

void TcxDateEdit::ShowValue(const std::optional<TSQLTimeStamp>& value)
{
    FShownValue = value;
    FShownText = value ? FormatValue(FKind, FDisplayFormat, FFractionDigits, QVariant::fromValue(*value)) : QString();
    const QSignalBlocker block(this);
    setText(FShownText);
}

void TcxDateEdit::SetByUser(const std::optional<TSQLTimeStamp>& value)
{
    ShowValue(value);
    EditValueChanged();
}

bool TcxDateEdit::ReadText(TSQLTimeStamp& value, bool& valid) const
{
    valid = true;
    const QString shown = text();
    if (shown.trimmed().isEmpty())
        return false;
    if (shown == FShownText && FShownValue) {
        value = *FShownValue;
        return true;
    }
    // The pattern the text is shown in, then the server's own form.
    for (const QString& pattern : {TimeStampPattern(Pattern(), FKind == dekDate ? 0 : FFractionDigits),
                                   TimeStampPattern(DefaultDatePattern(FKind), 4)})
        if (ParseTimeStampText(pattern, shown, value)) {
            if (FKind == dekDate)
                value.Time = 0;
            else if (FKind == dekTime)
                value.Date = 0;
            return true;
        }
    valid = false;
    return false;
}

QString TcxDateEdit::EditError() const
{
    TSQLTimeStamp value;
    bool valid = true;
    ReadText(value, valid);
    if (valid)
        return QString();
    const QString what = FKind == dekDate ? QStringLiteral("date")
                         : FKind == dekTime ? QStringLiteral("time")
                                            : QStringLiteral("date and time");
    TSQLTimeStamp sample = TSQLTimeStamp::FromDateTime(QDateTime(QDate(2024, 1, 31), QTime(13, 45, 30)));
    return QStringLiteral("'%1' is not a valid %2. Type it in the form %3.")
        .arg(text().trimmed(), what,
             FormatValue(FKind, FDisplayFormat, FFractionDigits, QVariant::fromValue(sample)));
}

QVariant TcxDateEdit::AsEditValue(const TSQLTimeStamp& value) const
{
    if (FKind == dekDate)
        return value.ToDate();
    return QVariant::fromValue(value);
}

QVariant TcxDateEdit::EditValue() const
{
    TSQLTimeStamp value;
    bool valid = true;
    if (ReadText(value, valid))
        return AsEditValue(value);
    if (!valid)
        throw EConvertError(EditError());
    return QVariant();
}

void TcxDateEdit::SetEditValue(const QVariant& value)
{
    if (value.isNull() || !value.isValid())
        ShowValue(std::nullopt);
    else
        ShowValue(TimeStampOfValue(value));
}

void TcxDateEdit::ShowPopup()
{
    if (isReadOnly() || FKind == dekTime)
        return;
    TSQLTimeStamp value;
    bool valid = true;
    FCalendar->setSelectedDate(ReadText(value, valid) ? value.ToDate() : CurrentDate());
    FPopup->adjustSize();
    FPopup->move(mapToGlobal(QPoint(0, height())));
    FPopup->show();
    FCalendar->setFocus();
}

void TcxDateEdit::Clear()
{
    if (isReadOnly())
        return;
    const bool was = IsNull();
    ShowValue(std::nullopt);
    if (!was)
        EditValueChanged();
}

void TcxDateEdit::Today()
{
    if (isReadOnly())
        return;
    SetByUser(TSQLTimeStamp::FromDate(CurrentDate()));
}

void TcxDateEdit::Now()
{
    if (isReadOnly())
        return;
    const QDateTime now = CurrentDateTime();
    TSQLTimeStamp value = FKind == dekDate ? TSQLTimeStamp::FromDate(now.date()) : TSQLTimeStamp::FromDateTime(now);
    if (FKind == dekTime)
        value.Date = 0;
    SetByUser(value);
}

void TcxDateEdit::keyPressEvent(QKeyEvent* event)
{
    if ((event->key() == Qt::Key_Delete || event->key() == Qt::Key_Backspace) &&
        ((hasSelectedText() && selectedText() == text()) || event->modifiers() & Qt::ControlModifier)) {
        Clear();
        event->accept();
        return;
    }
    if (event->key() == Qt::Key_F4 || (event->key() == Qt::Key_Down && event->modifiers() & Qt::AltModifier)) {
        ShowPopup();
        event->accept();
        return;
    }
    QLineEdit::keyPressEvent(event);
}

// --- check box

TcxCheckBox::TcxCheckBox(QWidget* parent, const QString& name, const QString& caption)
    : QCheckBox(caption, parent)
{
    setObjectName(name);
    connect(this, &QCheckBox::stateChanged, this, [this] {
        if (!signalsBlocked())
            EditValueChanged();
    });
}

QVariant TcxCheckBox::EditValue() const
{
    switch (checkState()) {
    case Qt::Checked:
        return true;
    case Qt::Unchecked:
        return false;
    default:
        return QVariant();
    }
}

void TcxCheckBox::SetEditValue(const QVariant& value)
{
    const QSignalBlocker block(this);
    if (value.isNull() || !value.isValid())
        setCheckState(isTristate() ? Qt::PartiallyChecked : Qt::Unchecked);
    else
        setCheckState(value.toBool() ? Qt::Checked : Qt::Unchecked);
}

void TcxCheckBox::SetEditReadOnly(bool value)
{
    FReadOnly = value;
}

void TcxCheckBox::mousePressEvent(QMouseEvent* event)
{
    if (FReadOnly)
        return;
    QCheckBox::mousePressEvent(event);
}

void TcxCheckBox::keyPressEvent(QKeyEvent* event)
{
    if (FReadOnly && event->key() == Qt::Key_Space)
        return;
    QCheckBox::keyPressEvent(event);
}

// --- combo boxes

TcxComboBox::TcxComboBox(QWidget* parent, const QString& name, bool fixedList) : QComboBox(parent)
{
    setObjectName(name);
    setEditable(!fixedList);
    setMaxVisibleItems(20);
    connect(this, &QComboBox::activated, this, [this] { EditValueChanged(); });
    if (!fixedList)
        connect(lineEdit(), &QLineEdit::textEdited, this, [this] { EditValueChanged(); });
}

QVariant TcxComboBox::EditValue() const
{
    if (isEditable())
        return currentText();
    return currentIndex() < 0 ? QVariant() : QVariant(currentIndex());
}

void TcxComboBox::SetEditValue(const QVariant& value)
{
    const QSignalBlocker block(this);
    if (isEditable()) {
        setCurrentText(value.isNull() ? QString() : value.toString());
        return;
    }
    if (value.isNull() || !value.isValid())
        setCurrentIndex(-1);
    else if (value.metaType().id() == QMetaType::QString)
        setCurrentIndex(findText(value.toString()));
    else
        setCurrentIndex(value.toInt() < count() ? value.toInt() : -1);
}

void TcxComboBox::SetEditReadOnly(bool value)
{
    FReadOnly = value;
    if (lineEdit())
        lineEdit()->setReadOnly(value);
}

QObject* TcxComboBox::ItemObject(int index) const
{
    return itemData(index).value<QObject*>();
}

void TcxComboBox::AddItemObject(const QString& text, QObject* object)
{
    addItem(text, QVariant::fromValue(object));
}

void TcxComboBox::mousePressEvent(QMouseEvent* event)
{
    if (!FReadOnly)
        QComboBox::mousePressEvent(event);
}

void TcxComboBox::keyPressEvent(QKeyEvent* event)
{
    if (FReadOnly && (event->key() == Qt::Key_Up || event->key() == Qt::Key_Down ||
                      event->key() == Qt::Key_F4 || !event->text().isEmpty()))
        return;
    QComboBox::keyPressEvent(event);
}

void TcxComboBox::wheelEvent(QWheelEvent* event)
{
    if (!FReadOnly)
        QComboBox::wheelEvent(event);
}

TcxImageComboBox::TcxImageComboBox(QWidget* parent, const QString& name)
    : TcxComboBox(parent, name, true)
{
}

int TcxImageComboBox::AddImageItem(const TImageComboItem& item)
{
    const QIcon icon = FImages ? FImages->Icon(item.ImageIndex) : QIcon();
    addItem(icon, item.Description, item.Value);
    const int index = count() - 1;
    setItemData(index, item.ImageIndex, Qt::UserRole + 1);
    return index;
}

TImageComboItem TcxImageComboBox::ImageItem(int index) const
{
    TImageComboItem item;
    if (index < 0 || index >= count())
        return item;
    item.Description = itemText(index);
    item.Value = itemData(index);
    const QVariant image = itemData(index, Qt::UserRole + 1);
    item.ImageIndex = image.isValid() ? image.toInt() : -1;
    return item;
}

int TcxImageComboBox::IndexOfValue(const QVariant& value) const
{
    if (value.isNull() || !value.isValid())
        return -1;
    for (int i = 0; i < count(); ++i) {
        const QVariant v = itemData(i);
        if (v.metaType().id() == QMetaType::QObjectStar ||
            value.metaType().id() == QMetaType::QObjectStar) {
            if (v.value<QObject*>() == value.value<QObject*>())
                return i;
        } else if (v == value) {
            return i;
        }
    }
    return -1;
}

QVariant TcxImageComboBox::EditValue() const
{
    return currentIndex() < 0 ? QVariant() : itemData(currentIndex());
}

void TcxImageComboBox::SetEditValue(const QVariant& value)
{
    const QSignalBlocker block(this);
    setCurrentIndex(IndexOfValue(value));
}

void FillImageComboBox(TcxImageComboBox* box, const QStringList& names, int imageIndex, bool clear,
                       const QList<QObject*>& objects, std::function<int(int)> itemImage)
{
    const QSignalBlocker block(box);
    const int former = box->currentIndex();
    if (clear)
        box->clear();
    const bool withObjects = !objects.isEmpty();
    for (int i = 0; i < names.size(); ++i) {
        TImageComboItem item;
        item.Description = names[i];
        item.ImageIndex = (itemImage && !withObjects) ? itemImage(i) : imageIndex;
        if (withObjects) {
            QObject* object = objects.value(i);
            item.Value = object ? QVariant::fromValue(object) : QVariant();
        } else {
            item.Value = box->count();
        }
        box->AddImageItem(item);
    }
    if (box->count() == 0)
        box->setCurrentIndex(-1);
    else if (former >= 0 && former < box->count())
        box->setCurrentIndex(former);
    else
        box->setCurrentIndex(0);
}

QObject* GetImageComboObject(const TcxImageComboBox* box)
{
    if (!box || box->currentIndex() < 0)
        return nullptr;
    const QVariant v = box->itemData(box->currentIndex());
    return v.isNull() ? nullptr : v.value<QObject*>();
}

// --- radio and check groups

TcxRadioGroup::TcxRadioGroup(QWidget* parent, const QString& name, const QString& caption)
    : QGroupBox(caption, parent), FGroup(new QButtonGroup(this))
{
    setObjectName(name);
    new QGridLayout(this);
    connect(FGroup, &QButtonGroup::idClicked, this, [this] {
        EditValueChanged();
        if (OnChange)
            OnChange(this);
    });
}

void TcxRadioGroup::SetItems(const QStringList& captions)
{
    qDeleteAll(FButtons);
    FButtons.clear();
    FCaptions = captions;
    FGroup->setExclusive(Exclusive());
    for (int i = 0; i < captions.size(); ++i) {
        QAbstractButton* b =
            Exclusive() ? static_cast<QAbstractButton*>(new QRadioButton(captions[i], this))
                        : static_cast<QAbstractButton*>(new QCheckBox(captions[i], this));
        FGroup->addButton(b, i);
        FButtons.append(b);
    }
    Relayout();
}

void TcxRadioGroup::Relayout()
{
    auto* grid = static_cast<QGridLayout*>(layout());
    const int columns = std::max(1, FColumns);
    const int rows = (int(FButtons.size()) + columns - 1) / columns;
    for (int i = 0; i < FButtons.size(); ++i)
        grid->addWidget(FButtons[i], rows ? i % rows : 0, rows ? i / rows : 0);
}

void TcxRadioGroup::SetColumns(int columns)
{
    FColumns = columns;
    Relayout();
}

int TcxRadioGroup::ItemIndex() const
{
    return FGroup->checkedId();
}

void TcxRadioGroup::SetItemIndex(int index)
{
    if (index >= 0 && index < FButtons.size()) {
        FButtons[index]->setChecked(true);
    } else if (QAbstractButton* b = FGroup->checkedButton()) {
        FGroup->setExclusive(false);
        b->setChecked(false);
        FGroup->setExclusive(Exclusive());
    }
}

QAbstractButton* TcxRadioGroup::ItemButton(int index) const
{
    return FButtons.value(index);
}

TcxCheckGroup::TcxCheckGroup(QWidget* parent, const QString& name, const QString& caption)
    : TcxRadioGroup(parent, name, caption)
{
}

bool TcxCheckGroup::Checked(int index) const
{
    QAbstractButton* b = ItemButton(index);
    return b && b->isChecked();
}

void TcxCheckGroup::SetChecked(int index, bool value)
{
    if (QAbstractButton* b = ItemButton(index))
        b->setChecked(value);
}

QVariant TcxCheckGroup::EditValue() const
{
    QVariantList ticked;
    for (int i = 0; i < FButtons.size(); ++i)
        if (FButtons[i]->isChecked())
            ticked.append(i);
    return ticked;
}

void TcxCheckGroup::SetEditValue(const QVariant& value)
{
    const QVariantList ticked = value.toList();
    for (int i = 0; i < FButtons.size(); ++i)
        FButtons[i]->setChecked(ticked.contains(QVariant(i)));
}

} // namespace harlock
