#pragma once

// The query builder control: a work area with a box per table of the query and a link per
// join condition above the five editing pages. It keeps the parser's model and the diagram
// in step both ways: SetSQL builds boxes, check marks and links from a text, every edit in
// the diagram changes the model, and GetSQL writes the text from the model. Fields come only
// from the host through OnGetTableFieldsW; the control never talks to a database.

#include "querybuilder/QBLinkProp.h"
#include "settings/ToolGroupOptions.h"
#include "sqlparse/qb/QBOwner.h"
#include "sqlparse/qb/QBParser.h"

#include <QMenu>
#include <QPointer>
#include <QWidget>

#include <functional>
#include <memory>
#include <vector>

class QSplitter;

namespace harlock {

class TCustomQueryBuilder;
class TDataSet;
struct TQBLayoutHost;
class TImageList;
class TQBComboBox;
class TQBCriterionPanel;
class TQBOrderPanel;
class TQBDataPanel;
class TQBSelectPanel;
class TQBPageControl;
class TQBPalette;
class TQBStyle;
class TTabSheet;
class TcxTreeList;
class TcxTreeListNode;

enum TQBStorageType : uint8_t { qstNone = 0, qstIniFile = 1, qstRegistry = 2 };

// Where the control keeps its layout between sessions.
struct TQBStorage {
    bool IncludeSQL = true;
    QString IniFileName;
    // Kept as given; every root means the user's registry store.
    uint32_t RegistryRoot = 0x80000001u;
    QString RegistryPath;
    TQBStorageType StorageType = qstNone;
};

// A builder's layout (its statement and diagrams, as LayoutHost gives them) in an INI file
// or under a registry key.
class TQBStoredLayout {
public:
    virtual ~TQBStoredLayout() = default;

    // Each returns false when anything on the way failed.
    TQBStorage Storage;
    bool SaveToIniFile(const QString& fileName, bool includeSQL);
    bool LoadFromIniFile(const QString& fileName, bool includeSQL);
    bool SaveToRegistry(uint32_t root, const QString& path, bool includeSQL);
    bool LoadFromRegistry(uint32_t root, const QString& path, bool includeSQL);
    // Reads the layout as Storage says; the builder's destructor writes it the same way.
    void LoadStoredLayout();

protected:
    void SaveStoredLayout();
    virtual TQBLayoutHost LayoutHost() = 0;

private:
    void UseStorage(bool load);
};

// Bits of VisibleTabs, one per page in page order.
enum : uint8_t {
    qbtCriterions = 1,
    qbtSelection = 2,
    qbtGroupCriterions = 4,
    qbtSorting = 8,
    qbtData = 16,
    qbtAll = 31,
};

// Options of the builder's queries.
using TQBOptions = TBaseQueryBuilderOptions::TQBGeneralOptions;

// The host's handlers of a query control: the full builder holds one set for all its
// queries and passes each query's events on to it.
struct TQBHostEvents {
    // The data set lists the table's columns; none stops the boxes at that table. The data
    // set stays the host's.
    std::function<void(const QString& nameOfTable, TDataSet*& dataSet)> OnGetTableFieldsW;
    // Around the column reads of one parsed text: the names OnGetTableFieldsW is about to be
    // asked for (derived tables left out), so a host can read them together; then an empty
    // list when the reads are over.
    std::function<void(const QStringList& namesOfTables)> OnTableFieldsBatch;
    // A procedure's parameters in their order, asked after its columns. Left empty, the box
    // shows no parameter rows and the text keeps its arguments.
    std::function<void(const QString& nameOfTable, TQBFieldList& parameters)> OnGetTableParamsW;
    // Whether a FROM name written without arguments is a procedure, for a dialect whose text
    // does not tell.
    std::function<void(const QString& name, bool& isProcedure)> OnCheckProcedureName;
    // A parameter row was double-clicked or given Enter: the host asks for its value and
    // sets the row's Value, Null and check; the model takes the value afterwards.
    std::function<void(TCustomQueryBuilder* sender, TQBFloatBox* procedure, TQBListItem* row)>
        OnEnterProcParameter;
    TQBParserErrorEventW OnParserErrorW;
    // A field dragged out of the work area starts and ends a drag; drags of other controls
    // over the work area are the host's to take (points in the control's coordinates).
    std::function<void(QObject* sender)> OnStartDrag;
    std::function<void(QObject* sender, Qt::DropAction action)> OnEndDrag;
    std::function<void(QObject* sender, QObject* source, const QPoint& pos, bool& accept)>
        OnDragOver;
    std::function<void(QObject* sender, QObject* source, const QPoint& pos)> OnDragDrop;

