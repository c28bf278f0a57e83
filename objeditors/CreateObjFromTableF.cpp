/*
 * Common ground of the dialogs that create database objects from a table's columns. PrepareToShow
 * reads the source columns into tick lists and then calls GenerateTexts; ColumnRows turns a list
 * back into plain records for the generators. On OK, done collects statements with
 * BuildStatements, has ApplyObjects run them through the compile executor and closes only when
 * that succeeded. FDatabase, FTableName and SourceObject are shared by nearly all of this, so they
 * have to be set before Execute. The rest are helpers for unique names, splitter heights kept as
 * ratios, parse errors and GRANT texts.
 */
#include "objeditors/CreateObjFromTableF.h"

#include "foundation/locale/LanguageSource.h"
#include "ibmodel/IBEntityController.h"
#include "foundation/util/StringHelpers.h"
#include "ibmodel/IBDomains.h"
#include "ibmodel/IBFieldData.h"
#include "ibmodel/IBFields.h"
#include "ibmodel/IBMeta.h"
#include "ibmodel/IBNames.h"
#include "ibmodel/IBPsqlBuilders.h"
#include "ibmodel/IBTables.h"
#include "ibmodel/IBViews.h"
#include "ibmodel/IBObjectCodes.h"
#include "metamodel/core/MetaGenerics.h"
#include "metamodel/core/RefreshableCollection.h"
#include "metamodel/servers/NodeKinds.h"
#include "metamodel/servers/ServerKind.h"
#include "objeditors/ObjectTemplatesF.h"
#include "servers/IFEditorHelpers.h"
#include "shell/BaseDBDependF.h"
#include "shell/GlobalDm.h"
#include "shell/ImagesDm.h"
#include "shell/dialogs/OkCancelFr.h"
#include "shell/dialogs/dnDialogs.h"
#include "sqleditor/EditFm.h"
#include "sqleditor/control/SQLUniMemo.h"
#include "sqlparse/script/IFCompileStatements.h"
#include "sqlparse/script/PrecompilerError.h"
#include "widgets/core/Actions.h"
#include "widgets/core/Controls.h"
#include "widgets/pages/PageControl.h"
#include "widgets/treelist/TreeList.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QRegularExpression>
#include <QSplitter>
#include <QVBoxLayout>

#include <cmath>

