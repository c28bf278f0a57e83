#pragma once

// The domain editor window: the data type group, NOT NULL and the default value ("Use
// default value"), the array dimensions and a Check tab with the CHECK condition; the
// statements are the domain model's, run through the compile dialog. The type, size,
// character set, collation and array rules are the modal domain editor's.

#include "metamodel/servers/NodeKinds.h"
#include "objeditors/DBObjectF.h"

class QCheckBox;
class QGroupBox;
class QToolButton;

namespace harlock {

class TDefaultValueFrame;
class TDomainTypeEditor;
class TEditFrame;
class TNavBarItem;

class TfmDomainView : public TfmDBObject {
    Q_OBJECT
public:
    explicit TfmDomainView(QWidget* parent = nullptr);
    ~TfmDomainView() override;

    const TEditedKind* EditedKind() const override;
    TBarManager* GetToolbars() const override { return nullptr; }
    uint32_t GetRelatedObjectTypes() const override;
    void SetDatabase(TMetaDatabase* database) override;
    void NewObject(const QString& name, TMetaDatabase* database) override;
    bool IsObjectTabActive() const override;
    void InitHelpContext() override;
    // The SQL reference's domain topic.
    void ShowSQLHelp() override;
    bool ValidateInput(QString& fieldCaption, bool focus) override;
    bool Compile() override;
    void ApplyToMetaItem(TMetaObject* object) override;
    void LoadFromObject(TMetaObject* object) override;
    void BeginLoad() override;
    void EndLoad() override;
    // The Object tab's group is "Array" with the five dimension items and the tool
    // buttons; the Check tab's is "Check" with the check text's file commands.
    void UpdateNavBarGroup() override;
    // On the Check tab "Refresh Domain".
    QString GetTabCaption(QWidget* tab) const override;
    bool HasQuickSaveValue() const override { return true; }
    QStringList GetValueLines() const override;
    void SetValueLines(const QStringList& lines) override;

    // The default frame is enabled exactly while "Use default value" is checked.
    void chUseDefaultPropertiesChange();
    TDomainTypeEditor* TypeEditor() const { return FType; }

    QWidget* tsCheck = nullptr;
    TEditFrame* frmCheck = nullptr;
    QGroupBox* gbAdvanced = nullptr;
    QCheckBox* chNotNull = nullptr;
    QCheckBox* chUseDefault = nullptr;
    TDefaultValueFrame* frmDomainDefault = nullptr;

    // Add, Insert, Delete, Up, Down.
    QList<QToolButton*> DimensionButtons() const { return FDimensionButtons; }
    QList<TNavBarItem*> DimensionItems() const { return FDimensionItems; }
    QList<TNavBarItem*> CheckItems() const { return FCheckItems; }

private:
    void BuildArrayCommands(QGroupBox* array);
    TDomainTypeEditor* FType = nullptr;
    QList<QToolButton*> FDimensionButtons;
    QList<TNavBarItem*> FDimensionItems;
    QList<TNavBarItem*> FCheckItems;
};

TfmDBObject* EditDomain(const QString& name, TMetaDatabase* database);
TfmDBObject* NewDomain(TMetaDatabase* database);

// The explorer's openers "EditDomain" and "NewDomain", and the reopen of domain windows.
void InstallDomainEditors();
void RemoveDomainEditors();

} // namespace harlock
