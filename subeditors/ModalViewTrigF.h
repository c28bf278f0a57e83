#pragma once

// The modal editor of one trigger of a table or view: name, firing moment, events,
// position, active state, body and local variables. The body is precompiled on the client
// before OK saves the trigger into the model; the owner compiles it (or, applied at once,
// the compile dialog).

#include "ibmodel/IBPsqlBuilders.h"
#include "subeditors/IBModalEditorF.h"
#include "subeditors/ParametersFm.h"

#include <QPointer>

class QCheckBox;
class QGroupBox;
class QSpinBox;

namespace harlock {

class TEditFrame;
class TIFParameters;
class TIFTriggers;
class TcxRadioGroup;

class TfmModalViewTrigger : public TfmIBSubObjEditor, public IParameterFrameHost {
    Q_OBJECT
public:
    explicit TfmModalViewTrigger(QWidget* parent = nullptr);
    ~TfmModalViewTrigger() override;

    void InitHelpContext() override;
    void CreateEditorControls() override;
    TMetaItemsCollection* GetCollection() override;
    TMetaItemsCollection* GetSubCollection(QObject* owner) const override;
    TMetaObject* AddSubItem(TMetaItemsCollection* collection, const QString& name) override;
    QObject* GetOwnerTable(bool force = false) override;
    const TEditedKind* EditedKind() const override;
    QString GetKindFolderName() const override { return QStringLiteral("Triggers"); }
    uint32_t GetRefreshKinds() const override;
    void SetDatabase(TIFDatabase* database) override;
    void PrepareEditing() override;
    void DisableChangeEvents() override;
    void EnableChangeEvents() override;
    void LoadFromObject(TMetaObject* item) override;
    bool ValidateName(QString& message, bool focus) override;
    void ApplyToObject(TMetaObject* item) override;

    // IParameterFrameHost
    TIFParameters* GetParameterList(int index) override;
    int GetParameterHostKind() const override;
    int GetParameterOwnerKind() const override;

    // The preset of a new trigger.
    void SetNewTrigger(bool before, TTriggerEvents events, int position);
    TTriggerEvents Events() const { return FEvents; }
    // Precompiles the body with the header and variables; false marks the error line.
    bool CheckBody();
    void chInsertPropertiesChange(QCheckBox* box);
    TParameterFrame* ParameterFrame() const { return FVariablesTab; }

    QLabel* laTable = nullptr;
    QLineEdit* edTable = nullptr;
    TcxRadioGroup* rgType = nullptr;
    QGroupBox* gbEvent = nullptr;
    QCheckBox* chInsert = nullptr;
    QCheckBox* chUpdate = nullptr;
    QCheckBox* chDelete = nullptr;
    QLabel* laPos = nullptr;
    QSpinBox* edPos = nullptr;
    QCheckBox* chActive = nullptr;
    TTabSheet* tsTriggerBody = nullptr;
    TTabSheet* tsVariables = nullptr;
    TEditFrame* frmBody = nullptr;
    QWidget* paVariables = nullptr;

private:
    void FreeVariables();
    void ShowEvents();
    void ConnectEventBoxes(bool connectThem);

    TParameterFrame* FVariablesTab = nullptr;
    QPointer<TIFParameters> FVariables;
    TTriggerEvents FEvents = 0;
    bool FBefore = true;
    int FPosition = 0;
};

// The proposed position of a new trigger of the moment and events among the collection's
// triggers, and its name from the template ("[OwnerName]" replaced; the group's default
// when the template is empty; "NEW_TRIGGER" without a named owner).
int DefaultTriggerNameAndPosition(bool before, TTriggerEvents events, TIFTriggers* triggers,
                                  QString& nameTemplate);
// Creates a trigger of the table or view named container; raises "Unable to find parent
// object %s" without one. True after OK with the proposed name.
bool NewTriggerModal(bool& before, TTriggerEvents events, TIFDatabase* database, bool applyNow,
                     QString& name, const QString& container);
// Opens a trigger of the table or view in the editor; true after a saved change.
bool EditTriggerModal(const QString& name, TIFDatabase* database, const QString& container,
                      bool applyNow);

} // namespace harlock