    // Each of target's handlers calls this set's handler as it is when the event comes
    // (none: nothing); this set outlives target.
    void PassOnTo(TQBHostEvents& target) const;
};

class TCustomQueryBuilder : public QWidget,
                            public TQBWorkAreaOwner,
                            public TQBHostEvents,
                            public TQBStoredLayout {
    Q_OBJECT
public:
    // Without a parser the control gets a base-dialect one; a flavour passes its own.
    explicit TCustomQueryBuilder(QWidget* parent = nullptr, std::unique_ptr<TQBSelectParser> parser = {});
    ~TCustomQueryBuilder() override;

    TQBSelectParser* Parser() const { return FParser.get(); }
    TQBWorkArea* WorkArea() const { return FWorkArea; }
    TQBPageControl* PageCtrl() const { return FPages; }
    TTabSheet* Page(int index) const;
    // The Criteria, Grouping criteria and Sorting pages.
    TQBCriterionPanel* WherePanel() const { return FWherePanel; }
    TQBCriterionPanel* HavingPanel() const { return FHavingPanel; }
    TQBOrderPanel* OrderPanel() const { return FOrderPanel; }
    TQBDataPanel* DataPanel() const { return FDataPanel; }
    TQBSelectPanel* SelectPanel() const { return FSelectPanel; }
    // The parser of the CASE dialog's text; a base-dialect one without it.
    std::function<std::unique_ptr<TQBSelectParser>()> ParserFactory;
    // The field lists of the Selection and Data grids and the parser's known columns,
    // from the boxes.
    void RefreshFieldLists();
    // The condition rows again from the model, after the model changed behind them.
    void ReloadConditions();
    // The names ORDER BY may offer: each output column's alias, else its qualified name.
    QStringList SortFieldNames() const;
    // Around a replacement of the parser's operator list.
    void SaveOperatorNames();
    void RestoreOperators();

    // Builds the diagram from a text; a parse error leaves what was built before it.
    virtual void SetSQL(const QString& text);
    virtual QString GetSQL();
    void Clear();
    void BeginUpdate();
    void EndUpdate();
    bool Updating() const { return FUpdating; }

    uint8_t VisibleTabs() const { return FVisibleTabs; }
    void SetVisibleTabs(uint8_t value);
    void SwitchToSelect();
    void SwitchToInsert();
    void SwitchToUpdate();
    void SwitchToDelete();

    bool NeedRefreshQueryFields = false;
    // Set by a multi-query builder: the query's caption, the alias that names a subquery,
    // joined by UNION ALL to the query before it, a member of the UNION chain, a derived
    // table of its parent's FROM clause.
    QString Caption;
    QString Alias;
    bool UnionAll = false;
    bool IsUnionPart = false;
    bool IsFromSubquery = false;
    // The whole text of the derived table of that alias, for its box's columns; none while
    // the control stands alone.
    std::function<QString(const QString& alias)> OnSubqueryText;
    // A box was added (closed none) or is being closed.
    std::function<void(TCustomQueryBuilder* sender, TQBFloatBox* closed)> OnTablesChanged;
    bool CheckLinkFieldsType() const;
    void SetCheckLinkFieldsType(bool value);
    // alias-or-name "." column of every column of every box.
    QStringList DiagramColumnNames() const;
    // The box of a derived table with the data set's columns: added when missing, its rows
    // rebuilt when replace is set; the check marks of the model's columns stay.
    void ShowDerivedBox(const QString& alias, TDataSet* dataSet, bool replace);
    // Takes the table of that qualifier, its box and its joins out of the query.
    void RemoveTable(const QString& qualifier);

    // The diagram for printing: its extent, and one page of it painted at the painter's
    // origin; true when a box or link lies on the page.
    QSize GetDiagramExtent() const { return FWorkArea->DiagramExtent(); }
    bool PaintDiagram(QPainter& painter, bool fillBackground, int pageHeight, int pageWidth, int pageTop,
                      int pageLeft)
    {
        return FWorkArea->DrawDiagramPart(painter, fillBackground, pageLeft, pageTop, pageWidth, pageHeight);
    }

    // Colours and look of the boxes, links and condition rows: the setters copy.
    TQBPalette* Palette() const { return FPalette; }
    void SetPalette(TQBPalette* value);
    TQBStyle* Style() const { return FStyle; }
    void SetStyle(TQBStyle* value);
    TQBOptions Options() const { return FOptions; }
    // Repaints the diagram.
    void SetOptions(TQBOptions value);
    // The work area's menu on empty space, and the menu of the page control.
    QMenu* WorkAreaPopupMenu() const;
    void SetWorkAreaPopupMenu(QMenu* menu);
    QMenu* TabsPopupMenu() const { return FTabsMenu; }
    void SetTabsPopupMenu(QMenu* menu);

    // TQBWorkAreaOwner
    TQBSelectParser* QueryParser() const override { return FParser.get(); }
    const TQBPalette* QBPalette() const override { return FPalette; }
    const TQBStyle* QBStyle() const override { return FStyle; }
    bool LabelledDragCursor() const override { return FOptions.testFlag(TBaseQueryBuilderOptions::qboDragFieldName); }
    bool ShowFieldTypes() const override { return FOptions.testFlag(TBaseQueryBuilderOptions::qboShowFieldTypes); }
    bool HideSelection() const override { return FOptions.testFlag(TBaseQueryBuilderOptions::qboHideSelection); }
    void DragOver(QDropEvent* event, const QPoint& pos, bool& accept) override;
    void DragDrop(QDropEvent* event, const QPoint& pos) override;
    void ParameterValue(TQBFloatBox* box, TQBListItem* row) override;
    TQBTableDef* AddQueryTable(const QString& name, const QString& alias, bool procedure) override;

protected:
    virtual void SetFieldAlias(const QString& text, const QString& oldName, QString& newName);

private:
    void FieldCheckChanged(TQBFloatBox* box, TQBListItem* row);
    void TableAdded(TQBFloatBox* box);
    void TableRemoved(TQBFloatBox* box);
    void TableAliasChanged(TQBFloatBox* box, const QString& oldName);
    // Gives a later output column that repeats an earlier output name the name and a number.
    void MakeOutputNamesUnique();
    TQBTableDef* FindTableDef(const QString& qualifier) const;
    // The column provider of the work area: the host's columns of the table, or those SetSQL
    // read for the table it announces.
    bool TableColumns(TQBTableDef* def, TQBTableColumns& columns);
    // The host's parameters of a procedure, taking the values written in its argument list
    // in order; the model's arguments follow them.
    TQBFieldList MergeParameters(TQBTableDef* def);
    void ApplyTabs(uint8_t kindPages);
    void CreatePanels();
    // The Data page's edits: a target field added or taken out, and its value.
    TQBFieldDef* FindDataField(const QString& source, TQBTableDef** table) const;
    void AddDataField(const QString& source, const QString& value);
    void RemoveDataField(const QString& source);
    void DataValueChanged(const QString& source, const QString& value);
    // The Selection grid's edits.
    void SelectFieldAdded(const QString& source, const QString& aggregate, const QString& alias, bool check,
                          bool asSubquery, bool grouped);
    void SelectFieldRemoved(const QString& source, const QString& alias, bool check);
    void SelectFieldDeleted(const QString& source, const QString& alias, bool check);
    // Takes the column out of the model with the GROUP BY entries that name it, and the
    // sub-query it stands for.
    void DropSelectField(TQBFieldDef* field, const QString& source, bool withSubquery);
    void RefreshSelection();
    bool eventFilter(QObject* watched, QEvent* event) override;
    TQBLayoutHost LayoutHost() override;

    // The parser's owner while the control stands alone: no query tabs.
    class TStandaloneOwner;
    std::unique_ptr<TQBParserOwner> FParserOwner;
    std::unique_ptr<TQBSelectParser> FParser;
    TQBWorkArea* FWorkArea = nullptr;
    TQBPageControl* FPages = nullptr;
    TQBCriterionPanel* FWherePanel = nullptr;
    TQBCriterionPanel* FHavingPanel = nullptr;
    TQBOrderPanel* FOrderPanel = nullptr;
    TQBDataPanel* FDataPanel = nullptr;
    TQBSelectPanel* FSelectPanel = nullptr;
    TQBPalette* FPalette = nullptr;
    TQBStyle* FStyle = nullptr;
    TQBOptions FOptions = TBaseQueryBuilderOptions::qboRowSelect;
    QPointer<QMenu> FTabsMenu;
    // Set while a select-list sub-query is being created for the Selection grid.
    bool FBusy = false;
    uint8_t FVisibleTabs = qbtAll;
    bool FUpdating = false;
    // Set while SetSQL builds the diagram: the model already holds what the boxes show.
    bool FBuilding = false;
    // The columns SetSQL read for the table it announces.
    struct TPrepared {
        const TQBTableDef* Table = nullptr;
        TQBTableColumns Columns;
    } FPrepared;
};

// The builder of whole statements: one query control per query on a page of its own, a tree
// of all queries beside the pages and the statement-kind selector above them. The members of
// a UNION chain are the top-level queries; select-list, condition and FROM subqueries are
// queries of their own below their parent. GetSQL assembles one statement from them and
// SetSQL splits one statement into them. The queries share the builder's settings.
class TFullQueryBuilder : public QWidget, public TQBHostEvents, public TQBStoredLayout {
    Q_OBJECT
    Q_PROPERTY(bool OnlySelect READ OnlySelect WRITE SetOnlySelect)
    Q_PROPERTY(bool UnionAllByDefault MEMBER UnionAllByDefault)
    Q_PROPERTY(bool UseIcons READ UseIcons WRITE SetUseIcons)
    Q_PROPERTY(bool AllowFromSubqueries MEMBER AllowFromSubqueries)
    Q_PROPERTY(QString About READ About WRITE SetAbout STORED false)
    Q_PROPERTY(QString _Version READ Version WRITE SetVersion STORED false)
    Q_PROPERTY(QStringList Aggregates READ Aggregates WRITE SetAggregates)
    Q_PROPERTY(QStringList Functions READ Functions WRITE SetFunctions)
    Q_PROPERTY(QStringList Keywords READ Keywords WRITE SetKeywords)
    Q_PROPERTY(int TabHeight READ TabHeight WRITE SetTabHeight)
public:
    // Every query, and the template that holds the shared word lists, gets a parser of the
    // factory; an InterBase/Firebird one without it (the base dialect knows no UNION).
    using TParserFactory = std::function<std::unique_ptr<TQBSelectParser>()>;
    // A flavour's query control, also for the first query made while constructing.
    using TQueryFactory = std::function<TCustomQueryBuilder*(QWidget* owner)>;
    explicit TFullQueryBuilder(QWidget* parent = nullptr, TParserFactory factory = {},
                               TQueryFactory queryFactory = {});
    ~TFullQueryBuilder() override;

