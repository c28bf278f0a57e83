/*
 * Turns a stored default text into control state and back again. RebuildEditors asks the owner for
 * the type, SetupForType makes one editor active in FEditor, and ParseText fills it;
 * GetDefaultText later reads whichever widget FEditor points to. While "Set value to" is checked,
 * the context combo is the active editor and the value editor waits in FSavedEditor. FLoading
 * silences OnChange, FContextBlock silences the check box handler, and QSignalBlocker silences
 * single combos. Editors have to be rebuilt before a text is shown, because ShowText does nothing
 * without an active editor.
 */
#include "subeditors/DefaultValueFm.h"

#include "dataview/editors/MemoEditFm.h"
#include "foundation/locale/LanguageSource.h"
#include "foundation/util/UpdateGuard.h"
#include "ibmodel/IBDataTypes.h"
#include "ibmodel/IBFieldData.h"
#include "ibmodel/IBFields.h"
#include "ibmodel/IBMeta.h"
#include "ibmodel/IBPsqlObjects.h"
#include "platform/db/DBTypes.h"
#include "shell/TolvBaseF.h"
#include "shell/dialogs/OkCancelFr.h"
#include "widgets/core/Controls.h"
#include "widgets/editors/Editors.h"

#include <QCheckBox>
#include <QFrame>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLocale>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QSignalBlocker>
#include <QVBoxLayout>

#include <limits>
#include <memory>

