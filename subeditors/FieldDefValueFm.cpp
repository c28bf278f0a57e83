/*
 * Puts a check box in front of the inherited default-value editing, so that a default counts only
 * while the box is checked. Loading a text through ParseText sets the box silently, refreshes the
 * enabled states and only then lets the base class parse the text. Edits and clicks on the box go
 * the other way: they first update the text kept for the current mode, then pass the change on.
 * The mode is the index GetDataType returns, and it selects one of three kept strings. Enabled
 * states come together in SetFrameEnabled, which UpdateEnabled repeats with the current FEnabled.
 */
#include "subeditors/FieldDefValueFm.h"

#include "foundation/locale/LanguageSource.h"
#include "ibmodel/IBFieldData.h"
#include "ibmodel/IBFields.h"
#include "ibmodel/IBMeta.h"
#include "widgets/core/Controls.h"
#include "widgets/editors/Editors.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QSignalBlocker>

#include <memory>

namespace harlock {

TFieldDefValueFrame::TFieldDefValueFrame(QWidget* parent) : TDefaultValueFrame(parent)
{
    setObjectName(QStringLiteral("FieldDefValueFrame"));
    // The box lies over the group caption, whose blanks leave it room.
    gbDefault->setTitle(Loc("sUseDefaultValueGroup", "       Use default value "));
    laDefault->setText(Loc("sDefaultValueLabel", "Default value"));
    chNowDefaultStandart->setEnabled(false);
    chUseDefault = Named("chUseDefault", new QCheckBox(QStringLiteral(" "), gbDefault));
    chUseDefault->setEnabled(false);
    chUseDefault->move(8, 0);
    chUseDefault->raise();
    connect(chUseDefault, &QCheckBox::toggled, this, [this] { chUseDefaultPropertiesChange(); });
}

bool TFieldDefValueFrame::UseChecked() const
{
    return chUseDefault->isChecked();
}

bool TFieldDefValueFrame::UsesDefault()
{
    // For a TIFField the checked box alone decides; for other objects the base class must agree
    // too.
    return chUseDefault->isChecked() &&
           (qobject_cast<TIFField*>(FObject.data()) || TDefaultValueFrame::UsesDefault());
}

void TFieldDefValueFrame::ValueChanged()
{
    if (FEditor)
        KeepText(GetDefaultText());
    TDefaultValueFrame::ValueChanged();
}

void TFieldDefValueFrame::LoadDefault(QObject* object)
{
    // With no object there is no stored default to read, so the text kept for the current mode is
    // shown.
    if (!object)
        ShowText(GetKeptText());
    else if (auto* field = qobject_cast<TIFField*>(object))
        ShowText(field->GetDefaultValue());
    else
        TDefaultValueFrame::LoadDefault(object);
}

void TFieldDefValueFrame::UpdateContextControls()
{
    ApplyContextControls(UseChecked());
}

void TFieldDefValueFrame::ShowContextEditor()
{
    TDefaultValueFrame::ShowContextEditor();
    if (chNowDefaultStandart->isChecked())
        KeepText(cbNowDefaultType->currentText());
}

bool TFieldDefValueFrame::CanUseDefault()
{
    return FEditor != nullptr;
}

void TFieldDefValueFrame::SetupForType(TIFFieldData* fieldData)
{
    // Without the blocker, a toggle during set-up would run the handler, overwriting the kept text
    // and reporting a change.
    const QSignalBlocker block(chUseDefault);
    TDefaultValueFrame::SetupForType(fieldData);
    chUseDefault->setEnabled(CanUseDefault());
    laDefault->setEnabled(chUseDefault->isEnabled());
    if (FEditor)
        FEditor->setEnabled(chUseDefault->isChecked());
    UpdateEnabled();
}

void TFieldDefValueFrame::SetDatabase(TIFDatabase* database)
{
    if (database == FDatabase)
        return;
    TDefaultValueFrame::SetDatabase(database);
    const bool supported = database && database->GetIsParamDefaultSupported();
    chUseDefault->setEnabled(supported);
    // Signals are not blocked here: clearing a checked box runs its handler, which empties the
    // current mode's kept text if an editor exists and calls DoChange.
    if (!supported)
        chUseDefault->setChecked(false);
}

void TFieldDefValueFrame::SetFrameEnabled(bool value)
{
    TDefaultValueFrame::SetFrameEnabled(value);
    EnableValueParts(value && chUseDefault->isEnabled() && chUseDefault->isChecked());
}

void TFieldDefValueFrame::UpdateEnabled()
{
    SetFrameEnabled(FEnabled);
}

void TFieldDefValueFrame::ParseText(const QString& text, TIFFieldData* fieldData)
{
    {
        const QSignalBlocker block(chUseDefault);
        // A disabled box stays unchecked even for a non-empty text, and that text is then not
        // parsed.
        chUseDefault->setChecked(!text.isEmpty() && chUseDefault->isEnabled());
    }
    UpdateEnabled();
    if (chUseDefault->isChecked())
        TDefaultValueFrame::ParseText(text, fieldData);
}

bool TFieldDefValueFrame::Validate(const QString& text, QString& message)
{
    // An unchecked box accepts any text, since the default is not in use.
    if (!chUseDefault->isChecked())
        return true;
    if (auto* field = qobject_cast<TIFField*>(FObject.data())) {
        if (IsValidFor(text, field->FieldType()))
            return true;
        message = LocalizeMessage(QStringLiteral("sCannotConvert"),
                                  QStringLiteral("Cannot convert value '%s' to the specified type"))
                      .replace(QStringLiteral("%s"), text);
        return false;
    }
    return TDefaultValueFrame::Validate(text, message);
}

void TFieldDefValueFrame::WriteDefault(const QString& text)
{
    // An empty default on a column that had one becomes DROP DEFAULT in the model.
    if (auto* field = qobject_cast<TIFField*>(FObject.data()))
        field->SetDefaultValue(text);
    else
        TDefaultValueFrame::WriteDefault(text);
}

void TFieldDefValueFrame::KeepText(const QString& text)
{
    const int index = GetDataType(nullptr);
    // With three slots, modes 0 to 2 are stored; -1 or 3 is ignored.
    if (index < 0 || index >= int(FKeptTexts.size()))
        return;
    FKeptTexts[size_t(index)] = chUseDefault->isChecked() ? text : QString();
}

QString TFieldDefValueFrame::GetKeptText()
{
    const int index = GetDataType(nullptr);
    return index >= 0 && index < int(FKeptTexts.size()) ? FKeptTexts[size_t(index)] : QString();
}

void TFieldDefValueFrame::chUseDefaultPropertiesChange()
{
    UpdateEnabled();
    // Unchecking empties only the current mode's text; the other modes keep theirs.
    if (FEditor)
        KeepText(chUseDefault->isChecked() ? GetDefaultText() : QString());
    DoChange();
}

} // namespace harlock