    // ---- Queries
    // A union member after the last one, or a subquery of the selected query.
    TCustomQueryBuilder* AddQuery(bool isUnion);
    // A derived table; none when the alias was refused or is a caption already.
    TCustomQueryBuilder* AddFromSubquery(bool asSibling, bool askAlias, const QString& alias,
                                         const QString& anchorCaption);
    // With its subqueries; the rest are renumbered. "Query 1" stays.
    void DeleteQuery(const QString& caption);
    void ShowQuery(const QString& caption);
    // Back to the single empty "Query 1".
    void Clear();
    void BeginUpdate();
    void EndUpdate();
    TCustomQueryBuilder* ActiveQuery() const;
    int QueryCount() const { return int(FQueries.size()); }
    TCustomQueryBuilder* Query(int index) const;
    // Case-insensitive.
    TCustomQueryBuilder* FindByCaption(const QString& caption) const;
    // The first query's statement kind.
    int StatementKind() const;
    void UpdateStatementKinds();

    // ---- Statement text
    virtual QString GetSQL();
    // Parse errors pass on after the members before the failing one were built.
    virtual void SetSQL(const QString& text);
    // The whole statement parsed without an error.
    bool ParsedOK() const;
    bool CanAddFromSubquery(TcxTreeListNode* node) const;
    // The box of a derived table in its parent's diagram.
    void SyncFromSubqueryBox(const QString& name, TDataSet* dataSet, bool add, bool refreshIfExists);
    // Asks the host for the columns of every changed derived table; true when a box changed.
    bool RefreshFromSubqueryFields();
    // The query's text with its own derived tables written in.
    // The whole text of a derived table, with the derived tables below it written in.
    QString FoldSubqueryText(TCustomQueryBuilder* asking, TCustomQueryBuilder* derived);

