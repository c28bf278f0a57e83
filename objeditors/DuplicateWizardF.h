#pragma once

// The server-independent Duplicate Object Wizard: the source database, the kind and the
// object, the target database and the new name, and the definition shown before Run. A
// server kind's wizard writes the definition and runs it.

#include "ibmodel/IBMeta.h"
#include "shell/wizards/WizardF.h"

#include <QPointer>

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QListWidgetItem;
class QToolButton;

namespace harlock {

class TEditFrame;
class TMetaNamedItemCollection;


class TfmDuplicateWizard : public TfmWizard {
    Q_OBJECT
public:
    explicit TfmDuplicateWizard(QWidget* parent = nullptr);
    ~TfmDuplicateWizard() override;

    void InitHelpContext() override { HelpContext = 5200; }
    void InitWizard() override;
    void UpdateButtons() override;
    QString GetStorageSection() const override { return QStringLiteral("DuplicateWizard"); }

    // The databases both lists offer (the connected registered ones by default).
    void SetDatabases(const QList<TIFDatabase*>& databases);
    // Presets the wizard (a kind and a name select the object and open the new-name page);
    // the caller shows it.
    void Preset(TIFDatabase* source, int32_t kind, TIFDatabase* target, const QString& name,
                const QString& ownerName = {});
    // Shows the wizard modally; true when an object was created (AfterSuccess has run).
    bool RunWizard(TIFDatabase* source, int32_t kind, TIFDatabase* target, const QString& name,
                   const QString& ownerName = {});

    TIFDatabase* SourceDatabase() const { return FSourceDatabase; }
    TIFDatabase* TargetDatabase() const { return FTargetDatabase; }
    // The node kind of the chosen object (nkTable, nkView, ...).
    int32_t ObjectKind() const { return FObjectKind; }
    QString SourceName() const { return FSourceName; }
    QString OwnerName() const { return FOwnerName; }
    QString NewName() const;
    bool Success() const { return FSuccess; }
    bool Dirty() const { return FDirty; }
    bool IconView() const { return FIconView; }
    void SetIconView(bool icons);
    // The suffix of a proposed name in the same database.
    QString GetNameSuffix() const;
    // The name, or the name followed by the first free number, free in the target.
    QString MakeNewName(const QString& name, const QString& suffix);
    bool NameExistsIn(const QString& name);
    // Shows "Object '%s' already exists!" and answers false for a taken name.
    bool CheckNewName();
    virtual void AfterSuccess();

    QComboBox* cbSourceDB = nullptr;
    QWidget* tsSourceObjects = nullptr;
    QComboBox* cbObjects = nullptr;
    QLabel* tpObjType = nullptr;
    QListWidget* lvDupl = nullptr;
    QToolButton* bbIcons = nullptr;
    QToolButton* bbList = nullptr;
    QWidget* tsNewObjectParam = nullptr;
    QWidget* paDbName = nullptr;
    QComboBox* cbTargetDB = nullptr;
    QLineEdit* edName = nullptr;
    QGroupBox* paTableOptions = nullptr;
    QCheckBox* chCopyData = nullptr;
    QCheckBox* cbCloseWizard = nullptr;
    QCheckBox* cbOpenObject = nullptr;
    QLabel* tpObjectDefinition = nullptr;
    TEditFrame* EditFrame = nullptr;

protected:
    virtual void GetDefinitionText(QString& text) { text.clear(); }
    virtual bool AcceptSourceDatabase();
    virtual bool AcceptSourceObject();
    virtual void TargetDatabaseChanged();
    virtual void ProposeNewName(bool fromSource);
    // The target's collection of the object's kind, names loaded.
    virtual TMetaNamedItemCollection* TargetCollection();
    // The kinds the list offers for a database.
    virtual QList<int32_t> DuplicableKinds(TIFDatabase* database) const;
    virtual bool IsSubObjectKind(int32_t kind) const;
    // The page shown between the new-name page and the finish page (none here).
    virtual QWidget* DetailsPage() const { return nullptr; }
    void aNextExecute() override;
    void PageChanged() override;

    static QString FinishPageComment();
    void SetSourceDatabase(TIFDatabase* database);
    void FillObjectList();
    void cbObjectsChange();
    void cbTargetDBChange();
    int32_t ListKind() const { return FListKind; }
    void MarkDirty() { FDirty = true; }
    void ClearDirty() { FDirty = false; }
    void SetSuccess(bool value) { FSuccess = value; }
    bool Filling() const { return FFilling; }

    QString FIdentity;

private:
    static TIFDatabase* ComboDatabase(const QComboBox* box);
    static void SelectDatabase(QComboBox* box, TIFDatabase* database);
    void FillDatabaseLists();

    QPointer<TIFDatabase> FSourceDatabase;
    QPointer<TIFDatabase> FTargetDatabase;
    int32_t FObjectKind = -1;
    int32_t FListKind = -1;
    QString FSourceName;
    QString FOwnerName;
    bool FIconView = false;
    bool FSuccess = false;
    bool FFilling = false;
    bool FDirty = false;
};

} // namespace harlock
