#pragma once

// The view editor: the view's text whole or as its select with the column list in the
// parameter frame, its triggers, the plan and performance of its select, and its data in
// the Results tab, where a changed view runs its own select rewritten to carry the view's
// column names. Also the view made from a query's result.

#include "ibmodel/IBFields.h"
#include "objeditors/DBObjectWithErrorF.h"

#include <QStringList>

#include <atomic>

#include <functional>
#include <memory>

namespace harlock {

class TIBPlanFrame;
class TNavBarItem;
class TTriggersFrame;
class TpFIBDataSet;

// One result column of a prepared select: the relation and field it reads (empty for
// an expression) and the name the server gives it.
struct TViewResultColumn {
    QString Relation;
    QString Field;
    QString Name;
};

// The select with each result column named by the view's columns: relation columns as
// "relation.field as name" (the relation by its alias when it has one), expressions with
// their alias replaced or " as name" added. prepare describes a select's result columns
// (it may raise). relation receives the relation all columns come from, else empty. The
// select comes back unchanged when it does not parse, reads a common table, a derived
// table, or one relation twice.
QString RewriteViewSelect(const QString& select, const QStringList& viewColumns,
                          const std::function<QList<TViewResultColumn>(const QString&)>& prepare,
                          const std::function<QString(const QString&)>& quote, QString& relation);
// The text without its first WITH CHECK OPTION (or WITH CHECK), blanks, tabs and line
// breaks of any kind between the words, any case.
QString RemoveWithCheckOption(const QString& text);
// "CREATE VIEW name (\r\n    "A",\r\n    "B")\r\nAS\r\nselect;" for the columns of a
// query; the select trimmed and without its DB_KEY column.
QString BuildViewFromQueryText(TIFDatabase* database, const QString& quotedName,
                               const QStringList& columns, const QString& select);

// What a parse of a view's text reads and gives back.
struct TViewParseState {
    QString Name;
    QStringList Header;
    QStringList Body;
    QStringList Tables;
    TIFFields Fields{nullptr};
    bool Star = false;
    bool Precompile = true;
    TPrecompilerError Error{QString(), -1, -1};
};
// The text's column list reconciled with its select (prepared on the database's server);
// without Precompile only a column count that does not match fails.
bool ParseViewText(TIFDatabase* database, TViewParseState& state);

class TfmViewView : public TfmDBObjectWithExplorer {
    Q_OBJECT
public:
    explicit TfmViewView(QWidget* parent = nullptr);
    ~TfmViewView() override;

    const TEditedKind* EditedKind() const override;
    TBarManager* GetToolbars() const override { return nullptr; }
    void InitHelpContext() override;
    void ShowSQLHelp() override;

    // TfmDBObjectWithError
    void BuildDeclarations() override;
    bool SplitSourceText(QString& name, QString& description, TPrecompilerError& error) override;
    QString GetBodyCaption() const override;
    int GetParameterFrameKind() const override;
    int GetHeaderLineCount() const override;
    void CreateParameterCollections() override;
    QString GetParameterGroupCaption() const override;
    bool StartsInTextMode() const override;
    void GetNewObjectDefaults(TIFDatabase* database, const QString& source, QString& name,
                              QString& text) override;
    QString BuildDefinitionText() const override;
    void PlaceParameterFrame(bool inVariablesTab) override;
    void DoParamsChanged() override;
    void BeforeVisualEditorShown(bool& allow) override;
    std::shared_ptr<TPsqlParseJob> CreateParseJob() override;
    void ApplyParseJob(TPsqlParseJob* job) override;

    // TfmDBObject
    void LoadFromObject(TMetaObject* object) override;
    void ApplyToMetaItem(TMetaObject* object) override;
    void ObjectActionsUpdate() override;
    void AfterObjectSaved(const QString& oldName) override;
    // On the Triggers tab the object group holds the triggers frame's commands.
    void UpdateNavBarGroup() override;

    // IExplorerOwner
    void ShowSubObject(const QString& name, int imageIndex) override;
    bool FocusSubObject(const QString& name, int32_t nodeKind) override;
    void FillExplorerNodes(int32_t kind, TcxTreeList* tree) override;
    uint32_t GetExplorerObjectTypes() const override;

    // IParameterFrameHost
    TMetaItemsCollection* GetViewFieldList() override;

    // The tabs that run the select.
    void RefreshResults();
    void RefreshPerformance();
    void RefreshPlan();
    void RefreshTriggers(bool reload);
    void aEditInSQLBuilderExecute();
    // Selects the column in the parameter frame.
    void SelectViewColumn(const QString& column);

    TIFFields* Fields() const { return FFields.get(); }
    QStringList FieldNames() const;
    const QStringList& TableReferences() const { return FTableRefs; }
    bool IsSelectStar() const { return FSelectStar; }
    TTriggersFrame* TriggersFrame() const { return FTriggers; }
    // What the last Results run handed the grid: its statement and its relation.
    QString LastResultsSQL() const { return FLastResultsSQL; }
    QString LastResultsRelation() const { return FLastResultsRelation; }
    // The Performance run's statement handle is sent a cancel (the waiting frame's Cancel).
    void CancelPerformanceRun();
    bool IsPerformanceRunning() const { return FPerformanceRunning; }

    QWidget* tsTriggers = nullptr;
    QWidget* paTriggers = nullptr;
    QWidget* tsDiagram = nullptr;
    TIBPlanFrame* frmPlan = nullptr;
    TAction* aEditInSQLBuilder = nullptr;

private:
    void PagesChanged(int index);
    void ApplyViewParse(TViewParseState& state, bool ok);
    bool ApplyTextBeforeRun();
    QStringList ViewColumnNames() const;

    std::unique_ptr<TIFFields> FFields;
    QStringList FTableRefs;
    bool FSelectStar = false;
    bool FFieldsChanged = false;
    // The last parse of the text failed.
    bool FTextErroneous = false;
    TTriggersFrame* FTriggers = nullptr;
    QList<TNavBarItem*> FTriggerItems;
    bool FTriggersModified = false;
    bool FTriggersLoaded = false;
    QWidget* FLastPage = nullptr;
    bool FRevertingPage = false;
    QString FLastResultsSQL;
    QString FLastResultsRelation;
    std::atomic<uint32_t> FRunningHandle{0};
    std::atomic<bool> FCancelRequested{false};
    bool FPerformanceRunning = false;
};

// The view from an open query of the database: a new view window on its text.
TfmDBObject* CreateViewFromQuery(TMetaDatabase* database, TpFIBDataSet* query);
// The view from a select's text (a favourite query): its columns as the server describes them.
TfmDBObject* CreateViewFromSelect(TMetaDatabase* database, const QString& sql);
TfmDBObject* EditView(const QString& name, TMetaDatabase* database);
TfmDBObject* NewView(TMetaDatabase* database, const QString& name, const QString& text);

// The explorer's openers of views ("EditView", "NewView") and "CreateViewFromQuery" (request
// "Database" and "DataSet", an open query; or "Text", a select).
void InstallViewEditors();
void RemoveViewEditors();

} // namespace harlock