    // ---- Shared settings
    bool OnlySelect() const { return FOnlySelect; }
    void SetOnlySelect(bool value);
    bool UnionAllByDefault = true;
    bool AllowFromSubqueries = false;
    bool UseIcons() const { return FUseIcons; }
    void SetUseIcons(bool value);
    TQBOptions Options() const { return FOptions; }
    void SetOptions(TQBOptions value);
    int TabHeight() const { return FTabHeight; }
    void SetTabHeight(int value);
    uint8_t VisibleTabs() const { return FVisibleTabs; }
    void SetVisibleTabs(uint8_t value);
    QStringList Aggregates() const;
    void SetAggregates(const QStringList& value);
    QStringList Functions() const;
    void SetFunctions(const QStringList& value);
    QStringList Keywords() const;
    void SetKeywords(const QStringList& value);
    TQBScriptFormat* ScriptFormat() const;
    void SetScriptFormat(TQBScriptFormat* value);
    TQBStyle* Style() const { return FStyle; }
    void SetStyle(TQBStyle* value);
    TQBPalette* Palette() const { return FPalette; }
    void SetPalette(TQBPalette* value);
    QMenu* WorkAreaPopupMenu() const { return FWorkAreaMenu; }
    void SetWorkAreaPopupMenu(QMenu* menu);
    QMenu* TabsPopupMenu() const { return FTabsMenu; }
    void SetTabsPopupMenu(QMenu* menu);
    TQBSelectParser* TemplateParser() const { return FTemplate.get(); }
    // Read-only texts: writing them does nothing.
    QString About() const { return QString(); }
    void SetAbout(const QString&) {}
    QString Version() const { return QStringLiteral("3.10.1.1"); }
    void SetVersion(const QString&) {}

