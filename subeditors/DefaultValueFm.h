#pragma once

// The pane that edits the default value of a typed object (a domain, a table column, a
// parameter or variable) in the terms of its data type. The frame never decides the type:
// its owner answers OnGetDataType with the type in force, and the frame offers the editor
// that suits it (number, date, time, text, Boolean), the context variables valid for the
// type on the server ("Set value to" NULL, NOW, CURRENT_USER ...) and a precision for
// CURRENT_TIME and CURRENT_TIMESTAMP.
//
// The value is kept as the model keeps it: without DEFAULT and without the quotes around a
// text; the model adds both. Exact numbers (SMALLINT to BIGINT, NUMERIC, DECIMAL) are
// shown and written as decimal text, never through a double; the user's decimal separator
// is shown, SQL always gets ".".
//
// Use: set OnGetDataType (and OnChange), SetDatabase, LoadFrom(object), RebuildEditors
// whenever the owner's type changes, CheckValue before saving, ApplyTo when saving.

#include "shell/dialogs/LocFm.h"

#include <QPointer>
#include <QString>

#include <functional>

class QCheckBox;
class QFrame;
class QGroupBox;
class QLabel;
class QWidget;

namespace harlock {

class TIFDatabase;
class TIFFieldData;
class TMemoEditFrame;
class TOkCancelFrame;
class TcxButtonEdit;
class TcxComboBox;
class TcxDateEdit;
class TcxTextEdit;

class TDefaultValueFrame : public TLocalizedFrame {
    Q_OBJECT
public:
    explicit TDefaultValueFrame(QWidget* parent = nullptr);
    ~TDefaultValueFrame() override;

    // The owner's answer to "which type is in force": fills fieldData (which may be null)
    // and returns the owner's mode index (the data type frame's "based on" item; -1 for
    // owners without modes).
    std::function<int(TDefaultValueFrame* frame, TIFFieldData* fieldData)> OnGetDataType;
    // Called when the input changes (not while an object is loaded).
    std::function<void(QObject* sender)> OnChange;

    // Before anything else.
    virtual void SetDatabase(TIFDatabase* database);
    TIFDatabase* Database() const { return FDatabase; }
    // Shows the default of the object (a TIFDataMetaItem or, in the field frame, a
    // TIFField); null keeps the current object (the field frame then shows its kept text).
    void LoadFrom(QObject* object);
    QObject* EditedObject() const { return FObject; }
    // After the owner's data type changed.
    void RebuildEditors();
    // Whether the current input is a valid default; false leaves the object as it was.
    bool CheckValue();
    // Writes the composed default into the object (null: the loaded one); an empty text
    // when nothing is to be used.
    void ApplyTo(QObject* object = nullptr);
    // The composed value text ("2.5", "CURRENT_TIMESTAMP(2)", "O'Brien").
    QString GetDefaultText() const;
    // The longest text the text editor takes.
    virtual void SetMaxLength(int length);
    // The frame's enabled rules (the whole frame, "Set value to", the editors).
    virtual void SetFrameEnabled(bool value);
    bool FrameEnabled() const { return FEnabled; }

    // The active value editor (none for a type without one).
    QWidget* ActiveEditor() const { return FEditor; }
    // Puts the stored value text into the controls of the type.
    virtual void ParseText(const QString& text, TIFFieldData* fieldData);
    // Whether the editor of the type takes the text, or it is a context variable of the
    // type.
    bool IsValidFor(const QString& text, TIFFieldData* fieldData);
    // The message of the last failed validation.
    QString LastMessage() const { return FMessage; }

    // The text popup as the button and the popup's OK and Cancel work it.
    void ShowTextPopup();
    void CloseTextPopup(bool ok);

    QGroupBox* gbDefault = nullptr;
    QWidget* paDefControls = nullptr;
    QCheckBox* chNowDefaultStandart = nullptr;
    TcxComboBox* cbNowDefaultType = nullptr;
    QLabel* laPrecision = nullptr;
    TcxComboBox* cbPrecision = nullptr;
    QLabel* laDefault = nullptr;
    TcxTextEdit* edDefNumeric = nullptr;
    TcxDateEdit* edDefDate = nullptr;
    TcxDateEdit* edDefTime = nullptr;
    TcxButtonEdit* edDefText = nullptr;
    TcxComboBox* cbDefBoolean = nullptr;
    QFrame* paDefText = nullptr;
    TMemoEditFrame* frmDefText = nullptr;
    TOkCancelFrame* frmButtons = nullptr;

protected:
    virtual bool UsesDefault();
    virtual int GetDataType(TIFFieldData* fieldData);
    virtual void DoChange();
    virtual void ValueChanged();
    virtual void LoadDefault(QObject* object);
    virtual void UpdateContextControls();
    // The value editors and the context-variable box as the context choice says; enabled
    // false keeps the active ones disabled too.
    void ApplyContextControls(bool enabled);
    virtual void ShowContextEditor();
    virtual void SetupForType(TIFFieldData* fieldData);
    virtual bool Validate(const QString& text, QString& message);
    virtual void WriteDefault(const QString& text);

    QWidget* EditorForType(TIFFieldData* fieldData) const;
    void SetActiveEditor(QWidget* editor);
    void ShowText(const QString& text);
    void UpdatePrecision();
    // The five value editors.
    QList<QWidget*> ValueEditors() const;
    // Whether the context combo holds the word (upper-cased).
    bool ContextIs(const char* word) const;
    void SelectContext(const QString& word);
    // Detaches the handler of "Set value to" for a scope (nested).
    void BlockContextCheck(bool block);
    // "Set value to", its context combo, the value label and editors as far as the default
    // is in use; unused, "Set value to" is cleared.
    void EnableValueParts(bool use);

    TIFDatabase* FDatabase = nullptr;
    QPointer<QObject> FObject;
    QWidget* FEditor = nullptr;
    QWidget* FSavedEditor = nullptr;
    int FPrecision = -1;
    bool FLoading = false;
    bool FEnabled = true;
    bool FFractions = false;
    QString FMessage;

private:
    void BuildControls();
    void chNowDefaultPropertiesChange();
    void cbNowDefaultTypePropertiesChange();
    void cbPrecisionPropertiesChange();
    int FContextBlock = 0;
};

} // namespace harlock
