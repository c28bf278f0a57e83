/*
 * Keeps a query diagram, the pages for criteria, selection, sorting and data, and one parser model
 * in step. SetSQL parses a text into the model and builds boxes and lines from it; edits run the
 * other way, with callbacks from the work area and the grids changing the model that GetSQL turns
 * back into text. FBuilding holds back the reaction to new boxes while SetSQL makes them, and
 * FBusy the grid's add and remove handlers while a sub-query is created. Pages read the model
 * again when they are shown, so a hidden page may lag behind it.
 */
#include "querybuilder/QBWindow.h"

#include "platform/Exception.h"
#include "platform/db/DataSet.h"
#include "querybuilder/QBControls.h"
#include "querybuilder/QBCriterionPanel.h"
#include "querybuilder/QBDataPanel.h"
#include "querybuilder/QBOrderPanel.h"
#include "querybuilder/QBCaseEditor.h"
#include "querybuilder/QBSelectPanel.h"
#include "settings/QBStyles.h"
#include "sqlparse/qb/QBClasses.h"
#include "sqlparse/qb/QBModelCommands.h"
#include "widgets/core/Controls.h"
#include "widgets/core/DragRegistry.h"
#include "querybuilder/QBStorageClasses.h"

#include <QDropEvent>
#include <QMenu>
#include <QSplitter>
#include <QVBoxLayout>

#include <algorithm>