    std::function<void(QObject* sender)> OnAddQuery;
    // The alias of a new derived table; false cancels. The input box by default.
    std::function<bool(QString& alias)> OnAskAlias;
    // Asked before a query is deleted from the tree menu. The confirmation box by default.
    std::function<bool(const QString& caption)> OnConfirmDelete;

    // ---- Parts, for the host and for tests
    TcxTreeList* QueryTree() const { return FTree; }
    QWidget* TreePanel() const { return FLeftPanel; }
    TQBComboBox* KindSelector() const { return FSelector; }
    TQBPageControl* QueryPages() const { return FPages; }
    // The tree menu as a right click on the node builds it.
    QMenu* BuildTreeMenu(TcxTreeListNode* node);
    TcxTreeListNode* FindNode(const QString& caption) const;

protected:
    // A query control on the page; a flavour gives its own.
    virtual TCustomQueryBuilder* CreateQueryBuilder(QWidget* owner);

private:
    class TQueryOwner;
    struct TItem {
        TCustomQueryBuilder* Control = nullptr;
        TTabSheet* Sheet = nullptr;
        std::unique_ptr<TQBParserOwner> Owner;
    };
    using TQueryBuilder = TItem;
    // The queries; item 0 is the main query.
    using TQueryBuilders = std::vector<std::unique_ptr<TQueryBuilder>>;

