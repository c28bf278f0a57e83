/*
 * Edits the default value of a PSQL parameter or local variable and gives variables an extra
 * EXPRESSION choice on top of the base pane. SetupForType adds that choice, and ParseText selects
 * it when the text is neither a value of the type nor a recognised default. While it is selected,
 * the plain text editor stands in for the type's own editor, which FSavedEditor remembers for the
 * way back. Validate then checks the expression by precompiling a small procedure in place of the
 * base check.
 */
#include "subeditors/ParamDefValueFm.h"

#include "foundation/locale/LanguageSource.h"
#include "foundation/util/Exception.h"
#include "ibmodel/IBDataTypes.h"
#include "ibmodel/IBFieldData.h"
#include "ibmodel/IBMeta.h"
#include "ibmodel/IBPsqlObjects.h"
#include "metamodel/servers/ServerKind.h"
#include "sqlparse/script/PsqlContext.h"
#include "subeditors/SubEditorDialogs.h"
#include "widgets/editors/Editors.h"

#include <QCheckBox>
#include <QLabel>
#include <QSignalBlocker>

namespace harlock {

namespace {

// One constant is used to add the entry, find it and recognise it, so the three can't drift apart.
const QString kExpression = QStringLiteral("EXPRESSION");

} // namespace

TParamDefValueFrame::TParamDefValueFrame(QWidget* parent) : TFieldDefValueFrame(parent)
{
    setObjectName(QStringLiteral("ParamDefValueFrame"));
}

bool TParamDefValueFrame::IsVariable() const
{
    return qobject_cast<TIFContextVariable*>(FObject.data()) != nullptr;
}

// Both parts are needed: the list may still stand on EXPRESSION after the standard option is
// switched off.
bool TParamDefValueFrame::IsExpressionSelected() const
{
    return chNowDefaultStandart->isChecked() &&
           cbNowDefaultType->currentText().compare(kExpression, Qt::CaseInsensitive) == 0;
}

QString TParamDefValueFrame::BuildCheckProcedure(const QString& declaration)
{
    return QStringLiteral(
               "CREATE PROCEDURE TMP\r\nAS\r\nDECLARE VARIABLE VAL %1;\r\nBEGIN\r\n  EXIT;\r\nEND")
        .arg(declaration);
}

// An output parameter can be a data container too, so it is ruled out explicitly; without a
// database no default is offered.
bool TParamDefValueFrame::CanUseDefault()
{
    auto* container = qobject_cast<TIFDataContainer*>(FObject.data());
    return TFieldDefValueFrame::CanUseDefault() && FDatabase &&
           FDatabase->GetIsParamDefaultSupported() && container &&
           !qobject_cast<TIFOutputParameter*>(container);
}

void TParamDefValueFrame::SetMaxLength(int length)
{
    auto* container = qobject_cast<TIFDataContainer*>(FObject.data());
    // The length limit of the data type must not cut an expression: a variable of one character
    // may still need a default of twenty.
    if (container && !qobject_cast<TIFOutputParameter*>(container) && !IsExpressionSelected())
        TFieldDefValueFrame::SetMaxLength(length);
}

void TParamDefValueFrame::UpdateContextControls()
{
    if (IsExpressionSelected()) {
        ShowContextEditor();
        cbNowDefaultType->setEnabled(true);
        return;
    }
    TFieldDefValueFrame::UpdateContextControls();
}

void TParamDefValueFrame::ShowContextEditor()
{
    if (!IsExpressionSelected()) {
        // Back from an expression: the type's own editor is shown again.
        if (FEditor == edDefText && FSavedEditor && FSavedEditor != edDefText) {
            edDefText->hide();
            FSavedEditor->show();
        }
        TFieldDefValueFrame::ShowContextEditor();
        return;
    }
    laDefault->setEnabled(true);
    for (QWidget* editor : ValueEditors())
        if (editor != edDefText)
            editor->hide();
    // Stored just when another editor gives way, so a repeated call doesn't overwrite it with the
    // text editor itself.
    if (FEditor != edDefText && FEditor != cbNowDefaultType)
        FSavedEditor = FEditor;
    edDefText->setMaxLength(32767);
    edDefText->show();
    edDefText->setEnabled(true);
    SetActiveEditor(edDefText);
}

void TParamDefValueFrame::SetupForType(TIFFieldData* fieldData)
{
    TFieldDefValueFrame::SetupForType(fieldData);
    if (IsVariable()) {
        // Adding to an empty list makes Qt select the new entry; with signals blocked this isn't
        // taken for a user's choice.
        const QSignalBlocker block(cbNowDefaultType);
        cbNowDefaultType->addItem(kExpression);
    }
}

void TParamDefValueFrame::ParseText(const QString& text, TIFFieldData* fieldData)
{
    TFieldDefValueFrame::ParseText(text, fieldData);
    if (!chUseDefault->isChecked() || !fieldData)
        return;
    QString upper = text.toUpper();
    int precision = -1;
    if (ParseDefaultValue(FDatabase, upper, precision, true, fieldData->DataType()) ||
        IsValidFor(text, fieldData) || !IsVariable())
        return;
    // Neither a value of the type nor a context variable: an expression.
    const bool expression = fieldData->DataType() != ibftUnknown;
    chNowDefaultStandart->setChecked(expression);
    if (expression) {
        const QSignalBlocker block(cbNowDefaultType);
        cbNowDefaultType->setCurrentIndex(cbNowDefaultType->findText(kExpression));
    }
    // Must run before the text is set, because it decides which editor is the active one below.
    UpdateContextControls();
    if (FEditor == edDefText)
        edDefText->setText(text);
    else if (FEditor == cbNowDefaultType && cbNowDefaultType->currentIndex() < 0 &&
             cbNowDefaultType->count() > 0)
        cbNowDefaultType->setCurrentIndex(0);
}

bool TParamDefValueFrame::Validate(const QString& text, QString& message)
{
    bool valid = true;
    auto* container = qobject_cast<TIFDataContainer*>(FObject.data());
    if (container && IsExpressionSelected()) {
        // The declaration with the expression as its default; the object's own default
        // is left as it was.
        const QString saved = container->DefaultText();
        // The object's own default is emptied first so that the type text can't bring it along.
        // With the type text INTEGER and the input A + 1 the declaration becomes INTEGER DEFAULT A
        // + 1.
        container->SetDefaultTextDirect(QString());
        const QString declaration = container->GetTypeText(1) + QStringLiteral(" DEFAULT ") + text;
        container->SetDefaultTextDirect(saved);
        const QString procedure = BuildCheckProcedure(declaration);
        TAnalyzeOptions options;
        options.Dialect = FDatabase ? FDatabase->GetSQLDialect() : 3;
        // Without a database the check assumes Firebird and dialect 3.
        options.Firebird = !FDatabase || FDatabase->GetServerKind() != skInterBase;
        options.Version = FDatabase ? FDatabase->GetServerVersion() : 0;
        try {
            PrecompileCheck(procedure, options);
        } catch (const std::exception& error) {
            message = QString::fromUtf8(error.what());
            valid = false;
        }
    } else {
        valid = TFieldDefValueFrame::Validate(text, message);
    }
    if (!valid)
        ShowSubEditorErrorWithDetails(
            Loc("sInvalidFieldInput", "There is an error in entry field '%s'.")
                .replace(QStringLiteral("%s"), Loc("sDefValue", "Default Value")),
            message);
    return valid;
}

} // namespace harlock
