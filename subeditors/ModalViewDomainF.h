#pragma once

// The modal dialog in which a domain is created or changed from inside another editor
// (the data type frame of parameters, the external-function and column editors): data
// type, array dimensions, NOT NULL, default value, CHECK condition and description. On a
// registered database it compiles at once through the compile dialog; on an editor's
// project it changes the project's domain and leaves the compile to the owner.

#include "subeditors/IBModalEditorF.h"

class QCheckBox;
class QGroupBox;

namespace harlock {

class TDefaultValueFrame;
class TDomainTypeEditor;
class TEditFrame;

class TfmModalDomainView : public TfmIBModalEditor {
    Q_OBJECT
public:
    explicit TfmModalDomainView(QWidget* parent = nullptr);
    ~TfmModalDomainView() override;

    void InitHelpContext() override;
    void CreateEditorControls() override;
    TMetaItemsCollection* GetCollection() override;
    const TEditedKind* EditedKind() const override;
    QString GetKindFolderName() const override { return QStringLiteral("Domains"); }
    uint32_t GetRefreshKinds() const override;
    TMetaObject* NewScratchObject() override;
    void SetDatabase(TIFDatabase* database) override;
    void PrepareEditing() override;
    void DisableChangeEvents() override;
    void EnableChangeEvents() override;
    void LoadFromObject(TMetaObject* item) override;
    void AfterObjectLoaded() override;
    bool ValidateName(QString& message, bool focus) override;
    void CheckName() override;
    void ApplyToObject(TMetaObject* item) override;
    void AfterApply(const QString& oldCaption) override;
    void RefreshActivePage() override;
    void NotifyExplorer() override;

    // The collection EditDomainModal looked the domain up in (none: the database's).
    void SetCollection(TMetaItemsCollection* collection) { FCollection = collection; }
    void SetUpdateExplorer(bool value) { FUpdateExplorer = value; }
    TDomainTypeEditor* TypeEditor() const { return FType; }

    TTabSheet* tsCheck = nullptr;
    TEditFrame* frmCheck = nullptr;
    QGroupBox* gbAdvanced = nullptr;
    QCheckBox* chNotNull = nullptr;
    TDefaultValueFrame* frmDomainDefault = nullptr;

private:
    TDomainTypeEditor* FType = nullptr;
    TMetaItemsCollection* FCollection = nullptr;
    bool FUpdateExplorer = true;
};

// Opens the domain in the dialog (looked up in collection, else the database's domains);
// true after a confirmed change, with name set to the domain's name then. False without a
// dialog for a missing domain, and for a system domain the database does not show.
bool EditDomainModal(QString& name, TIFDatabase* database, TMetaItemsCollection* collection,
                     bool updateExplorer);
// Creates a domain under the template's name made unique; true with its name when created.
bool NewDomainModal(TIFDatabase* database, QString& name, bool updateExplorer);

} // namespace harlock
