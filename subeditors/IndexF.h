#pragma once

// The modal editor of one table index: its name, columns or expression, Unique, Active and
// the order; the statements are the index model's.

#include "subeditors/IBModalEditorF.h"

class QCheckBox;

namespace harlock {

class TEditFrame;
class TPrimaryFrame;
class TcxComboBox;
class TcxRadioGroup;

class TfmIndex : public TfmIBSubObjEditor {
    Q_OBJECT
public:
    explicit TfmIndex(QWidget* parent = nullptr);
    ~TfmIndex() override;

    TMetaItemsCollection* GetSubCollection(QObject* table) const override;
    TMetaObject* AddSubItem(TMetaItemsCollection* collection, const QString& name) override;
    const TEditedKind* EditedKind() const override;
    QString GetKindFolderName() const override { return QStringLiteral("Indices"); }
    uint32_t GetRefreshKinds() const override;
    TMetaObject* NewScratchObject() override;
    void GetItemChangesText(TMetaObject* item, QString& text) override;
    void GetStoredDefinition(TMetaObject* object, QString& text) override;
    void SetDatabase(TIFDatabase* database) override;
    void PrepareEditing() override;
    void LoadFromObject(TMetaObject* item) override;
    void ApplyToObject(TMetaObject* item) override;
    bool ValidateName(QString& message, bool focus) override;
    void DisableChangeEvents() override;
    void EnableChangeEvents() override;
    void InitHelpContext() override;
    void CreateEditorControls() override;

    void rgIndexTypePropertiesEditValueChanged();
    TPrimaryFrame* KeyFrame() const { return FKeyFrame; }

    TcxRadioGroup* rgIndexType = nullptr;
    QWidget* paOrder = nullptr;
    QCheckBox* chActive = nullptr;
    TcxComboBox* cbOrder = nullptr;
    QCheckBox* chUnique = nullptr;
    TTabSheet* tsFields = nullptr;
    QWidget* paIndex = nullptr;
    TTabSheet* tsExpression = nullptr;
    TEditFrame* frmExpressionValue = nullptr;

private:
    void CreateKeyFrame(const QStringList* fields);
    void LayoutObjectPanel();

    TPrimaryFrame* FKeyFrame = nullptr;
};

// A new index of the table; false without a database or when cancelled.
bool NewIndex(const QString& tableName, TIFDatabase* database, bool standalone);
// The existing index; on OK the final name is written back.
bool EditIndex(const QString& tableName, QString& indexName, TIFDatabase* database,
               bool standalone);

// The explorer's openers "NewIndex" and "EditIndex".
void InstallIndexEditorCreators();
void RemoveIndexEditorCreators();

} // namespace harlock
