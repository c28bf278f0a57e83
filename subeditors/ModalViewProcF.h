#pragma once

// The modal editor that creates a stored procedure without the full procedure window (the
// visual designer's): name, source text, and the input and output parameters and local
// variables on the parameters tab. The source is checked on the client before OK saves it;
// the owner (or, applied at once, the compile dialog) compiles it.

#include "subeditors/IBModalEditorF.h"
#include "subeditors/ParametersFm.h"

#include <QPointer>

namespace harlock {

class TEditFrame;
class TIFParameters;

class TfmModalViewProcedure : public TfmIBModalEditor, public IParameterFrameHost {
    Q_OBJECT
public:
    explicit TfmModalViewProcedure(QWidget* parent = nullptr);
    ~TfmModalViewProcedure() override;

    void InitHelpContext() override;
    void CreateEditorControls() override;
    TMetaItemsCollection* GetCollection() override;
    const TEditedKind* EditedKind() const override;
    QString GetKindFolderName() const override { return QStringLiteral("Procedures"); }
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

    // Checks the source with the parameters and variables on the client; false marks the
    // error in the source editor.
    bool CheckSource();
    TParameterFrame* ParameterFrame() const { return FParameters; }

    TTabSheet* tsParameters = nullptr;
    QWidget* paParameters = nullptr;
    TEditFrame* frmEdit = nullptr;

private:
    void FreeParameters();

    TParameterFrame* FParameters = nullptr;
    // Children of the database they were made for: gone with it.
    QPointer<TIFParameters> FInputs;
    QPointer<TIFParameters> FOutputs;
    QPointer<TIFParameters> FVariables;
};

// Creates a procedure under the template's name made unique; applyNow compiles it through
// the compile dialog when OK is pressed. True with the name when saved.
bool NewProcedureModal(TIFDatabase* database, QString& name, bool applyNow);

} // namespace harlock