namespace harlock {

namespace {

// These indexes must follow the order of the CreateColumn calls in CreateColumnList, because cells
// are read and written by position.
constexpr int CheckColumn = 0;
constexpr int NameColumn = 1;
constexpr int TypeColumn = 2;
// The node role that marks a computed column.
constexpr int ComputedRole = Qt::UserRole + 1;

} // namespace

// Builds the button, the options page and the three selection actions. No column is read here,
// since the database and the table are set later.
TfmObjFromTable::TfmObjFromTable(QWidget* parent) : TfmDialogTree(parent)
{
    setObjectName(QStringLiteral("fmObjFromTable"));
    setSizeGripEnabled(true);
    resize(545, 375);

    buObjTemplates =
        Named("buObjTemplates",
              new QPushButton(Loc("sObjTemplatesButton", "Object Templates..."), paButtons));
    buObjTemplates->setAutoDefault(false);
    // Index 0 puts the button before the row's other items. With another kind of layout the button
    // stays a child of paButtons but is not placed in a row.
    if (auto* row = qobject_cast<QHBoxLayout*>(paButtons->layout()))
        row->insertWidget(0, buObjTemplates);
    connect(buObjTemplates, &QPushButton::clicked, this, &TfmObjFromTable::buObjTemplatesClick);

    tsOptions = AddPage(QStringLiteral("tsOptions"), Loc("sOptions", "Options"), 1001);
    auto* options = new QVBoxLayout(tsOptions);
    options->setContentsMargins(8, 8, 8, 0);
    paOptions = Named("paOptions", new QWidget(tsOptions));
    new QVBoxLayout(paOptions);
    paOptions->layout()->setContentsMargins(0, 0, 0, 0);
    options->addWidget(paOptions, 1);
    paGrants = Named("paGrants", new QWidget(tsOptions));
    paGrants->setFixedHeight(32);
    auto* grants = Unpadded(new QHBoxLayout(paGrants));
    chGrants = Named(
        "chGrants",
        new QCheckBox(Loc("sGrantExecuteFromTable",
                          "Grant EXECUTE on procedures according to the privileges on the table"),
                      paGrants));
    chGrants->setChecked(true);
    grants->addWidget(chGrants);
    options->addWidget(paGrants);

    // The three actions share one slot, aSelectAllExecute, and differ there only by their tag.
    auto action = [this](const QString& name, const char* id, const char* caption, int tag,
                         const QKeySequence& keys) {
        auto* a = new TAction(this, name);
        a->setText(Loc(id, caption));
        a->SetTag(tag);
        a->setShortcut(keys);
        // Limits the keys to the widgets that carry the action and to their children.
        // CreateColumnList adds the actions to each list, so Ctrl+A there ticks the columns.
        a->setShortcutContext(Qt::WidgetWithChildrenShortcut);
        connect(a, &QAction::triggered, this, [this, a] { aSelectAllExecute(a); });
        return a;
    };
    aSelectAll = action(QStringLiteral("aSelectAll"), "sSelectAll", "Select All", 1,
                        QKeySequence(Qt::CTRL | Qt::Key_A));
    aUnselectAll = action(QStringLiteral("aUnselectAll"), "sUnselectAll", "Unselect All", 2,
                          QKeySequence(Qt::CTRL | Qt::Key_U));
    aInvertSelection = action(QStringLiteral("aInvertSelection"), "sInvertSelection",
                              "Invert Selection", 3, QKeySequence(Qt::CTRL | Qt::Key_I));
    // Must come after the three actions are made, because CreatePopupMenu puts their pointers into
    // the menu.
    FPopup = CreatePopupMenu();
    pcPages->SetActivePage(tsOptions);
}

TfmObjFromTable::~TfmObjFromTable() = default;

// Null when no database is set or when the held object is not a TIFDatabase.
TIFDatabase* TfmObjFromTable::Database() const
{
    return qobject_cast<TIFDatabase*>(FDatabase.data());
}

void TfmObjFromTable::SetDatabase(TIFDatabase* database)
{
    if (FDatabase != database)
        FDatabase = database;
}

// Stores the name only; texts already generated keep the old name until GenerateTexts runs again.
void TfmObjFromTable::SetTableName(const QString& name)
{
    if (FTableName != name)
        FTableName = name;
}

// The lists are filled first so that GenerateTexts finds the columns, and FShown is already true
// when it is called.
void TfmObjFromTable::PrepareToShow()
{
    FillColumnLists();
    FShown = true;
    GenerateTexts();
}

bool TfmObjFromTable::Execute()
{
    PrepareToShow();
    return TfmDialogTree::Execute();
}

QMenu* TfmObjFromTable::CreatePopupMenu()
{
    auto* menu = Named("pmColumns", new QMenu(this));
    menu->addAction(aSelectAll);
    menu->addAction(aUnselectAll);
    menu->addAction(aInvertSelection);
    if (IServerKind* kind = GetServerKind())
        kind->ApplyControlStyle(menu, Database(), false);
    return menu;
}

void TfmObjFromTable::aSelectAllExecute(QObject* sender)
{
    auto* action = qobject_cast<TAction*>(sender);
    if (!action)
        return;
    // Tags 1 to 3 become the modes 0 to 2 of CheckColumns: "Unselect All" has tag 2 and so runs
    // mode 1. Other tags do nothing.
    if (action->Tag() >= 1 && action->Tag() <= 3)
        CheckColumns(action->Tag() - 1);
}

void TfmObjFromTable::buObjTemplatesClick()
{
    // The texts are generated again only when the template dialog reports true.
    if (ShowObjectTemplates())
        GenerateTexts();
}

// A TIFTable is asked first through its own GetFields; any other TMetaTable gives its Fields. Null
// when the source is neither, and FillColumnLists then adds nothing.
TMetaItemsCollection* TfmObjFromTable::GetSourceColumns() const
{
    if (auto* table = qobject_cast<TIFTable*>(SourceObject.data()))
        return table->GetFields();
    auto* table = qobject_cast<TMetaTable*>(SourceObject.data());
    return table ? table->Fields() : nullptr;
}

void TfmObjFromTable::FillColumnLists()
{
    TMetaItemsCollection* columns = GetSourceColumns();
    if (!columns)
        return;
    // Brings the collection up to date before it is counted and walked. Without a connection the
    // columns already held are listed as they are.
    if (auto* refreshable = qobject_cast<TRefreshableMetaCollection*>(columns);
        refreshable && Database() && Database()->GetConnected())
        RunModelWork(Database(), [refreshable] { refreshable->CheckRefresh(); }, {}, this);
    // Read after the refresh, which may change the number of columns. AddColumn gets the last
    // index, not the count: with five columns each call receives 4.
    const int count = columns->Count();
    for (int i = 0; i < count; ++i)
        AddColumn(columns->GetItem(i), count - 1);
}

QString TfmObjFromTable::GetColumnName(TMetaObject* column) const
{
    return column ? QString::fromUtf8(column->GetName()) : QString();
}

// A column based on a named user domain shows the domain with its type, for example "D_MONEY
// (NUMERIC(15,2))". Columns with an implicit or system domain show the field's own type text, and
// an object that is no TIFField gives an empty text.
QString TfmObjFromTable::GetColumnTypeText(TMetaObject* column) const
{
    auto* field = qobject_cast<TIFField*>(column);
    if (!field)
        return {};
    const QByteArray domain = field->Domain();
    if (!domain.isEmpty() && !field->HasImplicitDomain() && !IsSystemObjectName(domain)) {
        TIFDatabase* db = Database();
        auto* domains = db ? db->GetObjectCollection(ifobDomain) : nullptr;
        auto* found = domains ? qobject_cast<TIFDomain*>(domains->FindByName(domain, -1)) : nullptr;
        // A domain that is not in the collection, or a dialog without a database, still gives the
        // bare domain name.
        if (!found)
            return QString::fromUtf8(domain);
        // Both values go into one arg call, so a "%2" inside a domain name is not taken for a
        // place holder.
        return QStringLiteral("%1 (%2)").arg(QString::fromUtf8(domain),
                                             found->GetDataType()->GetTypeDefinition());
    }
    return field->GetTypeText();
}

// The caller's name is the prefix of the column names, which keeps several lists in one dialog
// apart. The name and type columns are read-only, which leaves the check box as the cell to edit.
TcxTreeList* TfmObjFromTable::CreateColumnList(QWidget* parent, const QString& name)
{
    auto* list = new TcxTreeList(parent, name);
    list->setRootIsDecorated(false);
    list->setAllColumnsShowFocus(true);
    list->setSortingEnabled(false);
    list->SetEditing(true);
    TcxTreeListColumn* checked = list->CreateColumn(QString(), name + QStringLiteral("Checked"));
    checked->Properties.Kind = ekCheckBox;
    checked->Properties.ImmediatePost = true;
    checked->SetWidth(24);
    TcxTreeListColumn* title = list->CreateColumn(Loc("sName", "Name"), name + QStringLiteral("Name"));
    title->Properties.ReadOnly = true;
    title->SetWidth(180);
    TcxTreeListColumn* type = list->CreateColumn(Loc("sType", "Type"), name + QStringLiteral("Type"));
    type->Properties.ReadOnly = true;
    list->header()->setStretchLastSection(true);
    if (TdmImages* images = dmImages()) {
        list->SetImages(images->ImageList);
        list->SetStateImages(images->ImageList);
    }
    // The hook lets FieldsEditing refuse a change of the check box before it happens.
    list->OnEditing = [this](TcxTreeList* tree, TcxTreeListNode*, TcxTreeListColumn* column, bool& allow) {
        FieldsEditing(tree, column, allow);
    };
    list->setContextMenuPolicy(Qt::CustomContextMenu);
    // The list is a scroll area, so the position arrives in viewport coordinates and has to be
    // mapped from the viewport, not from the list. All lists share the one FPopup.
    connect(list, &QWidget::customContextMenuRequested, this, [this, list](const QPoint& at) {
        if (FPopup)
            FPopup->popup(list->viewport()->mapToGlobal(at));
    });
    list->addActions({aSelectAll, aUnselectAll, aInvertSelection});
    return list;
}

void TfmObjFromTable::AddColumnNode(TcxTreeList* list, TMetaObject* column, bool ticked, int stateImage)
{
    if (!list || !column)
        return;
    TcxTreeListNode* node = list->Add();
    node->SetTexts(NameColumn, GetColumnName(column));
    node->SetTexts(TypeColumn, GetColumnTypeText(column));
    node->SetValues(CheckColumn, ticked);
    node->SetImageIndex(nkField);
    node->SetSelectedIndex(nkField);
    node->SetStateIndex(stateImage);
    // Kept as item data because no visible column shows it; ColumnRows reads it back. For an
    // object that is no TIFField nothing is stored, which reads as false.
    if (auto* field = qobject_cast<TIFField*>(column))
        node->setData(0, ComputedRole, field->IsComputed());
}

// Keeps the last tick from being removed by hand: the check box may change only while some row
// other than the focused one is ticked. If A alone is ticked and focused, the edit is refused;
// with the focus on B it is allowed, since A stays ticked. For the other columns allow is left as
// it came.
void TfmObjFromTable::FieldsEditing(TcxTreeList* list, TcxTreeListColumn* column, bool& allow) const
{
    if (!list || !column || column->ItemIndex() != CheckColumn)
        return;
    allow = false;
    TcxTreeListNode* focused = list->FocusedNode();
    for (int i = 0; i < list->Count(); ++i) {
        TcxTreeListNode* node = list->Items(i);
        if (node != focused && node->Values(CheckColumn).toBool()) {
            allow = true;
            return;
        }
    }
}

// A copy of the list's rows in display order, unticked ones included, so users of the result must
// look at Ticked. A null list gives no rows.
QList<TGenColumn> TfmObjFromTable::ColumnRows(TcxTreeList* list) const
{
    QList<TGenColumn> rows;
    for (int i = 0; list && i < list->Count(); ++i) {
        TcxTreeListNode* node = list->Items(i);
        TGenColumn row;
        row.Name = node->Texts(NameColumn);
        row.Quoted = QuotedName(row.Name);
        row.Type = node->Texts(TypeColumn);
        row.Ticked = node->Values(CheckColumn).toBool();
        row.Computed = node->data(0, ComputedRole).toBool();
        rows << row;
    }
    return rows;
}

// Mode 0 ticks every row, mode 1 leaves only the focused one, mode 2 inverts but ticks the focused
// one in any case. With A ticked, B and C not, and the focus on B, mode 1 leaves B, while mode 2
// gives B and C. So a focused row always ends up ticked.
void TfmObjFromTable::CheckListColumns(TcxTreeList* list, int mode)
{
    if (!list)
        return;
    TcxTreeListNode* focused = list->FocusedNode();
    list->BeginUpdate();
    for (int i = 0; i < list->Count(); ++i) {
        TcxTreeListNode* node = list->Items(i);
        const bool ticked = node->Values(CheckColumn).toBool();
        bool next = ticked;
        if (mode == 0)
            next = true;
        else if (mode == 1)
            next = node == focused;
        else if (mode == 2)
            next = node == focused ? true : !ticked;
        node->SetValues(CheckColumn, next);
    }
    list->EndUpdate();
}

QString TfmObjFromTable::QuotedName(const QString& name) const
{
    return Database() ? QuoteName(Database(), name) : name;
}

void TfmObjFromTable::CapitalizeInput(QLineEdit* edit)
{
    // textEdited is sent for the user's typing but not for setText, so the upper-casing below does
    // not call itself again.
    connect(edit, &QLineEdit::textEdited, this, [this, edit](const QString& text) {
        if (!Database() || !Database()->IsCapitalizingNames() || text == text.toUpper())
            return;
        // setText moves the cursor to the end, so its place is kept and put back; otherwise typing
        // in the middle of a name would jump.
        const int at = edit->cursorPosition();
        edit->setText(text.toUpper());
        edit->setCursorPosition(at);
    });
}

// The template is tried first and the fallback format is used when it yields nothing: "%s_NEW" for
// table Orders gives Orders_NEW.
QString TfmObjFromTable::MakeObjectName(const QString& nameTemplate, const QString& fallbackFormat) const
{
    QString name = ReplaceOwnerName(nameTemplate, FTableName);
    if (name.isEmpty())
        name = QString(fallbackFormat).replace(QStringLiteral("%s"), FTableName);
    // Upper-casing comes before the uniqueness check, so the name that is checked is the name that
    // will be used.
    if (Database() && Database()->IsCapitalizingNames())
        name = name.toUpper();
    TMetaNamedItemCollection* collection = GetObjectCollection();
    if (!collection)
        return name;
    return UniqueName({collection}, name);
}

QString TfmObjFromTable::UniqueName(const QList<TMetaNamedItemCollection*>& collections, const QString& name) const
{
    QString unique = name;
    // With a connection the search runs as model work; nothing is written to the database here, so
    // the name is not reserved.
    if (Database() && Database()->GetConnected()) {
        RunModelWork(Database(), [&] { unique = MakeNameUniqueInCollections(collections, name); }, {}, nullptr);
        return unique;
    }
    // Offline: the names the collections hold.
    auto taken = [&](const QString& candidate) {
        for (TMetaNamedItemCollection* collection : collections)
            if (collection && collection->FindByName(candidate.toUtf8(), -1))
                return true;
        return false;
    };
    // The number is added to the original name, not to the last candidate: if ITEM and ITEM1 are
    // taken, the result is ITEM2, not ITEM12.
    for (int number = 1; taken(unique); ++number)
        unique = name + QString::number(number);
    return unique;
}

// ---- Splitters: the edit frame is the splitter's second widget.

int TfmObjFromTable::GetEditorHeight(QSplitter* splitter)
{
    const QList<int> sizes = splitter ? splitter->sizes() : QList<int>();
    return sizes.size() >= 2 ? sizes.at(1) : 0;
}

void TfmObjFromTable::SetEditorHeight(QSplitter* splitter, int height)
{
    if (!splitter || splitter->count() < 2)
        return;
    // The handle takes part of the height and cannot be shared out. The lower bound of 0 also
    // keeps the clamp range valid, as std::clamp needs its low end not above its high end. A
    // height of 400 with a handle of 4 leaves 396, so a wish for 500 becomes 396.
    const int total = std::max(0, splitter->height() - splitter->handleWidth());
    height = std::clamp(height, 0, total);
    splitter->setSizes({total - height, height});
}

// The ratio is taken of the full height, handle included, and SetSplitterRatio multiplies by the
// same height, so both must change together. An editor of 100 in a splitter of 400 gives 0.25.
double TfmObjFromTable::GetSplitterRatio(QSplitter* splitter)
{
    if (!splitter || splitter->height() <= 0)
        return 0;
    return double(GetEditorHeight(splitter)) / double(splitter->height());
}

void TfmObjFromTable::SetSplitterRatio(QSplitter* splitter, double ratio)
{
    if (splitter && ratio > 0 && ratio < 1)
        SetEditorHeight(splitter, int(std::lround(splitter->height() * ratio)));
}

std::optional<int> TfmObjFromTable::RatioHeight(const QVariant& stored, int parentHeight)
{
    bool ok = false;
    const double ratio = stored.toString().trimmed().toDouble(&ok);
    // Written as a negated range test so that NaN, which fails every comparison, is refused as
    // well. Empty or unreadable text already fails the conversion.
    if (!ok || !(ratio > 0 && ratio < 1))
        return std::nullopt;
    return int(std::lround(parentHeight * ratio));
}

void TfmObjFromTable::SaveSplitterRatio(QSplitter* splitter, const QString& key)
{
    if (!splitter || !FormStorage())
        return;
    // A failure to store the ratio is dropped, since a lost splitter position should not stop the
    // user's work.
    try {
        SetStoredValue(key, QString::number(GetSplitterRatio(splitter)));
    } catch (const std::exception&) {
    }
}

void TfmObjFromTable::RestoreSplitterRatio(QSplitter* splitter, const QString& key)
{
    if (!splitter)
        return;
    // The stored ratio is applied to the present height, so the splitter needs its real size by
    // now. Missing or out-of-range values leave the layout as it is.
    if (const std::optional<int> height = RatioHeight(StoredValue(key), splitter->height()))
        SetEditorHeight(splitter, *height);
}

// ---- OK

void TfmObjFromTable::done(int result)
{
    // Cancelling skips building and applying, and AfterApply is not called either.
    if (result != QDialog::Accepted) {
        TfmDialogTree::done(result);
        return;
    }
    // Stays false when there is no database, when ApplyObjects refuses, or when an exception ends
    // the block, and the dialog then remains open with the user's input. A lost connection or a
    // rolled back transaction shows no message here.
    bool canClose = false;
    try {
        TIFCompileSequence sequence(nullptr);
        if (Database()) {
            BuildStatements(sequence);
            canClose = ApplyObjects(sequence);
            if (canClose)
                RefreshExplorerFolder(GetObjectGroup());
        }
    } catch (const EPrecompilerError& error) {
        // Parse errors get their own handler because they carry a line and a column that can be
        // shown in the editor.
        ShowBuildError(error);
    } catch (const EConnectionLost&) {
    } catch (const ETransactionRollback&) {
    } catch (const std::exception& error) {
        ErrorMessage(QString::fromUtf8(error.what()));
    }
    // Runs after success and failure alike, and before the dialog closes.
    AfterApply();
    if (canClose)
        TfmDialogTree::done(result);
}

// True only when the executor reports success. An empty sequence or an executor that is not
// installed counts as failure, which keeps the dialog open.
bool TfmObjFromTable::ApplyObjects(TIFCompileSequence& sequence)
{
    if (sequence.Count() == 0 || !CompileExecutorHook() ||
        !CompileExecutorHook()(nullptr, &sequence, Database(), SuccessCompileSetting(), 0, 0, true))
        return false;
    TIFDatabase* db = Database();
    auto* objects = qobject_cast<TRefreshableMetaCollection*>(GetObjectCollection());
    // The check box is read before the model work starts, so the lambda works on a copied value
    // and touches no widget.
    const bool grants = chGrants->isChecked();
    // The statements have changed the server, so the model is brought up to date: the grants only
    // when privileges were asked for, then the names of the created kind of object.
    RunModelWork(db, [db, objects, grants] {
        if (grants)
            if (TRefreshableMetaCollection* all = db->GetObjectCollection(ifobGrant))
                all->Refresh();
        if (objects)
            objects->RefreshNames();
    }, {}, this);
    return true;
}

// Parses a view's source text and reports through its reference parameters. select and comment are
// optional and are written only after a successful parse; without columns the fields go into a
// local collection that is discarded.
bool CheckViewText(TIFDatabase* database, const QString& text, QString& name, TPrecompilerError& error,
                   QWidget* waitOn, TIFFields* columns, QStringList* select, QString* comment)
{
    if (!database)
        return false;
    QStringList header, body;
    // body goes in as the whole text split into lines; after a successful parse its content is
    // what select receives.
    SetLinesText(body, text);
    bool hasStar = false;
    QString leading;
    TIFFields own(nullptr);
    QStringList dependencies;
    bool parsed = false;
    RunModelWork(database, [&] {
        parsed = UpdateViewFromSource(database, name, header, error, hasStar, body, leading,
                                      columns ? *columns : own, dependencies);
    }, {}, waitOn);
    if (parsed && select)
        *select = body;
    if (parsed && comment)
        *comment = leading;
    return parsed;
}

void TfmObjFromTable::ShowBuildError(const EPrecompilerError& error)
{
    // The page comes to the front before the message, so the user sees the part that failed and
    // the caret can be set in a visible editor.
    if (TTabSheet* page = GetActivePage())
        SelectPage(page);
    const QString title =
        LocalizeMessage(QStringLiteral("sScriptError"), QStringLiteral("Error occured in %s"))
            .replace(QStringLiteral("%s"), GetActivePartCaption());
    // The format's place holders in order: the text, the line, the column.
    QString details =
        LocalizeMessage(QStringLiteral("sErrorPos"), QStringLiteral("%s\r\n\r\nLine: %d\r\nCol: %d"));
    const QStringList values{error.GetErrorText(), QString::number(error.GetLine()),
                             QString::number(error.GetPosition())};
    qsizetype from = 0;
    for (const QString& value : values) {
        const qsizetype at = details.indexOf(QRegularExpression(QStringLiteral("%[sd]")), from);
        // A translated format with fewer place holders simply leaves out the remaining values.
        if (at < 0)
            break;
        details.replace(at, 2, value);
        from = at + value.size();
    }
    ErrorMessage(title, details);
    if (TEditFrame* frame = GetActiveEditFrame()) {
        frame->smmEdit()->ShowErrorLine(std::max(0, error.GetLine() - 1), std::max(0, error.GetPosition() - 1));
        frame->smmEdit()->setFocus();
    }
}

void TfmObjFromTable::RefreshExplorerFolder(int32_t group)
{
    if (IExplorerWindow* explorer = GetExplorerWindow())
        explorer->RefreshObjects(group, Database(), false, false, true, true);
}

// ---- Grants

void TfmObjFromTable::GranteesOf(
    const QString& object, int privilegeKind,
    const std::function<void(const QString&, int, const TIBPrivilegeRecord&)>& each) const
{
    TIFDatabase* db = Database();
    auto* grants = db ? qobject_cast<TIBGrants*>(db->GetObjectCollection(ifobGrant)) : nullptr;
    if (!grants)
        return;
    QList<QPair<QString, int>> grantees;
    // Only the reading happens inside the model work. The grantees are collected first, and the
    // callback is called for them afterwards, outside it.
    RunModelWork(db, [&] {
        grants->CheckRefreshLong();
        grants->GetObjectGrantees(object, privilegeKind, grantees);
    }, {}, nullptr);
    for (const auto& [name, kind] : grantees) {
        TIBGrant* grant = grants->FindGrant(name.toUtf8(), kind);
        // A grantee without a grant record has no privileges to pass on and is left out.
        if (!grant)
            continue;
        // SYSDBA holds everything already; names are stored upper-cased.
        if (kind == 1 && name.compare(QStringLiteral("SYSDBA"), Qt::CaseInsensitive) == 0)
            continue;
        each(name, kind, grant->GetObjectPrivileges(object, QString(), privilegeKind));
    }
}

// The grantee is quoted here, but object goes in unchanged, so the caller adds its quoting and any
// keyword before it. SELECT and UPDATE on T for BOB, of a kind outside 3 to 5, give "GRANT SELECT,
// UPDATE ON T TO BOB". The privilege list must not be empty, or the statement is not valid SQL.
QString TfmObjFromTable::GrantText(const QStringList& privileges, const QString& object,
                                   const QString& grantee, int granteeKind, bool withGrantOption) const
{
    QString to = QuotedName(grantee);
    // For these kinds the kind's word is needed before the name. It is added after quoting, so
    // that it stays outside the quotes.
    if (granteeKind >= 3 && granteeKind <= 5)
        to = GranteeKindToText(granteeKind) + QLatin1Char(' ') + to;
    return QStringLiteral("GRANT %1 ON %2 TO %3%4")
        .arg(privileges.join(QStringLiteral(", ")), object, to,
             withGrantOption ? QStringLiteral(" WITH GRANT OPTION") : QString());
}

} // namespace harlock