namespace harlock {

namespace {

// A handler that calls handler as it is when the event comes (none: nothing).
template <class... Args>
std::function<void(Args...)> PassedOn(const std::function<void(Args...)>& handler)
{
    // The handler is captured by reference, so one assigned later is still found, and the object
    // that holds it must outlive the copy. The result is never empty: a test such as if
    // (OnTableFieldsBatch) on the receiving side is true even when no handler stands behind it.
    return [&handler](Args... args) {
        if (handler)
            handler(std::forward<Args>(args)...);
    };
}

TQBFieldList FieldsOf(const TDataSet* dataSet)
{
    TQBFieldList fields;
    const TFieldDefs& defs = dataSet->FieldDefs();
    for (int i = 0; i < defs.Count(); ++i)
        fields.append({defs[i].Name, uint8_t(defs[i].DataType), qptOutput});
    return fields;
}

// The parameter row of that name: a procedure may have an output column of the same name.
TQBListItem* ParameterRow(TQBFloatBox* box, const QString& name)
{
    const TQBSelectParser* parser = box->Owner ? box->Owner->Parser() : nullptr;
    for (TQBListItem* row : box->Rows())
        if (row->RowKind == qrkParameter
            && (parser && parser->Tables ? parser->Tables->SameName(row->Name, name) : row->Name == name))
            return row;
    return nullptr;
}

// The order is the page index used throughout: 0 and 2 hold the condition panels, 1 the selection
// grid, 3 sorting, 4 data, and page i is shown by bit i of the tab masks.
const QStringList kPageCaptions = {QStringLiteral("Criteria"), QStringLiteral("Selection"),
                                   QStringLiteral("Grouping criteria"), QStringLiteral("Sorting"),
                                   QStringLiteral("Data")};

} // namespace

void TQBHostEvents::PassOnTo(TQBHostEvents& target) const
{
    target.OnGetTableFieldsW = PassedOn(OnGetTableFieldsW);
    target.OnTableFieldsBatch = PassedOn(OnTableFieldsBatch);
    target.OnGetTableParamsW = PassedOn(OnGetTableParamsW);
    target.OnCheckProcedureName = PassedOn(OnCheckProcedureName);
    target.OnEnterProcParameter = PassedOn(OnEnterProcParameter);
    target.OnParserErrorW = PassedOn(OnParserErrorW);
    target.OnStartDrag = PassedOn(OnStartDrag);
    target.OnEndDrag = PassedOn(OnEndDrag);
    target.OnDragOver = PassedOn(OnDragOver);
    target.OnDragDrop = PassedOn(OnDragDrop);
}

// Serves as the parser's owner when a single query is edited: requests for sub-queries, unions and
// tabs do nothing or return an empty tab, there is one query, and whichever parser asks counts as
// the main one. The column names are real, read from the builder's diagram.
class TCustomQueryBuilder::TStandaloneOwner : public TQBParserOwner {
public:
    explicit TStandaloneOwner(TCustomQueryBuilder* builder) : FBuilder(builder) {}
    bool OnlySelect() const override { return false; }
    bool HasFullBuilder() const override { return false; }
    TQBSelectParser* FullParser() override { return nullptr; }
    TQBQueryTab AddSubQuery(bool, const QString&, const QString&) override { return {}; }
    TQBQueryTab AddUnionMember(bool) override { return {}; }
    void SetQueryText(const TQBQueryTab&, const QString&) override {}
    void SetQueryAlias(const TQBQueryTab&, const QString&) override {}
    void SelectQueryTab(const QString&) override {}
    int QueryCount() const override { return 1; }
    bool IsMainQuery(const TQBSelectParser*) const override { return true; }
    QStringList QueryAliases() const override { return {}; }
    void ListAllColumnNames(QStringList& names) const override { names = FBuilder->DiagramColumnNames(); }

private:
    // Not owned; the builder owns this object through FParserOwner.
    TCustomQueryBuilder* FBuilder;
};

// Takes the parser over, or makes a plain one when none is given. The order matters: CreatePanels
// needs the pages, palette and style, the callbacks set after it use the panels, and
// SwitchToSelect comes last because it shows and hides the pages.
TCustomQueryBuilder::TCustomQueryBuilder(QWidget* parent, std::unique_ptr<TQBSelectParser> parser)
    : QWidget(parent), FParserOwner(std::make_unique<TStandaloneOwner>(this)),
      FParser(parser ? std::move(parser) : std::make_unique<TQBSelectParser>())
{
    FParser->SetQueryOwner(FParserOwner.get());
    // Error positions count from the text's own first line and column.
    FParser->Scanner->LineOffset = 0;
    FParser->Scanner->ColumnOffset = 0;
    InstallQBFloatObjects();
    auto* layout = Unpadded(new QVBoxLayout(this));
    auto* splitter = new QSplitter(Qt::Vertical, this);
    splitter->setHandleWidth(5);
    layout->addWidget(splitter);
    FWorkArea = new TQBWorkArea(this);
    FWorkArea->SetColumnProvider([this](TQBTableDef* table, TQBTableColumns& columns) {
        return TableColumns(table, columns);
    });
    FWorkArea->setParent(splitter);
    FWorkArea->resize(300, 300);
    FPages = new TQBPageControl(splitter, QStringLiteral("PageCtrl"));
    FPages->resize(300, 200);
    splitter->addWidget(FWorkArea);
    splitter->addWidget(FPages);
    splitter->setStretchFactor(0, 1);
    splitter->setSizes({300, 200});
    for (int i = 0; i < kPageCaptions.size(); ++i)
        FPages->AddPage(QStringLiteral("Page%1").arg(i), tr(kPageCaptions[i].toUtf8().constData()));
    // Their owner names them in stored settings; the builder keeps them as its children.
    FPalette = new TQBPalette(this);
    FPalette->setParent(this);
    FStyle = new TQBStyle(this);
    FStyle->setParent(this);
    CreatePanels();
    auto repaint = [this](QObject*) {
        FWorkArea->viewport()->update();
        for (QWidget* panel : std::initializer_list<QWidget*>{FWherePanel, FHavingPanel, FSelectPanel})
            panel->update();
        FWherePanel->viewport()->update();
        FHavingPanel->viewport()->update();
        FSelectPanel->Grid()->viewport()->update();
    };
    FPalette->OnChange = repaint;
    FStyle->OnChange = repaint;
    FPages->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(FPages, &QWidget::customContextMenuRequested, this, [this](const QPoint& at) {
        if (FTabsMenu)
            FTabsMenu->popup(FPages->mapToGlobal(at));
    });
    FWorkArea->OnStartDrag = [this](TQBWorkArea*) {
        if (OnStartDrag)
            OnStartDrag(this);
    };
    FWorkArea->OnEndDrag = [this](TQBWorkArea*, Qt::DropAction action) {
        if (OnEndDrag)
            OnEndDrag(this, action);
    };

    // The model changes first, then the grid is refreshed from it; the box callbacks below keep
    // the same order.
    FWorkArea->OnFieldCheckChanged = [this](TQBFloatBox* box, TQBListItem* row) {
        FieldCheckChanged(box, row);
        RefreshSelection();
    };
    FWorkArea->OnBoxAdded = [this](TQBWorkArea*, TQBFloatBox* box) {
        TableAdded(box);
        RefreshSelection();
    };
    FWorkArea->OnBoxClosing = [this](TQBWorkArea*, TQBFloatBox* box) {
        TableRemoved(box);
        RefreshSelection();
    };
    // The box already has its new alias here, so the old name is passed along to find the table
    // and the grid entries that still carry it.
    FWorkArea->OnAliasChanged = [this](TQBFloatBox* box, const QString& old) {
        TableAliasChanged(box, old);
        FSelectPanel->Grid()->RenameQualifier(box->Alias(), old);
        RefreshSelection();
    };
    FParser->OnParserErrorW = [this](TQBSelectParser* sender, const QString& message, const QString& token,
                                     int line, int column) {
        if (OnParserErrorW)
            OnParserErrorW(sender, message, token, line, column);
    };
    SwitchToSelect();
}

TCustomQueryBuilder::~TCustomQueryBuilder()
{
    SaveStoredLayout();
    // The boxes ask the parser while they go.
    delete FWorkArea;
    // DiagramColumnNames tests this pointer and then returns an empty list, should the parser ask
    // for names during the rest of the destruction.
    FWorkArea = nullptr;
}

QStringList TCustomQueryBuilder::DiagramColumnNames() const
{
    QStringList names;
    if (!FWorkArea)
        return names;
    for (TQBFloatBox* box : FWorkArea->Boxes())
        for (TQBListItem* row : box->Rows())
            if (row->RowKind == qrkField)
                names.append(box->Alias() + u'.' + row->Name);
    return names;
}

// Adds a box for a sub-query, or with replace reloads the columns of the one there is; without
// replace an existing box is left as it is, marks included. The data set must not be null.
void TCustomQueryBuilder::ShowDerivedBox(const QString& alias, TDataSet* dataSet, bool replace)
{
    const TQBFieldList fields = FieldsOf(dataSet);
    auto* box = static_cast<TQBTable*>(FWorkArea->FindBox(alias));
    if (!box) {
        box = static_cast<TQBTable*>(FWorkArea->AddTable(alias, QString(), fields));
    } else if (replace) {
        box->LoadFields(fields);
        FWorkArea->update();
    } else {
        return;
    }
    if (!box)
        return;
    // The rows come from the data set, the marks from the model: a row is ticked when its table
    // definition has a field of that name.
    if (TQBTableDef* def = FindTableDef(alias))
        for (int f = 0; f < def->Fields->Count(); ++f)
            if (TQBListItem* row = box->FindItem(def->Fields->Items(f)->GetName()))
                box->SetCheckedQuiet(row, true);
}

void TCustomQueryBuilder::RemoveTable(const QString& qualifier)
{
    // Closing the box takes its table out of the model; it leaves the diagram when the
    // work area handles its message.
    if (TQBFloatBox* box = FWorkArea->FindBox(qualifier)) {
        box->Close();
        return;
    }
    // A table can be in the model without a box, for instance when its columns were not available;
    // then it is removed here directly.
    if (TQBTableDef* def = FindTableDef(qualifier))
        TQBModelCommands(FParser.get()).RemoveTable(def);
    NeedRefreshQueryFields = true;
}

TTabSheet* TCustomQueryBuilder::Page(int index) const
{
    return FPages->Page(index);
}

void TCustomQueryBuilder::CreatePanels()
{
    auto fill = [](QWidget* page, QWidget* panel) {
        auto* layout = Unpadded(new QVBoxLayout(page));
        layout->addWidget(panel);
    };
    // Read from the diagram at each call, so the panels see the boxes of the moment. Parameter
    // rows are left out.
    auto boxFields = [this] {
        QList<std::pair<QString, QStringList>> boxes;
        for (TQBFloatBox* box : FWorkArea->Boxes()) {
            QStringList fields;
            for (TQBListItem* row : box->Rows())
                if (row->RowKind == qrkField)
                    fields << row->Name;
            boxes.append({box->Alias(), fields});
        }
        return boxes;
    };
    FWherePanel = new TQBWherePanel(Page(0));
    FHavingPanel = new TQBHavingPanel(Page(2));
    for (TQBCriterionPanel* panel : {FWherePanel, FHavingPanel}) {
        panel->SetParser(FParser.get());
        panel->SetPalette(FPalette);
        panel->SetStyle(FStyle);
        panel->Initialize();
        panel->OnGetBoxFields = boxFields;
    }
    fill(Page(0), FWherePanel);
    fill(Page(2), FHavingPanel);
    FOrderPanel = new TQBOrderPanel(Page(3));
    FOrderPanel->SetParser(FParser.get());
    FOrderPanel->OnGetSortFields = [this](TQBOrderPanel*, QStringList& names) { names = SortFieldNames(); };
    fill(Page(3), FOrderPanel);
    FDataPanel = new TQBDataPanel(Page(4));
    FDataPanel->SetParser(FParser.get());
    TQBDataGrid* grid = FDataPanel->Grid();
    grid->OnAddField = [this](const QString& source, const QString& value, bool) { AddDataField(source, value); };
    grid->OnRemoveField = [this](const QString& source, const QString&, bool) { RemoveDataField(source); };
    grid->OnDeleteField = [this](const QString& source, const QString&, bool check) {
        if (check)
            RemoveDataField(source);
    };
    grid->OnValueChanged = [this](const QString& source, const QString& value) { DataValueChanged(source, value); };
    fill(Page(4), FDataPanel);
    FSelectPanel = new TQBSelectPanel(Page(1));
    FSelectPanel->SetParser(FParser.get());
    FSelectPanel->Grid()->SetPalette(FPalette);
    TQBSelectGrid* select = FSelectPanel->Grid();
    connect(select, &TQBSelectGrid::FieldAdded, this,
            [this](const QString& source, const QString& aggregate, const QString& alias,
                   const QString&, bool check, bool asSubquery, bool grouped) {
                SelectFieldAdded(source, aggregate, alias, check, asSubquery, grouped);
            });
    connect(select, &TQBSelectGrid::FieldRemoved, this,
            [this](const QString& source, const QString&, const QString& alias, const QString&,
                   bool check, bool, bool) { SelectFieldRemoved(source, alias, check); });
    connect(select, &TQBSelectGrid::FieldDeleted, this,
            [this](const QString& source, const QString&, const QString& alias, const QString&,
                   bool check, bool, bool) { SelectFieldDeleted(source, alias, check); });
    connect(select, &TQBSelectGrid::AliasChanged, this,
            [this](const QString& source, const QString& oldAlias, const QString& newAlias) {
                QString alias = newAlias;
                SetFieldAlias(source, oldAlias, alias);
            });
    select->OnEditCase = [this, select](TQBFieldDef* field) {
        EditCaseField(FParser.get(), field, select->FieldNames, ParserFactory, this);
        NeedRefreshQueryFields = true;
    };
    fill(Page(1), FSelectPanel);
    // eventFilter reloads a page when it is shown; without this filter a page would keep the state
    // of its last reload.
    for (int i : {0, 1, 2, 3, 4})
        Page(i)->installEventFilter(this);
}

// Splits at the last dot, so s.t.c means column c of s.t. Without a qualifier, or with one no
// table answers to, the first table that is not blank is taken. The table is handed back even when
// the column is not found, which is how AddDataField knows where to add it.
TQBFieldDef* TCustomQueryBuilder::FindDataField(const QString& source, TQBTableDef** table) const
{
    const qsizetype dot = source.lastIndexOf(u'.');
    const QString qualifier = dot < 0 ? QString() : source.left(dot);
    const QString name = dot < 0 ? source : source.mid(dot + 1);
    TQBTableDef* def = qualifier.isEmpty() ? nullptr : FindTableDef(qualifier);
    for (int t = 0; !def && t < FParser->Tables->Count(); ++t)
        if (!FParser->Tables->Items(t)->IsBlank())
            def = FParser->Tables->Items(t);
    if (table)
        *table = def;
    return def ? def->Fields->FindByName(name) : nullptr;
}

void TCustomQueryBuilder::AddDataField(const QString& source, const QString& value)
{
    TQBTableDef* table = nullptr;
    if (FindDataField(source, &table) || !table)
        return;
    const QString name = source.mid(source.lastIndexOf(u'.') + 1);
    TQBFieldDef* field = table->Fields->Add();
    field->Text = name;
    field->Alias = name;
    field->Kind = qikColumn;
    field->ValueText = value;
    // The model field is there even without a box; a matching row adds its data type and gets
    // ticked.
    auto* box = static_cast<TQBTable*>(FWorkArea->FindBox(table->Alias.isEmpty() ? table->Name : table->Alias));
    if (TQBListItem* row = box ? box->FindItem(name) : nullptr) {
        field->DataType = row->DataType;
        box->SetCheckedQuiet(row, true);
    }
}

void TCustomQueryBuilder::RemoveDataField(const QString& source)
{
    TQBTableDef* table = nullptr;
    TQBFieldDef* field = FindDataField(source, &table);
    if (!field)
        return;
    // Copied first, because the field must not be read after Delete.
    const QString name = field->GetName();
    table->Fields->Delete(field->Index());
    auto* box = static_cast<TQBTable*>(FWorkArea->FindBox(table->Alias.isEmpty() ? table->Name : table->Alias));
    if (TQBListItem* row = box ? box->FindItem(name) : nullptr)
        box->SetCheckedQuiet(row, false);
}

void TCustomQueryBuilder::DataValueChanged(const QString& source, const QString& value)
{
    if (TQBFieldDef* field = FindDataField(source, nullptr))
        field->ValueText = value.trimmed();
}

bool TCustomQueryBuilder::eventFilter(QObject* watched, QEvent* event)
{
    // A page that becomes visible shows the model as it is now.
    if (event->type() == QEvent::Show) {
        if (watched == Page(3))
            FOrderPanel->Reload();
        else if (watched == Page(0))
            FWherePanel->Reload();
        else if (watched == Page(2))
            FHavingPanel->Reload();
        else if (watched == Page(4))
            FDataPanel->Reload();
        else if (watched == Page(1)) {
            RefreshFieldLists();
            FSelectPanel->Reload();
        }
    }
    return QWidget::eventFilter(watched, event);
}

void TCustomQueryBuilder::ReloadConditions()
{
    FWherePanel->Reload();
    FHavingPanel->Reload();
}

void TCustomQueryBuilder::SaveOperatorNames()
{
    FWherePanel->SaveOperatorNames();
    FHavingPanel->SaveOperatorNames();
}

void TCustomQueryBuilder::RestoreOperators()
{
    FWherePanel->RestoreOperators();
    FHavingPanel->RestoreOperators();
}

// Lists what the query can be sorted by, in order of preference an alias, a qualified column or
// the expression text. For a table orders with alias o, column id gives o.id, also when its alias
// is ID; with the alias num it gives num. A sum without an alias gives its own text.
QStringList TCustomQueryBuilder::SortFieldNames() const
{
    QStringList names;
    TQBTableDefs* tables = FParser->Tables;
    for (int t = 0; t < tables->Count(); ++t) {
        TQBTableDef* table = tables->Items(t);
        const QString qualifier = table->Alias.isEmpty() ? table->Name : table->Alias;
        for (int f = 0; f < table->Fields->Count(); ++f) {
            TQBFieldDef* field = table->Fields->Items(f);
            if (field->IsInputParameter() || field->GetName() == QLatin1String("*"))
                continue;
            // An alias that only repeats the column's name is no name of its own.
            QString name = field->Alias.compare(field->GetName(), Qt::CaseInsensitive) == 0 ? QString() : field->Alias;
            if (name.isEmpty())
                name = qualifier.isEmpty() || !field->IsPlainColumn() ? field->GetText() : qualifier + u'.' + field->GetName();
            if (!name.trimmed().isEmpty() && !names.contains(name))
                names << name;
        }
    }
    return names;
}

bool TCustomQueryBuilder::CheckLinkFieldsType() const
{
    return FWorkArea->CheckLinkFieldsType;
}

void TCustomQueryBuilder::SetCheckLinkFieldsType(bool value)
{
    FWorkArea->CheckLinkFieldsType = value;
}

void TCustomQueryBuilder::BeginUpdate()
{
    // FUpdating is a flag, not a counter, so calls must come in pairs that do not nest.
    FUpdating = true;
    FWorkArea->BeginUpdate();
}

void TCustomQueryBuilder::EndUpdate()
{
    FUpdating = false;
    FWorkArea->EndUpdate();
}

void TCustomQueryBuilder::Clear()
{
    FWherePanel->Clear();
    FHavingPanel->Clear();
    FOrderPanel->Clear();
    FDataPanel->Clear();
    FSelectPanel->Clear();
    // The boxes go before the model is cleared, since a closing box may still ask the parser.
    FWorkArea->Clear();
    FParser->Clear();
    FPages->SelectFirstVisiblePage();
    update();
}

QString TCustomQueryBuilder::GetSQL()
{
    return FParser->GetSQL();
}

TQBTableDef* TCustomQueryBuilder::AddQueryTable(const QString& name, const QString& alias, bool procedure)
{
    return TQBModelCommands(FParser.get()).AddTable(name, alias, procedure ? qbtkProcedure : qbtkTable);
}

// Supplies the columns for a box the work area is about to build. While SetSQL announces a table,
// FPrepared holds what it has just read, which spares the host a second request and keeps
// MergeParameters from running twice on the same arguments. False means the host has no columns
// for the table.
bool TCustomQueryBuilder::TableColumns(TQBTableDef* def, TQBTableColumns& columns)
{
    if (FPrepared.Table == def) {
        columns = FPrepared.Columns;
        return true;
    }
    // A derived table's columns come from its whole text.
    const bool derived = OnSubqueryText && FParser->IsSubQueryAlias(def->Name);
    const QString lookup = derived ? OnSubqueryText(def->Name) : def->Name;
    TDataSet* dataSet = nullptr;
    if (OnGetTableFieldsW && !lookup.isEmpty())
        OnGetTableFieldsW(lookup, dataSet);
    if (!dataSet)
        return false;
    columns.Fields = FieldsOf(dataSet);
    columns.Parameters = def->TableKind == qbtkProcedure ? MergeParameters(def) : TQBFieldList();
    return true;
}

// Matches the written arguments with the procedure's input parameters by position. With inputs A,
// B, C and the arguments 10 and x, the first field is renamed A and keeps 10, the second is
// renamed B with x kept in ArgumentName, and a third field C is added without a value. The list
// returned carries the values for the rows to show.
TQBFieldList TCustomQueryBuilder::MergeParameters(TQBTableDef* def)
{
    TQBFieldList returned;
    if (OnGetTableParamsW)
        OnGetTableParamsW(def->Name, returned);
    TQBFieldList inputs;
    for (const TQBFieldInfo& p : returned)
        if (p.ParamType == qptInput || p.ParamType == qptInputOutput)
            inputs.append(p);
    // Without the host's list the arguments stay as written, shown by no row.
    if (inputs.isEmpty())
        return {};
    QList<TQBFieldDef*> written;
    // Collected before the loop below adds fields, so that written.size() counts just what the
    // text had.
    for (int f = 0; f < def->Fields->Count(); ++f)
        if (def->Fields->Items(f)->IsInputParameter())
            written.append(def->Fields->Items(f));
    for (qsizetype k = 0; k < inputs.size(); ++k) {
        TQBFieldDef* argument = k < written.size() ? written[k] : def->Fields->Add();
        if (k >= written.size()) {
            argument->Kind = qikColumn;
            argument->DataType = inputs[k].DataType;
        }
        // A value keeps the type it was written with, so that an expression stays unquoted;
        // a host variable keeps its name.
        if (k < written.size() && !argument->Value.isValid() && argument->Text != inputs[k].Name)
            argument->ArgumentName = argument->Text;
        argument->Text = inputs[k].Name;
        argument->ParamType = inputs[k].ParamType;
        inputs[k].Value = argument->Value;
    }
    // Values beyond the procedure's parameters have nowhere to go.
    for (qsizetype k = written.size() - 1; k >= inputs.size(); --k)
        def->Fields->Delete(written[k]->Index());
    return inputs;
}

// Looks for the alias first. A table's own name counts only while it has no alias: orders o is
// found as o, not as orders.
TQBTableDef* TCustomQueryBuilder::FindTableDef(const QString& qualifier) const
{
    TQBTableDefs* tables = FParser->Tables;
    if (TQBTableDef* t = tables->FindTableByAlias(qualifier))
        return t;
    for (int i = 0; i < tables->Count(); ++i) {
        TQBTableDef* t = tables->Items(i);
        if (t->Alias.trimmed().isEmpty() && FParser->Tables->SameName(t->Name, qualifier))
            return t;
    }
    return nullptr;
}

// Runs in stages: parse, read the columns of the named tables and announce them so that their
// boxes appear, tick the rows, make output names unique, announce the joins, then show the pages
// for the statement kind. After a text that does not parse the method ends early and no boxes are
// built from it.
void TCustomQueryBuilder::SetSQL(const QString& text)
{
    struct TBuilding {
        TCustomQueryBuilder* q;
        explicit TBuilding(TCustomQueryBuilder* b) : q(b)
        {
            q->BeginUpdate();
            q->FBuilding = true;
            q->FWorkArea->AnnouncedBoxGap = TQBWorkArea::kParsedBoxGap;
        }
        // The rows never outlive the conditions the parse replaced, also after an error.
        ~TBuilding()
        {
            // This runs on a normal end, an early return and an exception alike. FBuilding is
            // cleared before RefreshSelection, which does nothing while it is set.
            q->FWorkArea->AnnouncedBoxGap = TQBWorkArea::kBoxGap;
            q->FPrepared = {};
            q->FBuilding = false;
            q->EndUpdate();
            q->ReloadConditions();
            q->FDataPanel->Reload();
            q->RefreshSelection();
        }
    } building(this);
    // The panels let go of the conditions before the parse replaces them.
    FWherePanel->Clear();
    FHavingPanel->Clear();

    FParser->ParseText(text);
    if (!FParser->ParsedOK)
        return;
    TQBTableDefs* tables = FParser->Tables;
    // The table without a name holds expressions and columns written without a table; it gets no
    // box.
    TQBTableDef* blank = nullptr;
    for (int i = 0; i < tables->Count(); ++i)
        if (tables->Items(i)->Name.isEmpty())
            blank = tables->Items(i);

    QList<TQBTableDef*> defs;
    for (int i = 0; i < tables->Count(); ++i)
        if (!tables->Items(i)->IsBlank())
            defs.append(tables->Items(i));
    // Sends an empty list as the end mark, also when the loop breaks or something throws. Being
    // declared after building, it is destroyed first, so the host's batch is closed before the
    // panels reload.
    struct TBatch {
        const std::function<void(const QStringList&)>* Notify = nullptr;
        ~TBatch()
        {
            if (Notify && *Notify)
                (*Notify)({});
        }
    } batch;
    // Gives the host the names in one go before they are asked for one by one. Repeated names are
    // sent once, and sub-query aliases are left out, as they are looked up by their text.
    if (OnTableFieldsBatch && OnGetTableFieldsW) {
        QStringList names;
        for (TQBTableDef* def : defs)
            if (!(OnSubqueryText && FParser->IsSubQueryAlias(def->Name)) && !names.contains(def->Name))
                names.append(def->Name);
        if (!names.isEmpty()) {
            batch.Notify = &OnTableFieldsBatch;
            OnTableFieldsBatch(names);
        }
    }
    for (TQBTableDef* def : defs) {
        TDataSet* dataSet = nullptr;
        // A derived table's columns come from its whole text; without them its box waits.
        const bool derived = OnSubqueryText && FParser->IsSubQueryAlias(def->Name);
        const QString lookup = derived ? OnSubqueryText(def->Name) : def->Name;
        if (OnGetTableFieldsW && !lookup.isEmpty())
            OnGetTableFieldsW(lookup, dataSet);
        // A sub-query without columns is passed over; an ordinary table without them ends the
        // loop, so neither it nor the tables after it get a box here.
        if (!dataSet && derived)
            continue;
        if (!dataSet)
            break;
        const TQBFieldList fields = FieldsOf(dataSet);
        QStringList names;
        for (const TQBFieldInfo& f : fields)
            names.append(f.Name);
        def->AdoptColumns(names);

        // A name written like a table may be a procedure, and the host is asked. This has to be
        // settled before FPrepared is filled, as parameters are merged just for that kind.
        if (def->TableKind != 1 && !derived && !FParser->GetEmptyProcedureBrackets() && OnCheckProcedureName) {
            bool isProcedure = false;
            OnCheckProcedureName(def->Name, isProcedure);
            if (isProcedure)
                def->TableKind = 1;
        }
        // The box follows the table's announcement, with the columns read here.
        FPrepared = {def, {fields, def->TableKind == qbtkProcedure ? MergeParameters(def) : TQBFieldList()}};
        FParser->Tables->AnnounceAdded(def);
        FPrepared = {};
        auto* box = static_cast<TQBTable*>(FWorkArea->BoxOfTable(def));
        if (!box)
            continue;

        // Columns left in the blank table go to the first box that has a row for them: the row is
        // ticked and the column leaves the blank table, so a later box with the same column does
        // not tick it as well. The loop runs backwards because it deletes.
        if (blank) {
            for (int f = blank->Fields->Count() - 1; f >= 0; --f) {
                TQBFieldDef* field = blank->Fields->Items(f);
                if (field->GetName() == QLatin1String("*") || field->Kind == qikString)
                    continue;
                if (TQBListItem* row = box->FindItem(field->GetName()); row && field->IsPlainColumn()) {
                    box->SetCheckedQuiet(row, true);
                    blank->Fields->Delete(f);
                }
            }
        }
        for (int f = def->Fields->Count() - 1; f >= 0; --f) {
            TQBFieldDef* field = def->Fields->Items(f);
            if (field->GetName() == QLatin1String("*"))
                continue;
            // An argument without a parameter row stays as written.
            if (field->IsInputParameter()) {
                // FindItem could return an output column of the same name, hence the separate
                // search. The mark shows whether the argument has a value.
                if (TQBListItem* row = ParameterRow(box, field->GetName()))
                    box->SetCheckedQuiet(row, field->Value.isValid());
                continue;
            }
            TQBListItem* row = box->FindItem(field->GetName());
            if (!row) {
                // A plain column name that the table lacks is reported; expressions have no row of
                // their own, and the columns of a sub-query are not checked.
                if (!derived && (field->Kind == qikPlain || field->Kind == qikColumn))
                    FParser->ReportError(4, field->GetName(), 0, 0);
                continue;
            }
            box->SetCheckedQuiet(row, true);
        }
    }

    MakeOutputNamesUnique();

    // Lines follow the announced joins, which the model already holds.
    for (int j = 0; j < FParser->Joins->Count(); ++j) {
        TQBJoinDef* join = FParser->Joins->Items(j);
        TQBFloatBox* left = FWorkArea->FindBox(join->LeftAlias);
        TQBFloatBox* right = FWorkArea->FindBox(join->RightAlias);
        // A join without a box or a column on both sides stays in the model but gets no line.
        if (!left || !right || join->LeftField.isEmpty() || join->RightField.isEmpty())
            continue;
        TQBListItem* leftRow = left->FindItem(join->LeftField);
        TQBListItem* rightRow = right->FindItem(join->RightField);
        if (!leftRow || !rightRow)
            continue;
        // The guards above still run when this throws, so the update ends; the joins after this
        // one are not announced.
        if (!TQBWorkArea::FieldTypesCompatible(leftRow->DataType, rightRow->DataType))
            throw Exception(QStringLiteral("Different data types of the fields \"%1\" and \"%2\"")
                                .arg(join->LeftField, join->RightField));
        FParser->Joins->AnnounceAdded(join);
    }

    switch (FParser->StatementKind) {
    case qskInsert: SwitchToInsert(); break;
    case qskUpdate: SwitchToUpdate(); break;
    case qskDelete: SwitchToDelete(); break;
    default: SwitchToSelect(); break;
    }
}

void TCustomQueryBuilder::TableAdded(TQBFloatBox* box)
{
    NeedRefreshQueryFields = true;
    // SetSQL starts from the model, so its boxes must not write back into it.
    if (FBuilding)
        return;
    // The table went into the model before its box.
    TQBTableDef* def = FindTableDef(box->Alias());
    if (!def)
        return;
    // A procedure is written with an argument per parameter row.
    def->TableKind = box->IsStoredProc() ? 1 : 0;
    // Arguments already there are dropped and written anew from the box's input parameters, in
    // their order; going backwards keeps the remaining indexes valid.
    if (box->IsStoredProc()) {
        for (int f = def->Fields->Count() - 1; f >= 0; --f)
            if (def->Fields->Items(f)->IsInputParameter())
                def->Fields->Delete(f);
        for (const TQBFieldInfo& p : static_cast<TQBStoredProc*>(box)->Parameters()) {
            if (p.ParamType != qptInput && p.ParamType != qptInputOutput)
                continue;
            TQBFieldDef* argument = def->Fields->Add();
            argument->Text = p.Name;
            argument->Kind = qikColumn;
            argument->ParamType = p.ParamType;
            argument->DataType = p.DataType;
            if (TQBListItem* row = ParameterRow(box, p.Name); row && row->Defined())
                argument->Value = row->Value;
        }
    }
    // The null tells the host that a table was added; TableRemoved passes the box instead.
    if (OnTablesChanged)
        OnTablesChanged(this, nullptr);
}

// Runs while the box still has its alias, by which the table is found in the model. RemoveTable
// relies on this when it closes a box instead of changing the model itself.
void TCustomQueryBuilder::TableRemoved(TQBFloatBox* box)
{
    NeedRefreshQueryFields = true;
    if (TQBTableDef* def = FindTableDef(box->Alias()))
        TQBModelCommands(FParser.get()).RemoveTable(def);
    if (OnTablesChanged)
        OnTablesChanged(this, box);
}

void TCustomQueryBuilder::TableAliasChanged(TQBFloatBox* box, const QString& oldName)
{
    TQBTableDef* def = FindTableDef(oldName);
    if (!def)
        return;
    const QString now = box->Alias();
    // Joins refer to tables by name, so both ends are checked and renamed; one left behind would
    // no longer match its box.
    for (int j = 0; j < FParser->Joins->Count(); ++j) {
        TQBJoinDef* join = FParser->Joins->Items(j);
        if (FParser->Tables->SameName(join->LeftAlias, oldName))
            join->LeftAlias = now;
        if (FParser->Tables->SameName(join->RightAlias, oldName))
            join->RightAlias = now;
    }
    // The raw alias may be empty, while the joins above take the effective name from Alias().
    def->SetTableAlias(box->RawAlias());
}

void TCustomQueryBuilder::FieldCheckChanged(TQBFloatBox* box, TQBListItem* row)
{
    NeedRefreshQueryFields = true;
    TQBTableDef* def = FindTableDef(box->Alias());
    if (!def)
        return;
    TQBFieldDef* field = def->Fields->FindByName(row->Name);
    // Unticking removes the field. Its GROUP BY entries go first, while its name and alias can
    // still be read.
    if (!row->Defined()) {
        if (!field)
            return;
        FParser->GroupBy->removeAll(field->GetName());
        FParser->GroupBy->removeAll(field->Alias);
        def->Fields->Delete(field->Index());
        // An automatic alias (the name and a number) goes when its twin is gone.
        TQBFieldDef* only = nullptr;
        int count = 0;
        for (int t = 0; t < FParser->Tables->Count(); ++t) {
            TQBFieldDefs* fields = FParser->Tables->Items(t)->Fields;
            for (int f = 0; f < fields->Count(); ++f)
                if (fields->Items(f)->GetName().compare(row->Name, Qt::CaseInsensitive) == 0) {
                    only = fields->Items(f);
                    ++count;
                }
        }
        // If id was selected from two tables, the second became id1. With the first gone a single
        // id is left, and what follows the name in its alias, 1, is all digits, so the alias is
        // cleared; an alias such as idx stays.
        if (count == 1 && only->Alias.startsWith(row->Name, Qt::CaseInsensitive)) {
            const QString rest = only->Alias.mid(row->Name.size());
            if (!rest.isEmpty() && std::all_of(rest.begin(), rest.end(), [](QChar c) { return c.isDigit(); }))
                only->Alias.clear();
        }
        return;
    }
    // The column is already in the model, so ticking adds no second one.
    if (field)
        return;
    field = def->Fields->Add();
    field->Text = row->Name;
    field->Kind = qikColumn;
    field->DataType = row->DataType;
    field->Value = row->Value;
    field->ValueText = row->Value.toString();
    MakeOutputNamesUnique();
}

// Gives later duplicates a numbered alias. Three columns id come out as id, id1, id2: the first
// keeps its name, the second tries 1, the third finds id1 taken and uses 2. Parameters, nameless
// fields and * take no part, and case is ignored.
void TCustomQueryBuilder::MakeOutputNamesUnique()
{
    QStringList used;
    auto outputName = [](TQBFieldDef* f) { return f->Alias.isEmpty() ? f->GetName() : f->Alias; };
    for (int t = 0; t < FParser->Tables->Count(); ++t) {
        TQBFieldDefs* fields = FParser->Tables->Items(t)->Fields;
        for (int i = 0; i < fields->Count(); ++i) {
            TQBFieldDef* field = fields->Items(i);
            if (field->IsInputParameter() || field->GetName().isEmpty() || field->GetName() == QLatin1String("*"))
                continue;
            QString name = outputName(field);
            if (used.contains(name, Qt::CaseInsensitive)) {
                const QString base = field->GetName();
                for (int n = 1;; ++n) {
                    name = base + QString::number(n);
                    // The list holds just the names passed so far; AliasInUse also guards against
                    // an alias further on.
                    if (!used.contains(name, Qt::CaseInsensitive) && !FParser->Tables->AliasInUse(name))
                        break;
                }
                field->Alias = name;
            }
            used.append(name);
        }
    }
}

void TCustomQueryBuilder::SetFieldAlias(const QString& text, const QString& oldName, QString& newName)
{
    for (int t = 0; t < FParser->Tables->Count(); ++t)
        if (TQBFieldDef* field = FParser->Tables->Items(t)->Fields->FindByAlias(oldName)) {
            field->Alias = newName;
            break;
        }
    // A sort entry can stand under the old alias or the source text; the alias is tried first, and
    // -1 means there is no entry to rename.
    const int at = FParser->OrderBy->indexOf(oldName) >= 0 ? FParser->OrderBy->indexOf(oldName)
                                                             : FParser->OrderBy->indexOf(text);
    if (at >= 0)
        (*FParser->OrderBy)[at] = newName;
    NeedRefreshQueryFields = true;
}

// Shows a page when its bit is in both masks: statement pages 17 (bits 0 and 4) with allowed tabs
// 15 (bits 0 to 3) leave 17 & 15 = 1, the first page alone. With no common bit the whole page
// control is hidden.
void TCustomQueryBuilder::ApplyTabs(uint8_t kindPages)
{
    for (int i = 0; i < FPages->PageCount(); ++i)
        FPages->Page(i)->SetTabVisible((kindPages & FVisibleTabs & (1u << i)) != 0);
    // Whatever was active before, the first visible page is active after.
    FPages->SelectFirstVisiblePage();
    FPages->setVisible((kindPages & FVisibleTabs) != 0);
}

// The pages a statement kind can use; kinds not listed are treated as a select.
static uint8_t KindPages(uint8_t kind)
{
    switch (kind) {
    case qskInsert: return qbtData;
    case qskUpdate: return qbtCriterions | qbtData;
    case qskDelete: return qbtCriterions;
    default: return qbtCriterions | qbtSelection | qbtGroupCriterions | qbtSorting;
    }
}

void TCustomQueryBuilder::SetVisibleTabs(uint8_t value)
{
    if (value != FVisibleTabs) {
        FVisibleTabs = value;
        ApplyTabs(KindPages(FParser->StatementKind));
    }
    // Also done when the mask is unchanged, so the first visible page is active after the call
    // either way.
    FPages->SelectFirstVisiblePage();
}

void TCustomQueryBuilder::SwitchToSelect()
{
    FParser->StatementKind = qskSelect;
    ApplyTabs(KindPages(qskSelect));
}

void TCustomQueryBuilder::SwitchToInsert()
{
    FParser->StatementKind = qskInsert;
    // An insert may take its rows from a query, an update may not, so these two set the flag; the
    // data page is not shown for the other kinds.
    FDataPanel->SetSourceQueryHidden(false);
    ApplyTabs(KindPages(qskInsert));
}

void TCustomQueryBuilder::SwitchToUpdate()
{
    FParser->StatementKind = qskUpdate;
    FDataPanel->SetSourceQueryHidden(true);
    ApplyTabs(KindPages(qskUpdate));
}

void TCustomQueryBuilder::SwitchToDelete()
{
    FParser->StatementKind = qskDelete;
    ApplyTabs(KindPages(qskDelete));
}

void TCustomQueryBuilder::RefreshFieldLists()
{
    QStringList names;
    for (TQBFloatBox* box : FWorkArea->Boxes()) {
        // Columns of sub-query boxes are left out here, unlike in DiagramColumnNames.
        if (FParser->IsSubQueryAlias(box->Alias()))
            continue;
        for (TQBListItem* row : box->Rows())
            if (row->RowKind == qrkField)
                names.append(box->Alias() + u'.' + row->Name);
    }
    FSelectPanel->Grid()->FieldNames = names;
    FDataPanel->Grid()->FieldNames = names;
    FParser->AllColumnNames = names;
}

void TCustomQueryBuilder::RefreshSelection()
{
    // The grid follows the diagram while it shows; a page that becomes visible reloads.
    if (FBuilding || !FSelectPanel->isVisible())
        return;
    RefreshFieldLists();
    FSelectPanel->Reload();
}

namespace {

// The qualifier and the column of a Selection source; an expression has neither.
struct TSourceParts {
    QString Qualifier;
    QString Field;
    bool Expression = false;
};

// The table of columns written without a table: expressions, aggregates, sub-queries.
TQBTableDef* Holder(TQBSelectParser* parser, bool create)
{
    for (int t = 0; t < parser->Tables->Count(); ++t)
        if (parser->Tables->Items(t)->IsBlank())
            return parser->Tables->Items(t);
    return create ? parser->Tables->Add() : nullptr;
}

TSourceParts SplitSource(const TQBSelectParser* parser, TQBWorkArea* area, const QString& source)
{
    TSourceParts parts;
    const QChar quote = parser->Scanner->IdentQuoteChar();
    parts.Qualifier = ExtractQualifier(source, quote, parser->Scanner->ClosingQuote(quote));
    parts.Field = ExtractFieldName(source, quote, parser->Scanner->ClosingQuote(quote));
    // A source also counts as an expression when it has no qualifier or no box answers to the
    // qualifier: o.id with a box o is a column, while id alone, or x.id without a box x, is an
    // expression.
    parts.Expression = IsExpression(source) || parts.Qualifier.isEmpty() || !area->FindBox(parts.Qualifier);
    return parts;
}

} // namespace

void TCustomQueryBuilder::SelectFieldAdded(const QString& source, const QString& aggregate, const QString& alias,
                                           bool check, bool asSubquery, bool grouped)
{
    if (FBusy)
        return;
    NeedRefreshQueryFields = true;
    TQBSelectGrid* grid = FSelectPanel->Grid();
    if (asSubquery) {
        if (!FSelectPanel->OnAddQuery)
            return;
        TQBSelectParser* query = nullptr;
        {
            FBusy = true;
            // Resets the flag when OnAddQuery throws as well; otherwise the add and remove
            // handlers would ignore the grid from then on.
            struct TDone {
                bool& Flag;
                ~TDone() { Flag = false; }
            } done{FBusy};
            query = FSelectPanel->OnAddQuery();
        }
        if (!query)
            return;
        // The column belongs to no table, so it goes to the blank one, created if need be, and
        // refers to the sub-query's parser.
        TQBFieldDef* field = Holder(FParser.get(), true)->Fields->Add();
        field->IsSubQuery = true;
        field->SubQuery = query;
        field->SetKind(qikExpression);
        field->Text = u'_' + field->Alias;
        grid->SetFocusedAlias(field->Alias);
        return;
    }
    if (source.trimmed().isEmpty())
        return;
    const TSourceParts parts = SplitSource(FParser.get(), FWorkArea, source);
    auto* box = parts.Expression ? nullptr : static_cast<TQBTable*>(FWorkArea->FindBox(parts.Qualifier));
    TQBListItem* row = box ? box->FindItem(parts.Field) : nullptr;
    // An aggregate does not tick the row, as the column itself is not selected.
    if (row && check && aggregate.isEmpty())
        box->SetCheckedQuiet(row, true);
    TQBTableDef* table = parts.Expression ? Holder(FParser.get(), true) : FindTableDef(parts.Qualifier);
    if (!table)
        return;
    // An alias names the field to change. Without one an expression gets a new field, while a
    // column reuses its existing one. A new field is also made when the search finds nothing.
    TQBFieldDef* field = !alias.isEmpty() ? table->Fields->FindByAlias(alias)
                         : parts.Expression ? nullptr
                                            : table->Fields->FindByName(parts.Field);
    if (!field)
        field = table->Fields->Add();
    const QString text = parts.Expression ? source : parts.Field;
    // A reused field may have been a function, a CASE or a sub-query before.
    field->Arguments->Clear();
    field->IsCase = false;
    field->IsSubQuery = false;
    // SUM over o.price becomes a function field SUM with the column argument price; for COUNT over
    // * the argument is plain, not an expression.
    if (!aggregate.isEmpty()) {
        field->Text = aggregate;
        field->Kind = qikFunction;
        TQBFunctionDef* argument = field->Arguments->Add();
        argument->Text = text;
        argument->Kind = parts.Expression ? (text == QLatin1String("*") ? qikPlain : qikExpression) : qikColumn;
    } else {
        field->Text = text;
        field->Kind = parts.Expression ? qikExpression : qikColumn;
        if (row) {
            field->DataType = row->DataType;
            field->Value = row->Value;
        }
    }
    // An alias equal to the field's name counts as none. Then a column takes its own name as alias
    // and an expression a generated one beginning with FIELD_.
    field->Alias = alias.isEmpty() || alias == field->GetName() ? (parts.Expression ? QString() : text) : alias;
    if (field->Alias.isEmpty())
        field->Alias = FParser->Tables->MakeUniqueAlias(QStringLiteral("FIELD_"), true);
    // A grouped column is entered as quoted qualifier, dot and quoted column; DropSelectField
    // builds the same form to remove it.
    if (grouped && aggregate.isEmpty()) {
        const TQBSQLScanner* scanner = FParser->Scanner;
        const QString qualifier = table->Alias.isEmpty() ? table->Name : table->Alias;
        const QString entry = parts.Expression ? source
                                               : scanner->QuotedQualifiedName(qualifier) + u'.'
                                                     + scanner->QuotedQualifiedName(parts.Field);
        if (!FParser->GroupBy->contains(entry))
            FParser->GroupBy->append(entry);
    }
    MakeOutputNamesUnique();
    // The alias is read after MakeOutputNamesUnique, which may have changed it.
    grid->SetFocusedAlias(field->Alias);
}

void TCustomQueryBuilder::DropSelectField(TQBFieldDef* field, const QString& source, bool withSubquery)
{
    TQBFieldDefs* fields = static_cast<TQBFieldDefs*>(field->Collection());
    // GROUP BY entries are plain text, so those for this field are sought under several forms, the
    // quoted qualified name below included.
    for (const QString& name : {field->GetName(), field->Alias, source, field->ExpressionText()})
        if (!name.isEmpty())
            FParser->GroupBy->removeAll(name);
    if (TQBTableDef* table = field->Table())
        if (!field->GetName().isEmpty()) {
            const QString qualifier = table->Alias.isEmpty() ? table->Name : table->Alias;
            FParser->GroupBy->removeAll(FParser->Scanner->QuotedQualifiedName(qualifier) + u'.'
                                        + FParser->Scanner->QuotedQualifiedName(field->GetName()));
        }
    // Deleting the sub-query takes the columns that stand for it along.
    if (withSubquery && field->IsSubQuery && field->SubQuery && FSelectPanel->OnDeleteQuery)
        FSelectPanel->OnDeleteQuery(field->SubQuery);
    // Looked up after the sub-query is deleted, because that may already have taken this field
    // out; then the index is negative and nothing is left to delete.
    const int at = fields->IndexOf(field);
    if (at >= 0)
        fields->Delete(at);
}

void TCustomQueryBuilder::SelectFieldRemoved(const QString& source, const QString& alias, bool check)
{
    if (FBusy)
        return;
    const TSourceParts parts = SplitSource(FParser.get(), FWorkArea, source);
    auto* box = parts.Expression ? nullptr : static_cast<TQBTable*>(FWorkArea->FindBox(parts.Qualifier));
    if (TQBListItem* row = box && check ? box->FindItem(parts.Field) : nullptr)
        box->SetCheckedQuiet(row, false);
    NeedRefreshQueryFields = true;
    TQBTableDef* table = parts.Expression ? Holder(FParser.get(), false) : FindTableDef(parts.Qualifier);
    auto find = [&](TQBTableDef* t) {
        return !alias.isEmpty() ? t->Fields->FindByAlias(alias) : t->Fields->FindByName(parts.Field);
    };
    // A source containing SELECT in capitals is taken for a sub-query: its field stays when it is
    // found in the expected table, and the search below drops fields without deleting the
    // sub-query.
    const bool keepSubquery = source.contains(QLatin1String("SELECT"));
    if (TQBFieldDef* field = table ? find(table) : nullptr) {
        if (!keepSubquery)
            DropSelectField(field, source, true);
        return;
    }
    // Nothing was found in the expected table, so the tables are searched in turn, backwards, and
    // a match in each is dropped.
    for (int t = FParser->Tables->Count() - 1; t >= 0; --t)
        if (TQBFieldDef* field = find(FParser->Tables->Items(t)))
            DropSelectField(field, source, !keepSubquery);
}

void TCustomQueryBuilder::SelectFieldDeleted(const QString& source, const QString& alias, bool check)
{
    const TSourceParts parts = SplitSource(FParser.get(), FWorkArea, source);
    TQBTableDef* table = parts.Expression ? Holder(FParser.get(), false) : FindTableDef(parts.Qualifier);
    TQBFieldDef* field = nullptr;
    if (table) {
        field = alias.isEmpty() ? nullptr : table->Fields->FindByAlias(alias);
        if (!field && !parts.Expression)
            field = table->Fields->FindByAlias(parts.Field);
    }
    if (field) {
        DropSelectField(field, source, true);
    } else if (!alias.isEmpty()) {
        // Dropping a sub-query may remove tables, so the upper bound is tested again on each pass.
        for (int t = FParser->Tables->Count() - 1; t >= 0 && t < FParser->Tables->Count(); --t)
            if (TQBFieldDef* f = FParser->Tables->Items(t)->Fields->FindByAlias(alias))
                DropSelectField(f, source, true);
    }
    // Fetched afresh, as the drops above may have changed the tables. An empty blank table is
    // removed rather than left in the model.
    if (TQBTableDef* holder = Holder(FParser.get(), false); holder && holder->Fields->Count() == 0)
        FParser->Tables->Delete(holder->Index());
    auto* box = parts.Expression ? nullptr : static_cast<TQBTable*>(FWorkArea->FindBox(parts.Qualifier));
    if (TQBListItem* row = box && check ? box->FindItem(parts.Field) : nullptr)
        box->SetCheckedQuiet(row, false);
    NeedRefreshQueryFields = true;
}

void TCustomQueryBuilder::ParameterValue(TQBFloatBox* box, TQBListItem* row)
{
    if (OnEnterProcParameter)
        OnEnterProcParameter(this, box, row);
}

void TCustomQueryBuilder::SetOptions(TQBOptions value)
{
    if (value == FOptions)
        return;
    FOptions = value;
    FWorkArea->viewport()->update();
}

void TCustomQueryBuilder::SetPalette(TQBPalette* value)
{
    // The values are copied, because the panels hold a pointer to the builder's own palette and
    // that object must stay. SetStyle works the same way.
    if (value && value != FPalette) {
        FPalette->Assign(value);
        if (FPalette->OnChange)
            FPalette->OnChange(FPalette);
    }
}

void TCustomQueryBuilder::SetStyle(TQBStyle* value)
{
    if (value && value != FStyle) {
        FStyle->Assign(value);
        if (FStyle->OnChange)
            FStyle->OnChange(FStyle);
    }
}

QMenu* TCustomQueryBuilder::WorkAreaPopupMenu() const
{
    return FWorkArea->PopupMenu;
}

void TCustomQueryBuilder::SetWorkAreaPopupMenu(QMenu* menu)
{
    FWorkArea->PopupMenu = menu;
}

void TCustomQueryBuilder::SetTabsPopupMenu(QMenu* menu)
{
    FTabsMenu = menu;
}

void TCustomQueryBuilder::DragOver(QDropEvent* event, const QPoint& pos, bool& accept)
{
    // Without a handler the drag is refused.
    accept = false;
    const TDragPayload* payload = TDragRegistry::Find(event->mimeData());
    // The registered payload names the source when there is one. The event's own source is null
    // for a drag from another application.
    QObject* source = payload ? payload->Source.data() : event->source();
    if (OnDragOver)
        OnDragOver(this, source, pos, accept);
}

void TCustomQueryBuilder::DragDrop(QDropEvent* event, const QPoint& pos)
{
    // The source is found in the same way as in DragOver, so the host sees the same object in both
    // calls.
    const TDragPayload* payload = TDragRegistry::Find(event->mimeData());
    QObject* source = payload ? payload->Source.data() : event->source();
    if (OnDragDrop)
        OnDragDrop(this, source, pos);
}

} // namespace harlock