namespace harlock {

namespace {

bool IsIntegerType(TIFFieldType type)
{
    return type == ibftSmallint || type == ibftInteger || type == ibftInt64;
}

// Float and double are grouped with the exact types, so their defaults also travel as decimal text
// through ShortestDecimal.
bool IsFractionType(TIFFieldType type)
{
    return type == ibftFloat || type == ibftDouble || type == ibftNumeric || type == ibftDecimal;
}

// Blobs are left out: callers test them separately, because their sub-type matters and their
// length limit is fixed.
bool IsCharType(TIFFieldType type)
{
    return type == ibftChar || type == ibftVarchar || type == ibftCString;
}

// The text without its enclosing single quotes, doubled inner quotes made single.
QString Unquoted(const QString& text)
{
    QString s = text.trimmed();
    // The size test keeps a lone quote from counting as both the opening and the closing one.
    // 'O''Brien' becomes O'Brien; a text without enclosing quotes keeps its doubled quotes.
    if (s.size() >= 2 && s.startsWith(QLatin1Char('\'')) && s.endsWith(QLatin1Char('\''))) {
        s = s.mid(1, s.size() - 2);
        s.replace(QStringLiteral("''"), QStringLiteral("'"));
    }
    return s;
}

// The shortest decimal text of an exact number: no leading zeros, no trailing zeros after
// the point, no point without digits after it; empty for a text that is not a number.
QString ShortestDecimal(const QString& text)
{
    const TDecimal value = TDecimal::FromString(text.trimmed());
    if (!value.IsValid())
        return {};
    QString s = value.ToString();
    // Zeros are cut only behind a point, otherwise 100 would shrink to 1. A text such as 2.500
    // ends as 2.5, and 3.00 first becomes "3." and then 3.
    if (s.contains(QLatin1Char('.'))) {
        while (s.endsWith(QLatin1Char('0')))
            s.chop(1);
        if (s.endsWith(QLatin1Char('.')))
            s.chop(1);
    }
    // Cutting -0.00 leaves -0, which is written as a plain 0.
    if (s == QLatin1String("-0"))
        s = QStringLiteral("0");
    return s;
}

bool IntegerFits(const QString& text, TIFFieldType type)
{
    bool ok = false;
    // toLongLong already fails beyond 64 bits, so the default case below has no range left to
    // test. It fails for an empty text too, which IsValidFor accepts before it calls here. 40000
    // fits ibftInteger but not ibftSmallint, whose largest value is 32767.
    const qlonglong value = text.trimmed().toLongLong(&ok);
    if (!ok)
        return false;
    switch (type) {
    case ibftSmallint:
        return value >= std::numeric_limits<int16_t>::min() &&
               value <= std::numeric_limits<int16_t>::max();
    case ibftInteger:
        return value >= std::numeric_limits<int32_t>::min() &&
               value <= std::numeric_limits<int32_t>::max();
    default:
        return true;
    }
}

} // namespace

TDefaultValueFrame::TDefaultValueFrame(QWidget* parent) : TLocalizedFrame(parent)
{
    setObjectName(QStringLiteral("DefaultValueFrame"));
    BuildControls();
}

TDefaultValueFrame::~TDefaultValueFrame() = default;

// Creates the widgets first and connects them last, so the initial selections and enabled states
// set here run none of the handlers.
void TDefaultValueFrame::BuildControls()
{
    auto* outer = Unpadded(new QVBoxLayout(this));
    gbDefault =
        Named("gbDefault", new QGroupBox(Loc("sDefaultValueGroup", " Default value "), this));
    outer->addWidget(gbDefault);
    auto* groupBox = new QVBoxLayout(gbDefault);
    groupBox->setContentsMargins(6, 4, 6, 6);
    paDefControls = Named("paDefControls", new QWidget(gbDefault));
    groupBox->addWidget(paDefControls);
    auto* grid = Unpadded(new QGridLayout(paDefControls));

    chNowDefaultStandart = Named("chNowDefaultStandart",
                                 new QCheckBox(Loc("sSetValueTo", "Set value to"), paDefControls));
    cbNowDefaultType = new TcxComboBox(paDefControls, QStringLiteral("cbNowDefaultType"));
    cbNowDefaultType->setEnabled(false);
    laPrecision =
        Named("laPrecision", new QLabel(Loc("sPrecisionLabel", "Precision"), paDefControls));
    cbPrecision = new TcxComboBox(paDefControls, QStringLiteral("cbPrecision"));
    // The item data, not the label, is what FPrecision receives; -1 stands for no precision in
    // parentheses.
    cbPrecision->addItem(QStringLiteral("-"), -1);
    for (int i = 0; i <= 3; ++i)
        cbPrecision->addItem(QString::number(i), i);
    cbPrecision->setCurrentIndex(0);
    cbPrecision->setEnabled(false);
    laPrecision->setEnabled(false);
    laPrecision->setBuddy(cbPrecision);

    laDefault = Named("laDefault", new QLabel(Loc("sValueLabel2", "Value"), paDefControls));
    edDefNumeric = new TcxTextEdit(paDefControls, QStringLiteral("edDefNumeric"));
    edDefNumeric->setAlignment(Qt::AlignRight);
    edDefDate = new TcxDateEdit(paDefControls, QStringLiteral("edDefDate"));
    edDefDate->SetKind(dekDateTime);
    edDefTime = new TcxDateEdit(paDefControls, QStringLiteral("edDefTime"));
    edDefTime->SetKind(dekTime);
    edDefText = new TcxButtonEdit(paDefControls, QStringLiteral("edDefText"));
    edDefText->AddButton(QIcon::fromTheme(QStringLiteral("go-down")),
                         Loc("sEditText", "Edit text"));
    edDefText->OnButtonClick = [this](TcxButtonEdit*, int) { ShowTextPopup(); };
    cbDefBoolean = new TcxComboBox(paDefControls, QStringLiteral("cbDefBoolean"));
    // All value editors share the same grid cells, so they start hidden and SetupForType shows the
    // one that suits the type.
    for (QWidget* editor : ValueEditors()) {
        editor->setEnabled(false);
        editor->hide();
        grid->addWidget(editor, 1, 1, 1, 3);
    }
    laDefault->setBuddy(edDefText);
    grid->addWidget(chNowDefaultStandart, 0, 0);
    grid->addWidget(cbNowDefaultType, 0, 1);
    grid->addWidget(laPrecision, 0, 2);
    grid->addWidget(cbPrecision, 0, 3);
    grid->addWidget(laDefault, 1, 0);
    grid->setColumnStretch(1, 1);

    // The popup of the text editor: a memo above OK and Cancel.
    paDefText = Named("paDefText", new QFrame(this, Qt::Popup));
    paDefText->setFrameShape(QFrame::Box);
    paDefText->setMinimumSize(200, 200);
    auto* popupBox = new QVBoxLayout(paDefText);
    popupBox->setContentsMargins(2, 2, 2, 2);
    frmDefText = Named("frmDefText", CreateForm<TMemoEditFrame>(paDefText));
    frmButtons = Named("frmButtons", CreateForm<TOkCancelFrame>(paDefText));
    frmButtons->buHelp->hide();
    popupBox->addWidget(frmDefText, 1);
    popupBox->addWidget(frmButtons);
    // The buttons close the popup (the frame's own handler ends dialogs only).
    connect(frmButtons->buOK, &QPushButton::clicked, this, [this] { CloseTextPopup(true); });
    connect(frmButtons->buCancel, &QPushButton::clicked, this, [this] { CloseTextPopup(false); });
    paDefText->hide();

    // The block counter is tested when the signal arrives, so code can set the check box without
    // running the handler and without disconnecting it.
    connect(chNowDefaultStandart, &QCheckBox::toggled, this, [this] {
        if (FContextBlock == 0)
            chNowDefaultPropertiesChange();
    });
    connect(cbNowDefaultType, &QComboBox::currentIndexChanged, this,
            [this] { cbNowDefaultTypePropertiesChange(); });
    connect(cbPrecision, &QComboBox::currentIndexChanged, this,
            [this] { cbPrecisionPropertiesChange(); });
    // Every value editor reports through ValueChanged while it is the active one.
    connect(edDefNumeric, &QLineEdit::textChanged, this, [this] {
        if (FEditor == edDefNumeric)
            ValueChanged();
    });
    for (TcxDateEdit* edit : {edDefDate, edDefTime})
        connect(edit, &QLineEdit::textChanged, this, [this, edit] {
            if (FEditor == edit)
                ValueChanged();
        });
    connect(edDefText, &QLineEdit::textChanged, this, [this] {
        if (FEditor == edDefText)
            ValueChanged();
    });
    connect(cbDefBoolean, &QComboBox::currentIndexChanged, this, [this] {
        if (FEditor == cbDefBoolean)
            ValueChanged();
    });
}

// The context combo is not in this list, so the loops that disable or hide the value editors leave
// it alone.
QList<QWidget*> TDefaultValueFrame::ValueEditors() const
{
    return {edDefNumeric, edDefDate, edDefTime, edDefText, cbDefBoolean};
}

void TDefaultValueFrame::SetDatabase(TIFDatabase* database)
{
    FDatabase = database;
}

void TDefaultValueFrame::LoadFrom(QObject* object)
{
    const TBusyFlag loading(FLoading);
    if (object) {
        FObject = object;
        // FObject is set before this call, so an owner asked for the type can already see the new
        // object. The rebuild must come before LoadDefault, since ShowText needs an active editor.
        RebuildEditors();
    }
    LoadDefault(object);
}

// False also when no object is set or it has been destroyed, since FObject is a QPointer. ApplyTo
// then passes on an empty text.
bool TDefaultValueFrame::UsesDefault()
{
    return qobject_cast<TIFDataMetaItem*>(FObject.data()) != nullptr;
}

// Without a handler fieldData stays as it was constructed, and the mode is -1.
int TDefaultValueFrame::GetDataType(TIFFieldData* fieldData)
{
    return OnGetDataType ? OnGetDataType(this, fieldData) : -1;
}

void TDefaultValueFrame::DoChange()
{
    if (!FLoading && OnChange)
        OnChange(this);
}

void TDefaultValueFrame::ValueChanged()
{
    if (FEditor)
        DoChange();
}

void TDefaultValueFrame::LoadDefault(QObject* object)
{
    if (auto* item = qobject_cast<TIFDataMetaItem*>(object))
        ShowText(item->GetDefaultValue());
}

// A counter, not a flag, because blocks nest: RebuildEditors holds one while EnableValueParts
// opens and closes another, and the count goes 1, 2, 1 instead of dropping to 0 too early. Every
// call with true needs one with false, also when an exception passes.
void TDefaultValueFrame::BlockContextCheck(bool block)
{
    FContextBlock += block ? 1 : -1;
}

void TDefaultValueFrame::UpdateContextControls()
{
    ApplyContextControls(true);
}

// Swaps the active editor between the context combo and the value editor. The value editors keep
// their contents while disabled, so unchecking "Set value to" brings the earlier input back.
void TDefaultValueFrame::ApplyContextControls(bool enabled)
{
    if (chNowDefaultStandart->isChecked()) {
        laDefault->setEnabled(false);
        for (QWidget* editor : ValueEditors())
            editor->setEnabled(false);
        cbNowDefaultType->setEnabled(enabled);
        // On a second run with the box still checked, FEditor is already the combo; saving it
        // would lose the value editor to return to.
        if (FEditor != cbNowDefaultType)
            FSavedEditor = FEditor;
        SetActiveEditor(cbNowDefaultType);
        // Has to follow the two steps above, since it tests both the active editor and the combo's
        // enabled state.
        UpdatePrecision();
    } else {
        laDefault->setEnabled(enabled);
        for (QWidget* editor : ValueEditors())
            editor->setEnabled(enabled);
        cbNowDefaultType->setEnabled(false);
        laPrecision->setEnabled(false);
        cbPrecision->setEnabled(false);
        // With nothing saved, FEditor stays as SetupForType chose it.
        if (FSavedEditor) {
            SetActiveEditor(FSavedEditor);
            FSavedEditor = nullptr;
        }
    }
}

// Makes the same swap as ApplyContextControls when the combo's selection changes, but leaves the
// enabled state of the combo itself untouched.
void TDefaultValueFrame::ShowContextEditor()
{
    if (!chNowDefaultStandart->isChecked())
        return;
    laDefault->setEnabled(false);
    for (QWidget* editor : ValueEditors())
        editor->setEnabled(false);
    if (FEditor != cbNowDefaultType)
        FSavedEditor = FEditor;
    SetActiveEditor(cbNowDefaultType);
}

// The enabled state of cbPrecision is more than appearance: GetDefaultText, ParseText and
// cbPrecisionPropertiesChange read it as "a precision applies". CURRENT_DATE, for example,
// switches it off.
void TDefaultValueFrame::UpdatePrecision()
{
    const bool shown = FEditor == cbNowDefaultType && cbNowDefaultType->isEnabled() &&
                       (ContextIs("CURRENT_TIME") || ContextIs("CURRENT_TIMESTAMP"));
    cbPrecision->setEnabled(shown);
    laPrecision->setEnabled(shown);
}

bool TDefaultValueFrame::ContextIs(const char* word) const
{
    // Only the combo's text is upper-cased, so word has to be passed in capitals.
    return cbNowDefaultType->currentText().toUpper() == QLatin1String(word);
}

void TDefaultValueFrame::SelectContext(const QString& word)
{
    // MatchFixedString ignores case. An unknown word selects the first entry, which SetupForType
    // makes NULL; an empty combo gets no selection.
    const int index = cbNowDefaultType->findText(word, Qt::MatchFixedString);
    cbNowDefaultType->setCurrentIndex(index >= 0 ? index
                                                 : (cbNowDefaultType->count() > 0 ? 0 : -1));
}

QWidget* TDefaultValueFrame::EditorForType(TIFFieldData* fieldData) const
{
    if (!fieldData)
        return nullptr;
    switch (fieldData->DataType()) {
    case ibftDate:
    case ibftTimeStamp:
        return edDefDate;
    case ibftTime:
        return edDefTime;
    case ibftChar:
    case ibftVarchar:
    case ibftBlob:
    case ibftCString:
        return edDefText;
    case ibftBoolean:
        return cbDefBoolean;
    case ibftUnknown:
        return nullptr;
    default:
        // Depends on the order of the enum: a type not named above gets the numeric editor only if
        // its value lies below ibftUnknown. The integer and fraction types arrive here, so the
        // place of a new enum member decides its editor.
        return fieldData->DataType() > ibftUnknown ? nullptr : edDefNumeric;
    }
}

void TDefaultValueFrame::SetActiveEditor(QWidget* editor)
{
    // Each editor reports only while it is the active one (see BuildControls).
    FEditor = editor;
}

void TDefaultValueFrame::RebuildEditors()
{
    auto fieldData = std::make_unique<TIFFieldData>();
    GetDataType(fieldData.get());
    // With no active editor, the text changes that the setup causes, such as a cut in
    // SetMaxLength, are not reported as input.
    FEditor = nullptr;
    for (QWidget* editor : ValueEditors())
        editor->hide();
    const QSignalBlocker blockCombo(cbNowDefaultType);
    BlockContextCheck(true);
    // Has to be read before SetupForType clears the combo.
    const QString remembered = cbNowDefaultType->currentText();
    try {
        SetupForType(fieldData.get());
        // SetupForType has just made the value editor active; if the box is still checked, the
        // combo has to take over again, with the new editor saved behind it.
        if (chNowDefaultStandart->isChecked())
            UpdateContextControls();
        if (!remembered.isEmpty()) {
            const int index = cbNowDefaultType->findText(remembered, Qt::MatchFixedString);
            cbNowDefaultType->setCurrentIndex(index);
            // The remembered word may not exist for the new type: CURRENT_TIME is not offered for
            // a date, so the selection falls back to NULL. The combo's signals are blocked here,
            // which is why its handler is called by hand.
            if (cbNowDefaultType->currentIndex() < 0 && cbNowDefaultType->count() > 0) {
                cbNowDefaultType->setCurrentIndex(0);
                cbNowDefaultTypePropertiesChange();
            }
        }
    } catch (...) {
        // The counter has no scope guard, so it is released by hand before rethrowing; the signal
        // blocker releases itself.
        BlockContextCheck(false);
        throw;
    }
    BlockContextCheck(false);
}

void TDefaultValueFrame::SetupForType(TIFFieldData* fieldData)
{
    {
        const QSignalBlocker blockContext(cbNowDefaultType);
        const QSignalBlocker blockBoolean(cbDefBoolean);
        cbNowDefaultType->clear();
        cbDefBoolean->clear();
        // NULL must stay the first entry, because SelectContext and RebuildEditors fall back to
        // index 0.
        cbNowDefaultType->addItem(QStringLiteral("NULL"));
    }
    const TIFFieldType type = fieldData ? fieldData->DataType() : ibftUnknown;
    // Fields with dimensions and blobs of a sub-type other than 1 take no default here, so the
    // whole frame is switched off for them.
    const bool enabled = fieldData && fieldData->Dimensions().isEmpty() &&
                         !(type == ibftBlob && fieldData->SubType() != 1);
    SetFrameEnabled(enabled);
    if (enabled) {
        const bool fb15 = FDatabase && FDatabase->IsFirebird15OrLater();
        QStringList words;
        if (IsIntegerType(type)) {
            FFractions = false;
            // The pattern only limits typing. Nineteen digits are enough for the largest 64-bit
            // value, 9223372036854775807, but 9999999999999999999 passes as well, so the range is
            // left to IntegerFits.
            edDefNumeric->setValidator(new QRegularExpressionValidator(
                QRegularExpression(QStringLiteral("-?[0-9]{0,19}")), edDefNumeric));
            if (fb15)
                words << QStringLiteral("CURRENT_CONNECTION")
                      << QStringLiteral("CURRENT_TRANSACTION");
        } else if (IsFractionType(type)) {
            FFractions = true;
            // Escaped because an unescaped "." in a pattern would match any character. With a
            // comma as separator the pattern becomes -?[0-9]*(,[0-9]*)?.
            const QString point = QRegularExpression::escape(QLocale().decimalPoint());
            edDefNumeric->setValidator(new QRegularExpressionValidator(
                QRegularExpression(QStringLiteral("-?[0-9]*(%1[0-9]*)?").arg(point)),
                edDefNumeric));
        } else if (type == ibftDate || type == ibftTimeStamp) {
            // In SQL dialect 1 a DATE also holds a time of day, so it gets the same editor kind as
            // a timestamp.
            const bool time =
                type == ibftTimeStamp || (FDatabase && FDatabase->GetSQLDialect() == 1);
            edDefDate->SetKind(time ? dekDateTime : dekDate);
            if (fb15)
                words << QStringLiteral("NOW") << QStringLiteral("CURRENT_TIMESTAMP")
                      << QStringLiteral("CURRENT_DATE") << QStringLiteral("TODAY")
                      << QStringLiteral("YESTERDAY") << QStringLiteral("TOMORROW");
        } else if (type == ibftTime) {
            if (fb15)
                words << QStringLiteral("NOW") << QStringLiteral("CURRENT_TIME");
        } else if (IsCharType(type) || type == ibftBlob) {
            if (IsCharType(type)) {
                // The length in characters comes first and the size is the fallback: CharacterLen
                // 0 with Size 40 gives 40. If neither is positive, 32767 applies.
                const int length =
                    fieldData->CharacterLen() > 0 ? fieldData->CharacterLen() : fieldData->Size();
                SetMaxLength(length > 0 ? length : 32767);
            } else {
                SetMaxLength(32767);
            }
            words << QStringLiteral("USER");
            if (fb15)
                words << QStringLiteral("CURRENT_USER") << QStringLiteral("CURRENT_ROLE");
        } else if (type == ibftBoolean) {
            const QSignalBlocker blockBoolean(cbDefBoolean);
            // The order matters, since ParseText selects TRUE as index 0.
            cbDefBoolean->addItems(
                {QStringLiteral("TRUE"), QStringLiteral("FALSE"), QStringLiteral("UNKNOWN")});
        }
        const QSignalBlocker blockContext(cbNowDefaultType);
        cbNowDefaultType->addItems(words);
    }
    // Chosen from the type alone, so a switched-off integer field with dimensions still shows the
    // numeric editor, disabled.
    SetActiveEditor(EditorForType(fieldData));
    if (FEditor) {
        FEditor->show();
    } else {
        // A type without an editor shows the text box, disabled, so that the row is not empty.
        // FEditor stays null and GetDefaultText returns an empty text.
        edDefText->show();
        edDefText->setEnabled(false);
    }
}

void TDefaultValueFrame::SetFrameEnabled(bool value)
{
    FEnabled = value;
    setEnabled(value);
    gbDefault->setEnabled(value);
    // Has to come after the parents' states are set, because it reads laDefault->isEnabled(),
    // which Qt reports as false while a parent is disabled.
    EnableValueParts(value);
}

void TDefaultValueFrame::EnableValueParts(bool use)
{
    chNowDefaultStandart->setEnabled(use);
    if (!use) {
        // Blocked so that clearing the box here does not count as a user's change and does not
        // swap the editors.
        BlockContextCheck(true);
        chNowDefaultStandart->setChecked(false);
        BlockContextCheck(false);
    }
    // Read only after the box may have been cleared above.
    const bool context = chNowDefaultStandart->isChecked();
    cbNowDefaultType->setEnabled(use && context);
    laDefault->setEnabled(use && !context);
    for (QWidget* editor : ValueEditors())
        editor->setEnabled(laDefault->isEnabled());
}

void TDefaultValueFrame::SetMaxLength(int length)
{
    // Text already present is shortened, not refused: ABCDEF under a limit of 4 keeps ABCD.
    edDefText->setMaxLength(length);
    if (edDefText->text().size() > length)
        edDefText->setText(edDefText->text().left(length));
}

QString TDefaultValueFrame::GetDefaultText() const
{
    if (!FEditor)
        return {};
    if (FEditor == edDefText) {
        QString s = edDefText->text();
        // Only blanks and line ends at the end are dropped; leading ones belong to the value and
        // stay.
        while (!s.isEmpty() && (s.endsWith(QLatin1Char(' ')) || s.endsWith(QLatin1Char('\t')) ||
                                s.endsWith(QLatin1Char('\r')) || s.endsWith(QLatin1Char('\n'))))
            s.chop(1);
        return s;
    }
    if (FEditor == edDefNumeric) {
        QString s = edDefNumeric->text().trimmed();
        // FFractions comes from the last SetupForType. The separator must be replaced before
        // ShortestDecimal reads the text: 1,50 becomes 1.50 and then 1.5.
        if (FFractions)
            s.replace(QLocale().decimalPoint(), QStringLiteral("."));
        const QString shortest = ShortestDecimal(s);
        // Input that is no number is returned as typed, so that CheckValue can refuse it and name
        // it in the message.
        return shortest.isEmpty() ? s : shortest;
    }
    QString text = FEditor == cbNowDefaultType ? cbNowDefaultType->currentText()
                   : FEditor == cbDefBoolean   ? cbDefBoolean->currentText()
                   : FEditor == edDefDate      ? edDefDate->text()
                   : FEditor == edDefTime      ? edDefTime->text()
                                               : QString();
    // CURRENT_TIMESTAMP with precision 2 gives CURRENT_TIMESTAMP(2). The enabled test keeps a
    // precision chosen earlier from being attached to a word that takes none.
    if (FEditor == cbNowDefaultType && FPrecision >= 0 && cbPrecision->isEnabled())
        text = QStringLiteral("%1(%2)").arg(text).arg(FPrecision);
    return text;
}

void TDefaultValueFrame::ParseText(const QString& text, TIFFieldData* fieldData)
{
    if (!fieldData)
        return;
    QString upper = text.toUpper();
    int precision = -1;
    // Context variables are tried first for every type, so a text such as CURRENT_USER is taken as
    // the variable and not as plain characters.
    if (ParseDefaultValue(FDatabase, upper, precision, true, fieldData->DataType())) {
        chNowDefaultStandart->setChecked(true);
        // Called directly because ShowText blocks the check box handler, and setChecked emits
        // nothing when the state is unchanged.
        UpdateContextControls();
        {
            const QSignalBlocker block(cbNowDefaultType);
            SelectContext(upper.trimmed());
        }
        // Needs the word selected above, since it decides by the combo's current text.
        UpdatePrecision();
        if (cbPrecision->isEnabled()) {
            // Without a precision the value is -1, which finds the "-" entry. The combo's signal
            // is blocked, so FPrecision is set here instead of in the handler.
            const int index = cbPrecision->findData(precision);
            const QSignalBlocker block(cbPrecision);
            cbPrecision->setCurrentIndex(index >= 0 ? index : 0);
            FPrecision = cbPrecision->currentData().toInt();
        } else {
            FPrecision = -1;
        }
        return;
    }
    // A text the type does not take leaves the controls and the check box as they were.
    if (!IsValidFor(text, fieldData))
        return;
    chNowDefaultStandart->setChecked(false);
    UpdateContextControls();
    const TIFFieldType type = fieldData->DataType();
    if (IsIntegerType(type)) {
        bool ok = false;
        const qlonglong value = text.trimmed().toLongLong(&ok);
        // IsValidFor lets an empty text through, and toLongLong fails on it, so the editor then
        // shows 0.
        edDefNumeric->setText(QString::number(ok ? value : 0));
    } else if (IsFractionType(type)) {
        // Quotes are removed first because a number may be stored as '1.5'. The point then becomes
        // the user's separator, the reverse of the step in GetDefaultText.
        QString shown = ShortestDecimal(Unquoted(text));
        if (shown.isEmpty())
            shown = QStringLiteral("0");
        shown.replace(QLatin1Char('.'), QLocale().decimalPoint());
        edDefNumeric->setText(shown);
    } else if (type == ibftDate || type == ibftTimeStamp || type == ibftTime) {
        TSQLTimeStamp value;
        if (!TSQLTimeStamp::TryParse(Unquoted(text), value))
            value = TSQLTimeStamp();
        TcxDateEdit* edit = type == ibftTime ? edDefTime : edDefDate;
        // SetupForType chose the kind: a plain date editor receives only the date part, the others
        // the whole stamp.
        if (edit->Kind() == dekDate)
            edit->SetEditValue(value.ToDate());
        else
            edit->SetEditValue(QVariant::fromValue(value));
    } else if (IsCharType(type) || (type == ibftBlob && fieldData->SubType() == 1)) {
        edDefText->setText(Unquoted(text));
    } else if (type == ibftBoolean) {
        cbDefBoolean->setCurrentIndex(upper.trimmed() == QLatin1String("TRUE") ? 0 : 1);
    } else if (auto* line = qobject_cast<QLineEdit*>(FEditor)) {
        line->setText(text);
    }
}

// Not a pure test: when the text is a context variable, its precision is stored in FPrecision.
// Types without an editor refuse every text.
bool TDefaultValueFrame::IsValidFor(const QString& text, TIFFieldData* fieldData)
{
    if (!fieldData || !EditorForType(fieldData))
        return false;
    const TIFFieldType type = fieldData->DataType();
    QString upper = text.toUpper();
    int precision = -1;
    if (ParseDefaultValue(FDatabase, upper, precision, true, type)) {
        FPrecision = precision;
        return true;
    }
    const QString value = text.trimmed();
    if (IsIntegerType(type))
        return value.isEmpty() || IntegerFits(value, type);
    if (IsFractionType(type))
        return value.isEmpty() || !ShortestDecimal(Unquoted(value)).isEmpty();
    if (type == ibftDate || type == ibftTimeStamp || type == ibftTime) {
        TSQLTimeStamp stamp;
        return value.isEmpty() || TSQLTimeStamp::TryParse(Unquoted(value), stamp);
    }
    if (type == ibftBoolean) {
        const QString word = value.toUpper();
        return word.isEmpty() || word == QLatin1String("TRUE") || word == QLatin1String("FALSE") ||
               word == QLatin1String("UNKNOWN");
    }
    // Text types take anything; their length is limited by the editor, not here.
    return true;
}

void TDefaultValueFrame::ShowText(const QString& text)
{
    if (!FEditor)
        return;
    // The type is asked for again on each call, so the text is read by the type now in force and
    // not by the one at the last rebuild.
    auto fieldData = std::make_unique<TIFFieldData>();
    GetDataType(fieldData.get());
    BlockContextCheck(true);
    try {
        ParseText(text, fieldData.get());
    } catch (...) {
        BlockContextCheck(false);
        throw;
    }
    BlockContextCheck(false);
}

bool TDefaultValueFrame::Validate(const QString& text, QString& message)
{
    // An object that is not a TIFDataMetaItem passes unchecked; a derived frame that edits others
    // has to override this.
    if (!qobject_cast<TIFDataMetaItem*>(FObject.data()))
        return true;
    auto fieldData = std::make_unique<TIFFieldData>();
    GetDataType(fieldData.get());
    if (IsValidFor(text, fieldData.get()))
        return true;
    message = Loc("sCannotConvert", "Cannot convert value '%s' to the specified type")
                  .replace(QStringLiteral("%s"), text);
    return false;
}

bool TDefaultValueFrame::CheckValue()
{
    if (!FObject)
        return true;
    // The parameter frame's check writes into the object: its default is put back when
    // the check fails.
    auto* item = qobject_cast<TIFDataMetaItem*>(FObject.data());
    const QString saved = item ? item->DefaultText() : QString();
    // Cleared first, so LastMessage is empty after a successful check.
    FMessage.clear();
    const bool valid = Validate(GetDefaultText(), FMessage);
    if (!valid && item)
        item->SetDefaultTextDirect(saved);
    return valid;
}

void TDefaultValueFrame::ApplyTo(QObject* object)
{
    // UsesDefault and WriteDefault work on FObject, so the target takes its place for the duration
    // of the call. It is put back on both paths, and a QPointer holds it, so an object destroyed
    // meanwhile comes back as null.
    QPointer<QObject> previous = FObject;
    if (object)
        FObject = object;
    try {
        WriteDefault(FEditor && UsesDefault() ? GetDefaultText() : QString());
    } catch (...) {
        FObject = previous;
        throw;
    }
    FObject = previous;
}

void TDefaultValueFrame::WriteDefault(const QString& text)
{
    if (auto* item = qobject_cast<TIFDataMetaItem*>(FObject.data()))
        item->SetDefaultValue(text);
}

void TDefaultValueFrame::chNowDefaultPropertiesChange()
{
    UpdateContextControls();
    DoChange();
}

void TDefaultValueFrame::cbNowDefaultTypePropertiesChange()
{
    // Must come before UpdatePrecision, which enables the precision only while the combo is the
    // active editor.
    ShowContextEditor();
    UpdatePrecision();
    DoChange();
}

void TDefaultValueFrame::cbPrecisionPropertiesChange()
{
    // A disabled box resets the precision to -1, so an old choice does not linger.
    FPrecision = cbPrecision->isEnabled() ? cbPrecision->currentData().toInt() : -1;
    DoChange();
}

void TDefaultValueFrame::ShowTextPopup()
{
    frmDefText->BeginUpdate();
    frmDefText->SetText(edDefText->text());
    // Reset after SetText, so the memo opens as unmodified.
    frmDefText->SetModified(false);
    frmDefText->EndUpdate();
    // The popup hangs below the editor with the right edges aligned. An editor 150 wide at x 500
    // ends at 650; the popup is 200 wide and starts at 450.
    const QPoint below = edDefText->mapToGlobal(QPoint(edDefText->width(), edDefText->height()));
    paDefText->resize(std::max(200, edDefText->width()), 200);
    paDefText->move(below.x() - paDefText->width(), below.y());
    paDefText->show();
}

void TDefaultValueFrame::CloseTextPopup(bool ok)
{
    // Copying back changes edDefText, which reports the edit through ValueChanged when it is the
    // active editor. Otherwise the memo's text is dropped.
    if (ok)
        edDefText->setText(frmDefText->GetText());
    paDefText->hide();
}

} // namespace harlock