    TItem* ItemOf(const TCustomQueryBuilder* query) const;
    TItem* ItemOf(const TcxTreeListNode* node) const;
    TItem& NewItem(const QString& caption);
    // The new query's node under the parent (top level without one), selected; then the
    // selector, the tree's visibility and OnAddQuery.
    TCustomQueryBuilder* Added(TItem& item, TcxTreeListNode* parent, int image);
    void HandDown(TCustomQueryBuilder* query);
    void WireSubqueryCommands(TCustomQueryBuilder* query);
    void RemoveItem(TCustomQueryBuilder* query);
    void SetCaption(TcxTreeListNode* node, const QString& caption);
    void Renumber(TcxTreeListNode* node);
    // Conditions, groups left empty among them, that compare with one of the queries.
    static void RemoveConditionsOn(TQBCriterions* conditions, const QList<TCustomQueryBuilder*>& queries);
    QString NextChildCaption(TcxTreeListNode* parent) const;
    QString UniqueCaption(const QString& base) const;
    void TreeSelectionChanged();
    void PageChanged();
    void ApplySelector();
    void UpdateTreeVisibility();
    void ToggleUnionAll(TcxTreeListNode* node, bool on);
    void QueryTablesChanged(TCustomQueryBuilder* query, TQBFloatBox* closed);
    // The query's text with the derived tables of its subtree written in.
    QString FoldFromSubqueries(TcxTreeListNode* node, const QString& text);
    TQBLayoutHost LayoutHost() override;
    void SetWordList(QStringList TQBSQLScanner::*list, const QStringList& value);

    TParserFactory FFactory;
    TQueryFactory FQueryFactory;
    std::unique_ptr<TQBSelectParser> FTemplate;
    TQBStyle* FStyle = nullptr;
    TQBPalette* FPalette = nullptr;
    QPointer<QMenu> FWorkAreaMenu;
    QPointer<QMenu> FTabsMenu;
    TImageList* FImages = nullptr;
    QWidget* FTopStrip = nullptr;
    TQBComboBox* FSelector = nullptr;
    QWidget* FLeftPanel = nullptr;
    TcxTreeList* FTree = nullptr;
    QSplitter* FSplitter = nullptr;
    TQBPageControl* FPages = nullptr;
    QMenu* FTreeMenu = nullptr;
    TQueryBuilders FQueries;
    bool FOnlySelect = false;
    bool FUseIcons = true;
    TQBOptions FOptions = TQBOptions(TBaseQueryBuilderOptions::qboRowSelect)
                          | TBaseQueryBuilderOptions::qboClearTabsOnTypeChange;
    int FTabHeight = 200;
    uint8_t FVisibleTabs = qbtAll;
    int FSyncing = 0;
    bool FBoxClosing = false;
};

} // namespace harlock
