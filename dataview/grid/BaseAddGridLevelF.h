#pragma once
// The Create Grid Level wizard: the master level, a table or a query as the
// source, the links between master and detail fields, the parameterized form of
// a query, and the caption and kind of the new level. It only gathers and checks
// the description; the data frame makes the level. What needs the server is a
// virtual operation of a descendant.

#include "dataview/grid/BaseDataFm.h"
#include "shell/wizards/WizardF.h"

#include <functional>
#include <vector>

class QCheckBox;
class QComboBox;
class QLineEdit;
class QListWidget;
class QMenu;
class QPlainTextEdit;
class QRadioButton;
class QTreeWidget;
class QTreeWidgetItem;

namespace harlock {

class TfmBaseAddGridLevel : public TfmWizard {
    Q_OBJECT

public:
    explicit TfmBaseAddGridLevel(QWidget* parent = nullptr);

    // Binds the database, fills the levels tree and focuses the proposed master.
    void Setup(TManagerDatabase* database, TGridLevel* rootLevel, TGridLevel* masterLevel,
               const TLevelInfoColl* levelInfos);
    // What the dialog hands back when it closed with OK.
    void GetResult(TAddLevelResult& result);

    // Master and detail part of a link "MASTER = DETAIL" (both empty without " = ").
    // The text of the parameter that takes the master's field of that name.
    static QString ParamText(const QString& name);
    static void SplitLink(const QString& link, QString& master, QString& detail);
    virtual QString GetParamPrefix() const { return {}; }
    virtual void RefreshTableList();
    QString GetTableName() const;
    void SetTableName(const QString& name);
    virtual void FillMasterFields();
    // Both statements of a level built on a table, from the links.
    virtual void BuildTableSql(const QString& tableName, QString& sql, QString& sqlPar);
    // The parameterized form proposed for the typed query.
    QString ProposedParamQuery() const;
    TDataSet* GetMasterDataSet() const;
    TGridLevel* MasterLevel() const;
    void AddForeignKeyItem(const QString& name);
    void AddLink(const QString& master, const QString& detail);

    // Pages and controls.
    QWidget* tsTable = nullptr;
    QWidget* tsQuery = nullptr;
    QWidget* tsBindFields = nullptr;
    QWidget* tsParQuery = nullptr;
    QTreeWidget* tlLevels = nullptr;
    QLineEdit* peMasterLevel = nullptr;
    QRadioButton* rbSourceTable = nullptr;
    QRadioButton* rbSourceQuery = nullptr;
    QComboBox* cbDetailTable = nullptr;
    QCheckBox* chByForeignKeys = nullptr;
    QPlainTextEdit* frmEdit = nullptr;
    // The modal query builder on the query text (disabled while none is installed).
    QPushButton* buQueryBuilder = nullptr;
    QPlainTextEdit* frmEdit2 = nullptr;
    QListWidget* tlMasterFields = nullptr;
    QListWidget* tlDetailFields = nullptr;
    QListWidget* tlLinks = nullptr;
    QPushButton* buAdd = nullptr;
    QPushButton* buRemove = nullptr;
    QPushButton* buFromFK = nullptr;
    QMenu* pmForeignKeys = nullptr;
    QLineEdit* edLevelCapt = nullptr;
    QRadioButton* rbTableView = nullptr;
    QRadioButton* rbCardView = nullptr;

    // Questions and errors (tests answer them).
    std::function<bool(const QString& text)> OnConfirm;
    std::function<void(const QString& text)> OnError;

    void UpdateButtons() override;

protected:
    // --- the server's part
    virtual void ApplyForeignKey(const QString& name) = 0;
    virtual void FillTableList() = 0;
    virtual void FillDetailFieldsFromQuery(const QString& sql) = 0;
    virtual void AddForeignKeyItems(const QString& masterCaption, const QString& tableName) = 0;
    virtual void CheckParamQuery(const QString& sql) = 0;
    // The columns of a table (or view) of the database; empty when it is not found.
    virtual QStringList GetTableColumns(const QString& tableName) = 0;
    virtual bool TableExists(const QString& tableName) = 0;
    virtual QString QuoteObjectName(const QString& name) const;

    void aNextExecute() override;
    void aReadyExecute() override;
    // False keeps the current page.
    bool PageChanging(QWidget* from, QWidget* to);

    TManagerDatabase* FDatabase = nullptr;
    const TLevelInfoColl* FLevelInfos = nullptr;

private:
    void FillLevelNode(QTreeWidgetItem* node, TGridLevel* level, TGridLevel* master);
    void SourceChanged();
    void buQueryBuilderClick();
    void FillDetailFieldsFromTable();
    void RebuildForeignKeyMenu();
    QString WhereList() const;
    QString OrderByList() const;
};

// Runs the wizard made by `create`; true and the result on OK.
bool ExecuteAddGridLevel(const std::function<TfmBaseAddGridLevel*()>& create,
                         TManagerDatabase* database, TGridLevel* rootLevel,
                         const TLevelInfoColl* levelInfos, TAddLevelResult& result);

} // namespace harlock
