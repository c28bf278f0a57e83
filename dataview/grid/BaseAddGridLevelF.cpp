/*
 * Runs a wizard that adds a detail level to a grid, from a table or from a query, and returns the
 * choices as a TAddLevelResult. ExecuteAddGridLevel creates the dialog, calls Setup, shows it and
 * reads GetResult after acceptance. Each step forward goes through aNextExecute to PageChanging,
 * which checks the page being left and fills the one being entered, so later pages depend on that
 * order. The column links exist only as "master = detail" lines in tlLinks; the SQL builders, the
 * parameter check and the result split them again with SplitLink.
 */
#include "dataview/grid/BaseAddGridLevelF.h"
#include "metamodel/core/MetaDatabases.h"
#include "metamodel/servers/CreatorNames.h"
#include "metamodel/servers/ServerKind.h"

#include "shell/CommonFunx.h"
#include "shell/TolvBaseF.h"
#include "shell/wizards/dnWInfoPanel.h"
#include "shell/dialogs/dnDialogs.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QStackedWidget>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <memory>

namespace harlock {

namespace {

// Characters up to code 32, such as space, tab and line breaks, count as blank. Thus " \n" has no
// text and ";" has; an empty string has none.
bool HasText(const QString& text)
{
    for (QChar c : text)
        if (c.unicode() >= 33)
            return true;
    return false;
}

QString StripControls(const QString& text)
{
    // Trims characters below code 33 from both ends and leaves those inside. For a space, a tab,
    // "A B" and a CR LF pair, b stops at 2 and e at 5, so mid(2, 3) gives "A B". For blank text b
    // reaches e and the result is empty.
    int b = 0, e = int(text.size());
    while (b < e && text[b].unicode() < 33)
        ++b;
    while (e > b && text[e - 1].unicode() < 33)
        --e;
    return text.mid(b, e - b);
}

// Data kept in column 0 of each row of tlLevels: the level object, and whether that level is
// anything other than a table view.
constexpr int kLevelRole = Qt::UserRole;
constexpr int kCardRole = Qt::UserRole + 1;

} // namespace

TfmBaseAddGridLevel::TfmBaseAddGridLevel(QWidget* parent) : TfmWizard(parent)
{
    setWindowTitle(tr("Create Grid Level Wizard"));
    wipWizard->SetCaption(tr("Create Grid Level Wizard"));
    laWelcome->setText(tr(
        "Welcome to Create Grid Level Wizard!\r\nThis wizard allows you to add a new detail level "
        "to a grid in order to get master-detail representation of your data."));
    laWill->setText(tr(
        "This wizard will guide you through the process of choosing destination (master) level to "
        "which a new level will be added, specifying source of the new level data and binding the "
        "created level to the existing ones."));
    auto* begin = static_cast<QVBoxLayout*>(tsBegin->layout());
    begin->addWidget(
        new QLabel(tr("Select master level to which a new level will be added"), tsBegin));
    peMasterLevel = new QLineEdit(tsBegin);
    peMasterLevel->setReadOnly(true);
    begin->addWidget(peMasterLevel);
    tlLevels = new QTreeWidget(tsBegin);
    tlLevels->setObjectName(QStringLiteral("tlLevels"));
    tlLevels->setHeaderHidden(true);
    begin->addWidget(tlLevels);
    auto* source = new QGroupBox(tr(" Source of new level data "), tsBegin);
    auto* sourceLayout = new QHBoxLayout(source);
    rbSourceTable = new QRadioButton(tr("Table"), source);
    rbSourceQuery = new QRadioButton(tr("Query"), source);
    sourceLayout->addWidget(rbSourceTable);
    sourceLayout->addWidget(rbSourceQuery);
    rbSourceTable->setChecked(true);
    begin->addWidget(source);
    begin->addStretch();
    // When the current row goes away the old caption stays in the edit, which is why UpdateButtons
    // tests the current item as well as the text.
    connect(tlLevels, &QTreeWidget::currentItemChanged, this, [this](QTreeWidgetItem* item) {
        if (item)
            peMasterLevel->setText(item->text(0));
        UpdateButtons();
    });

    tsTable = NewWizardPage("tsTable");
    AddWizardLabel(tsTable, tr("Select source table for the level."));
    AddWizardLabel(tsTable, tr("Table name"));
    cbDetailTable = new QComboBox(tsTable);
    cbDetailTable->setObjectName(QStringLiteral("cbDetailTable"));
    cbDetailTable->setMaxVisibleItems(16);
    tsTable->layout()->addWidget(cbDetailTable);
    chByForeignKeys = new QCheckBox(tr("Show tables related by foreign keys only"), tsTable);
    tsTable->layout()->addWidget(chByForeignKeys);
    static_cast<QVBoxLayout*>(tsTable->layout())->addStretch();
    // The chosen table's name is proposed as the level caption and replaces what stood there.
    // edLevelCapt is created further down, so nothing may change this combo's text before then.
    connect(cbDetailTable, &QComboBox::currentTextChanged, this, [this](const QString& text) {
        edLevelCapt->setText(text);
        UpdateButtons();
    });
    connect(chByForeignKeys, &QCheckBox::toggled, this, [this] { RefreshTableList(); });

    tsQuery = NewWizardPage("tsQuery");
    AddWizardLabel(
        tsQuery,
        tr("Input SQL query that will be a data source of new grid level. NOTE that the query "
           "should be "
           "ordered by columns that will be bound to columns of the master level plus any other "
           "columns."));
    frmEdit = new QPlainTextEdit(tsQuery);
    frmEdit->setObjectName(QStringLiteral("frmEdit"));
    tsQuery->layout()->addWidget(frmEdit);
    connect(frmEdit, &QPlainTextEdit::textChanged, this, [this] { UpdateButtons(); });
    buQueryBuilder = new QPushButton(tr("Query Builder..."), tsQuery);
    buQueryBuilder->setObjectName(QStringLiteral("buQueryBuilder"));
    if (auto* box = qobject_cast<QBoxLayout*>(tsQuery->layout()))
        box->addWidget(buQueryBuilder, 0, Qt::AlignLeft);
    else
        tsQuery->layout()->addWidget(buQueryBuilder);
    connect(buQueryBuilder, &QPushButton::clicked, this, [this] { buQueryBuilderClick(); });

    tsBindFields = NewWizardPage("tsBindFields");
    auto* lists = new QHBoxLayout;
    tlMasterFields = new QListWidget(tsBindFields);
    tlDetailFields = new QListWidget(tsBindFields);
    lists->addWidget(tlMasterFields);
    lists->addWidget(tlDetailFields);
    static_cast<QVBoxLayout*>(tsBindFields->layout())->addLayout(lists);
    auto* buttons = new QHBoxLayout;
    buAdd = new QPushButton(tr("Add"), tsBindFields);
    buRemove = new QPushButton(tr("Remove"), tsBindFields);
    buFromFK = new QPushButton(tr("From Foreign Key..."), tsBindFields);
    buFromFK->setToolTip(tr("Get Fields from Foreign Key"));
    pmForeignKeys = new QMenu(this);
    buFromFK->setMenu(pmForeignKeys);
    buttons->addStretch();
    buttons->addWidget(buAdd);
    buttons->addWidget(buRemove);
    buttons->addWidget(buFromFK);
    buttons->addStretch();
    static_cast<QVBoxLayout*>(tsBindFields->layout())->addLayout(buttons);
    tlLinks = new QListWidget(tsBindFields);
    tlLinks->setSelectionMode(QAbstractItemView::ExtendedSelection);
    tsBindFields->layout()->addWidget(tlLinks);
    connect(buAdd, &QPushButton::clicked, this, [this] {
        // A link needs a current row in both lists; with one missing, the click does nothing.
        if (tlMasterFields->currentItem() && tlDetailFields->currentItem())
            AddLink(tlMasterFields->currentItem()->text(), tlDetailFields->currentItem()->text());
    });
    connect(buRemove, &QPushButton::clicked, this, [this] {
        // Selected links are removed together; with no selection the current one goes. Deleting an
        // item also takes it out of the list, and the buttons are updated afterwards because Next
        // needs at least one link.
        QList<QListWidgetItem*> items = tlLinks->selectedItems();
        if (items.isEmpty() && tlLinks->currentItem())
            items << tlLinks->currentItem();
        qDeleteAll(items);
        UpdateButtons();
    });

    tsParQuery = NewWizardPage("tsParQuery");
    AddWizardLabel(tsParQuery,
             tr("At this step you need to transform your query to a parameterized form. It will be "
                "used when Grid "
                "Mode is 'Load Visible Rows'.\nNOTE that you need to add conditions to WHERE parts "
                "of the query "
                "that bind the query columns to the columns of the master level. The master column "
                "names should be "
                "written as query parameters (started with ':' symbol). \nPlease correct the WHERE "
                "part that is "
                "added to the end of the query.\nAlso you can edit or remove ORDER BY clause."));
    frmEdit2 = new QPlainTextEdit(tsParQuery);
    frmEdit2->setObjectName(QStringLiteral("frmEdit2"));
    tsParQuery->layout()->addWidget(frmEdit2);
    connect(frmEdit2, &QPlainTextEdit::textChanged, this, [this] { UpdateButtons(); });

    laReady->setText(tr("Click \"Run\" to create new grid level."));
    auto* finish = static_cast<QVBoxLayout*>(tsFinish->layout());
    finish->insertWidget(
        0, new QLabel(tr("You have completed the steps required to create a grid level. \nNow set "
                         "caption of the level that will be displayed at the top of the level data "
                         "if the corresponding option is on. Also select a type of the level: "
                         "table or card view."),
                      tsFinish));
    finish->addWidget(new QLabel(tr("Level caption"), tsFinish));
    edLevelCapt = new QLineEdit(tsFinish);
    finish->addWidget(edLevelCapt);
    auto* type = new QGroupBox(tr(" Level type "), tsFinish);
    auto* typeLayout = new QHBoxLayout(type);
    rbTableView = new QRadioButton(tr("Table view"), type);
    rbCardView = new QRadioButton(tr("Card view"), type);
    typeLayout->addWidget(rbTableView);
    typeLayout->addWidget(rbCardView);
    rbTableView->setChecked(true);
    finish->addWidget(type);
    finish->addStretch();

    SetPageComment(0, tr("Specify master level and the data source of new level"));
    InsertPage(tsTable, tr("Select table "));
    InsertPage(tsQuery, tr("Input query text"));
    InsertPage(tsBindFields, tr("Bind master and detail levels"));
    InsertPage(tsParQuery, tr("Make parameterized form of the query"));
    SetPageComment(PageCount() - 1, tr("Enter level caption and set its type"));
    // One help context per page, in page order: start, table, query, field binding, parameterized
    // query, finish. The loop is bound by the page count as well as by the array's six entries.
    const int contexts[] = {3960, 3970, 3970, 3980, 3970, 3990};
    for (int i = 0; i < PageCount() && i < 6; ++i)
        SetPageHelpContext(i, contexts[i]);
    HelpContext = 3950;
    // The two source buttons exclude each other, so this one toggles whichever is clicked and a
    // single connection is enough. The direct call below sets the starting state, because the
    // button was checked before the connection existed.
    connect(rbSourceTable, &QRadioButton::toggled, this, [this] { SourceChanged(); });
    SourceChanged();

    // Questions and errors go through these two functions, so a caller can replace the message
    // boxes after construction.
    OnConfirm = [](const QString& text) { return ConfirmMessage(text); };
    OnError = [](const QString& text) { ShowErrorText(text); };
}

void TfmBaseAddGridLevel::Setup(TManagerDatabase* database, TGridLevel* rootLevel,
                                TGridLevel* masterLevel, const TLevelInfoColl* levelInfos)
{
    FDatabase = database;
    FLevelInfos = levelInfos;
    tlLevels->clear();
    // The root level itself gets no row; its children become the top rows. A null root gives an
    // empty tree, and Next then stays disabled on the first page.
    if (rootLevel)
        for (int i = 0; i < rootLevel->Count(); ++i) {
            auto* node = new QTreeWidgetItem(tlLevels);
            FillLevelNode(node, rootLevel->Item(i), masterLevel);
            node->setExpanded(true);
        }
    tlLevels->expandAll();
    // A current row exists here if masterLevel was found in the tree. Otherwise the user has to
    // pick one before Next is enabled.
    if (tlLevels->currentItem())
        peMasterLevel->setText(tlLevels->currentItem()->text(0));
    UpdateButtons();
}

void TfmBaseAddGridLevel::FillLevelNode(QTreeWidgetItem* node, TGridLevel* level,
                                        TGridLevel* master)
{
    node->setText(0, level->Caption().isEmpty() ? tr("Unnamed") : level->Caption());
    // Stored as a plain QObject pointer and cast back in MasterLevel. The row does not own the
    // level, so the levels have to outlive the dialog.
    node->setData(0, kLevelRole, QVariant::fromValue<QObject*>(level));
    // A level without a view is flagged like a card view, so PageChanging refuses it as a master.
    node->setData(0, kCardRole, !level->View() || level->View()->Kind() != gvkTable);
    // Done after the text is set, because making the row current copies its caption to
    // peMasterLevel.
    if (level == master) {
        tlLevels->setCurrentItem(node);
        tlLevels->scrollToItem(node);
    }
    for (int i = 0; i < level->Count(); ++i)
        FillLevelNode(new QTreeWidgetItem(node), level->Item(i), master);
}

TGridLevel* TfmBaseAddGridLevel::MasterLevel() const
{
    QTreeWidgetItem* item = tlLevels->currentItem();
    return item ? qobject_cast<TGridLevel*>(item->data(0, kLevelRole).value<QObject*>()) : nullptr;
}

TDataSet* TfmBaseAddGridLevel::GetMasterDataSet() const
{
    TGridLevel* level = MasterLevel();
    // Null when no level is selected, the level has no view, or the view has no data set;
    // FillMasterFields then leaves its list empty.
    return level && level->View() ? level->View()->DataSet() : nullptr;
}

void TfmBaseAddGridLevel::SourceChanged()
{
    // Hides the pages the chosen source does not need. A table leads through start, table, binding
    // and finish; a query through start, query, binding, parameterized query and finish.
    const bool table = rbSourceTable->isChecked();
    SetTabVisible(pcWizard->indexOf(tsTable), table);
    SetTabVisible(pcWizard->indexOf(tsQuery), !table);
    SetTabVisible(pcWizard->indexOf(tsParQuery), !table);
}

void TfmBaseAddGridLevel::UpdateButtons()
{
    TfmWizard::UpdateButtons();
    // Guards calls that arrive before these widgets exist.
    if (!buNext || !tlLevels)
        return;
    QWidget* page = ActivePage();
    // Each page has its own condition for Next. They are evaluated again on edits and selection
    // changes, so a slot that changes one of these inputs has to end in this method.
    bool enabled = true;
    if (page == tsBegin)
        enabled = !peMasterLevel->text().isEmpty() && tlLevels->currentItem();
    else if (page == tsTable)
        enabled = !GetTableName().isEmpty();
    else if (page == tsQuery)
        enabled = HasText(frmEdit->toPlainText());
    else if (page == tsBindFields)
        enabled = tlLinks->count() > 0;
    else if (page == tsParQuery)
        enabled = HasText(frmEdit2->toPlainText());
    buNext->setEnabled(enabled);
    if (buQueryBuilder) {
        // The builder needs a database to work on and a registered creator for its form.
        buQueryBuilder->setEnabled(FDatabase && HasFormCreator(creators::kModalSQLBuilder));
    }
}

void TfmBaseAddGridLevel::buQueryBuilderClick()
{
    if (!FDatabase)
        return;
    // The request carries the text both ways: the current query goes in and the edited one comes
    // back. The editor is replaced only when the call succeeded and the user accepted, so a
    // cancelled builder leaves the query alone.
    TQueryRequest request;
    request.Database = FDatabase;
    request.SQL = frmEdit->toPlainText();
    if (CallCreator(creators::kModalSQLBuilder, request) && request.Accepted)
        frmEdit->setPlainText(request.SQL);
}

void TfmBaseAddGridLevel::aNextExecute()
{
    const int index = GetNextPageIndex();
    // There is no next page to go to, so neither the checks nor the page change take place.
    if (index < 0 || index >= PageCount())
        return;
    try {
        // Either a false result or an exception keeps the current page. Only the exception shows
        // its message here, because PageChanging has already talked to the user when it returns
        // false.
        if (!PageChanging(ActivePage(), Page(index)))
            return;
    } catch (const Exception& e) {
        OnError(e.Message());
        return;
    }
    SetActivePage(index);
}

bool TfmBaseAddGridLevel::PageChanging(QWidget* from, QWidget* to)
{
    if (from == tsBegin && tlLevels->currentItem() &&
        tlLevels->currentItem()->data(0, kCardRole).toBool()) {
        OnError(tr("A new level can't be added to a card view."));
        return false;
    }
    if (from == tsBegin && to == tsTable) {
        const TLevelInfo* master = FLevelInfos ? FindByLevel(*FLevelInfos, MasterLevel()) : nullptr;
        // The foreign key filter needs a master level whose table is recorded in the level infos
        // and exists in the database. Without infos, or for a level that has no table name, the
        // check box is disabled.
        const bool known = master && !master->TableName.isEmpty() && TableExists(master->TableName);
        chByForeignKeys->setEnabled(known);
        RefreshTableList();
        return true;
    }
    if (to == tsBindFields && (from == tsTable || from == tsQuery)) {
        if (from == tsTable) {
            FillDetailFieldsFromTable();
            buFromFK->setVisible(chByForeignKeys->isEnabled() && chByForeignKeys->isChecked());
            // isHidden is asked instead of isVisible because the binding page is not on screen
            // yet: isVisible would be false even for a button about to appear with the page.
            if (!buFromFK->isHidden())
                RebuildForeignKeyMenu();
        } else {
            tlDetailFields->clear();
            const QString sql = StripControls(frmEdit->toPlainText());
            if (!sql.isEmpty())
                FillDetailFieldsFromQuery(sql);
            // A plain search in the upper-cased text, not a parse. The two words are looked for
            // separately, so "order by" passes however many spaces or line breaks stand between
            // them.
            const QString upper = frmEdit->toPlainText().toUpper();
            if (!upper.contains(QLatin1String("ORDER")) || !upper.contains(QLatin1String("BY"))) {
                // Answering no stays on the query page. The detail list has been refilled by then,
                // but the links are still untouched.
                if (!OnConfirm(tr(
                        "The query doesn't contain ORDER BY clause. The query should be ordered by "
                        "columns that will be used to link the query with the master level data.\n"
                        "Continue?")))
                    return false;
            }
            buFromFK->setVisible(false);
        }
        // The links belong to the columns of the former source, so they are dropped whenever this
        // page is entered from the table or query page. Going back and forward again means binding
        // anew.
        tlLinks->clear();
        FillMasterFields();
        return true;
    }
    if (from == tsBindFields && to == tsParQuery) {
        // Built anew from the query and the current links at each entry, which replaces earlier
        // edits on this page.
        frmEdit2->setPlainText(ProposedParamQuery());
        QTextCursor cursor = frmEdit2->textCursor();
        // Positions are counted in the editor's own text, where a CR LF pair has become a single
        // line break; counting in the proposed string would put the cursor too far on.
        const QString text = frmEdit2->toPlainText();
        // Finds the length of the last line, the WHERE, to put the cursor at the end of the line
        // before it. For "ab\ncd" the size is 5 and the break is at 2, so lastLine is 2 and the
        // position is 5 - 2 - 1 = 2. Without a break the result would be -1 and max() makes it 0.
        const int lastLine = int(text.size()) - int(text.lastIndexOf(QLatin1Char('\n'))) - 1;
        cursor.setPosition(std::max(0, int(text.size()) - lastLine - 1));
        frmEdit2->setTextCursor(cursor);
        return true;
    }
    if (from == tsParQuery && to == tsFinish) {
        const QString sql = frmEdit2->toPlainText();
        // An exception thrown here is caught in aNextExecute, which shows its message and keeps
        // the page.
        CheckParamQuery(sql);
        for (int i = 0; i < tlLinks->count(); ++i) {
            QString master, detail;
            SplitLink(tlLinks->item(i)->text(), master, detail);
            if (master.isEmpty())
                continue;
            // Built the same way as in WhereList, so the proposed text contains each parameter
            // until the user edits it.
            const QString param = ParamText(GetParamPrefix() + master);
            const bool bare = !param.startsWith(QLatin1Char('"'));
            // Bare names are read upper-cased, so ":id" satisfies ID, while a quoted name has to
            // match in case. The first missing parameter asks once for all of them, and the answer
            // decides whether the page changes.
            if (!sql.contains(QLatin1Char(':') + param, bare ? Qt::CaseInsensitive : Qt::CaseSensitive)) {
                return OnConfirm(tr(
                    "The query doesn't contain all parameters that will be used to link the query "
                    "with the master level data.\nContinue?"));
            }
        }
    }
    return true;
}

void TfmBaseAddGridLevel::RefreshTableList()
{
    const QString current = GetTableName();
    // Signals are blocked during the refill, because clearing and filling would change the current
    // text and overwrite the level caption on the way.
    cbDetailTable->blockSignals(true);
    cbDetailTable->clear();
    if (FDatabase)
        FillTableList();
    cbDetailTable->model()->sort(0);
    // A combo box selects the first item added to an empty list by itself. Clearing that selection
    // keeps an arbitrary table from being taken as chosen.
    cbDetailTable->setCurrentIndex(-1);
    cbDetailTable->blockSignals(false);
    // The former table is selected again if the new list still holds it, now with signals on, so
    // the caption follows. If it is gone, no table is chosen and Next is disabled.
    if (cbDetailTable->findText(current) >= 0)
        SetTableName(current);
    UpdateButtons();
}

QString TfmBaseAddGridLevel::GetTableName() const
{
    return cbDetailTable->currentText();
}

void TfmBaseAddGridLevel::SetTableName(const QString& name)
{
    // An unknown name gives index -1, which clears the selection.
    cbDetailTable->setCurrentIndex(cbDetailTable->findText(name));
}

void TfmBaseAddGridLevel::FillDetailFieldsFromTable()
{
    tlDetailFields->clear();
    const QString table = GetTableName();
    if (table.isEmpty())
        return;
    tlDetailFields->addItems(GetTableColumns(table));
    // Preselecting a row here and in the master list lets Add work at once.
    if (tlDetailFields->count() > 0)
        tlDetailFields->setCurrentRow(0);
}

void TfmBaseAddGridLevel::FillMasterFields()
{
    tlMasterFields->clear();
    TDataSet* ds = GetMasterDataSet();
    // A closed data set is not opened here. The master list then stays empty, and Add has nothing
    // to link.
    if (!ds || !ds->Active())
        return;
    // Only visible fields are offered for binding.
    for (TField* f : ds->Fields())
        if (f->Visible())
            tlMasterFields->addItem(f->FieldName());
    if (tlMasterFields->count() > 0)
        tlMasterFields->setCurrentRow(0);
}

void TfmBaseAddGridLevel::RebuildForeignKeyMenu()
{
    pmForeignKeys->clear();
    const QString table = GetTableName();
    if (!table.isEmpty() && tlLevels->currentItem() && !tlLevels->currentItem()->text(0).isEmpty())
        AddForeignKeyItems(tlLevels->currentItem()->text(0), table);
    // With no foreign key found the menu would be empty, so its button is disabled.
    buFromFK->setEnabled(!pmForeignKeys->actions().isEmpty());
}

void TfmBaseAddGridLevel::AddForeignKeyItem(const QString& name)
{
    QAction* action = pmForeignKeys->addAction(name);
    // The name is captured by value, since the action fires long after this call returns. Clearing
    // the menu deletes its actions and their connections with them.
    connect(action, &QAction::triggered, this, [this, name] { ApplyForeignKey(name); });
}

void TfmBaseAddGridLevel::AddLink(const QString& master, const QString& detail)
{
    // The separator has to match the one SplitLink looks for. ID and MASTER_ID give "ID =
    // MASTER_ID"; adding the same pair again changes nothing.
    const QString text = master + QStringLiteral(" = ") + detail;
    if (tlLinks->findItems(text, Qt::MatchExactly).isEmpty())
        tlLinks->addItem(text);
    UpdateButtons();
}

void TfmBaseAddGridLevel::SplitLink(const QString& link, QString& master, QString& detail)
{
    // The first separator decides. In "ID = MASTER_ID" it is at 2, so the master is "ID" and the
    // detail starts at 2 + 3 = 5. Text without a separator leaves both parts empty, and callers
    // skip a link whose master is empty.
    const int at = link.indexOf(QLatin1String(" = "));
    if (at < 0) {
        master.clear();
        detail.clear();
        return;
    }
    master = link.left(at);
    detail = link.mid(at + 3);
}

QString TfmBaseAddGridLevel::ParamText(const QString& name)
{
    // A bare parameter name is read upper-cased: any other name is quoted, as the data
    // layer reads ":"...", and is matched to the master's field with its case.
    static const QRegularExpression bare(QStringLiteral("^[A-Z][A-Z0-9_$]*$"));
    // ORDER_ID passes as it is. "Id" and "ORDER ID" fail the pattern and are quoted, and a quote
    // inside the name is doubled: a"b becomes "a""b".
    if (bare.match(name).hasMatch())
        return name;
    QString quoted = name;
    quoted.replace(QLatin1Char('"'), QStringLiteral("\"\""));
    return QLatin1Char('"') + quoted + QLatin1Char('"');
}

QString TfmBaseAddGridLevel::QuoteObjectName(const QString& name) const
{
    return QuoteSQLName(name);
}

QString TfmBaseAddGridLevel::WhereList() const
{
    QStringList items;
    for (int i = 0; i < tlLinks->count(); ++i) {
        QString master, detail;
        SplitLink(tlLinks->item(i)->text(), master, detail);
        // The detail column stands on the left as a quoted object name, the master field on the
        // right as a parameter. Apart from the prefix and the column quoting, the links "ID =
        // MASTER_ID" and "Code = CODE" give MASTER_ID = :ID AND CODE = :"Code".
        if (!master.isEmpty())
            items << QuoteObjectName(detail) + QStringLiteral(" = :") + ParamText(GetParamPrefix() + master);
    }
    return items.join(QStringLiteral(" AND "));
}

QString TfmBaseAddGridLevel::OrderByList() const
{
    // Detail columns in link order, the same order GetResult uses for DetailFields.
    QStringList items;
    for (int i = 0; i < tlLinks->count(); ++i) {
        QString master, detail;
        SplitLink(tlLinks->item(i)->text(), master, detail);
        if (!master.isEmpty())
            items << QuoteObjectName(detail);
    }
    return items.join(QStringLiteral(", "));
}

QString TfmBaseAddGridLevel::ProposedParamQuery() const
{
    // The user's query stays in front unchanged, followed by the instruction and the WHERE. The
    // conditions have to remain on the last line, as PageChanging places the cursor by it.
    return frmEdit->toPlainText() + QStringLiteral("\r\n/* ") +
           tr("Correct the WHERE clause below and move \r\n   it to appropriate places of \r\n   "
              "the query code") +
           QStringLiteral(" */\r\nWHERE ") + WhereList();
}

void TfmBaseAddGridLevel::BuildTableSql(const QString& tableName, QString& sql, QString& sqlPar)
{
    const QString table = QuoteObjectName(tableName);
    // The first statement reads the whole table sorted by the link columns, the second adds the
    // conditions on the master parameters. For ORDERS linked by "ID = MASTER_ID" the second
    // selects where MASTER_ID equals the ID parameter. At least one link is required, or WHERE and
    // ORDER BY would stand without operands; the binding page's Next condition sees to that.
    sql = QStringLiteral("SELECT * FROM ") + table + QStringLiteral(" ORDER BY ") + OrderByList();
    sqlPar = QStringLiteral("SELECT * FROM ") + table + QStringLiteral(" WHERE ") + WhereList() +
             QStringLiteral(" ORDER BY ") + OrderByList();
}

void TfmBaseAddGridLevel::GetResult(TAddLevelResult& result)
{
    result.ParentLevel = MasterLevel();
    result.Caption = StripControls(edLevelCapt->text());
    result.AsTable = !rbCardView->isChecked();
    QStringList masters, details;
    for (int i = 0; i < tlLinks->count(); ++i) {
        QString master, detail;
        SplitLink(tlLinks->item(i)->text(), master, detail);
        // Skipping a link drops both of its halves, so the two lists stay parallel: the first name
        // in MasterFields belongs to the first in DetailFields, and so on.
        if (master.isEmpty())
            continue;
        masters << master;
        details << detail;
    }
    result.MasterFields = masters.join(QLatin1Char(';'));
    result.DetailFields = details.join(QLatin1Char(';'));
    if (rbSourceQuery->isChecked()) {
        // A query source is returned with an empty table name, which also removes a name the
        // caller may have passed in.
        result.TableName.clear();
        result.Sql = frmEdit->toPlainText();
        result.SqlPar = frmEdit2->toPlainText();
    } else {
        result.TableName = GetTableName();
        BuildTableSql(result.TableName, result.Sql, result.SqlPar);
    }
}

void TfmBaseAddGridLevel::aReadyExecute()
{
    // Set before done() closes the dialog, so code that runs during the close already finds it
    // true.
    Finished = true;
    done(QDialog::Accepted);
}

bool ExecuteAddGridLevel(const std::function<TfmBaseAddGridLevel*()>& create,
                         TManagerDatabase* database, TGridLevel* rootLevel,
                         const TLevelInfoColl* levelInfos, TAddLevelResult& result)
{
    // The caller's function chooses the concrete wizard class, and the dialog is owned here. A
    // null result counts as a cancelled wizard.
    std::unique_ptr<TfmBaseAddGridLevel> dialog(create());
    if (!dialog)
        return false;
    // ParentLevel works both ways: on entry it names the level to preselect, and after acceptance
    // it holds the master the user chose. A cancelled dialog leaves the whole result as it was.
    dialog->Setup(database, rootLevel, result.ParentLevel, levelInfos);
    if (dialog->exec() != QDialog::Accepted)
        return false;
    dialog->GetResult(result);
    return true;
}

} // namespace harlock
