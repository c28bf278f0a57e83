/*
 * Shows a database's to-do entries as rows of a tree list and edits them in a modal dialog. Row n
 * stands for entry n of the collection, so a command finds its entry by the row's index and has to
 * change both in step. Toolbar, menu and navigation bar share the same actions. Adding, editing,
 * deleting and moving an entry end with WriteList, which stores the collection under the
 * registration's registry key. A confirmed edit also saves the repository, and so does closing the
 * window.
 */
#include "shell/ToDoF.h"

#include "shell/CommonFunx.h"
#include "shell/GlobalDm.h"
#include "shell/dialogs/OkCancelFr.h"
#include "shell/dialogs/dnDialogs.h"

#include "foundation/locale/LanguageSource.h"
#include "foundation/storing/PropRoutines.h"
#include "foundation/util/ShortCuts.h"
#include "foundation/util/TolvCommonFunx.h"
#include "metamodel/core/MetaGenerics.h"
#include "metamodel/servers/ServerKind.h"
#include "platform/Registry.h"
#include "widgets/bars/BarManager.h"
#include "widgets/core/Actions.h"
#include "widgets/core/Controls.h"
#include "widgets/navbar/NavBar.h"
#include "widgets/treelist/TreeList.h"

#include <QBoxLayout>
#include <QComboBox>
#include <QFormLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QShortcut>
#include <QSpinBox>
#include <QVBoxLayout>

#include <memory>

namespace harlock {

std::function<int(TfmToDoItem* dialog)> ToDoItemRunner;

namespace {

// An empty result means there is no server kind; the dialog then neither loads nor saves recent
// categories.
QString CategoriesKey()
{
    IServerKind* kind = GetServerKind();
    return kind ? kind->GetMRUKey() + QStringLiteral("\\ToDoCategories") : QString();
}

// Gives null for a null database as well as for one that is not a TManagerDatabase, since
// qobject_cast accepts null. AddItem, FillList and MoveItem rely on this instead of testing the
// database first.
TToDoItems* ToDoItemsOf(TMetaDatabase* database)
{
    auto* managed = qobject_cast<TManagerDatabase*>(database);
    return managed ? managed->GetToDoItems() : nullptr;
}

} // namespace

// The path follows the database's current index: index 3 gives "\Databases\Item3" below the
// repository key. It is empty without a database or a server kind, which WriteList takes as having
// nowhere to write.
QString DatabaseRegistrationKey(TMetaDatabase* database)
{
    IServerKind* kind = GetServerKind();
    if (!database || !kind)
        return {};
    return kind->GetRepositoryKey() + QStringLiteral("\\Databases\\Item") + QString::number(database->Index());
}

// ---- One entry ----

TfmToDoItem::TfmToDoItem(QWidget* parent) : TfmDialog(parent)
{
    setObjectName(QStringLiteral("fmToDoItem"));
    setSizeGripEnabled(true);
    setMinimumSize(300, 200);
    resize(420, 320);
    auto* outer = new QVBoxLayout(this);
    auto* form = new QFormLayout;
    cbCategory = Named("cbCategory", new QComboBox(this));
    cbCategory->setEditable(true);
    // Enter in an editable box would otherwise add the typed text to the list at once, even if the
    // dialog is cancelled later; done() adds an accepted category itself.
    cbCategory->setInsertPolicy(QComboBox::NoInsert);
    edPriority = Named("edPriority", new QSpinBox(this));
    // This range also keeps the cast to short in StoreTo free of loss.
    edPriority->setRange(0, 15);
    edUserName = Named("edUserName", new QLineEdit(this));
    form->addRow(QStringLiteral("Cate&gory"), cbCategory);
    form->addRow(QStringLiteral("&Priority"), edPriority);
    form->addRow(QStringLiteral("&User name"), edUserName);
    outer->addLayout(form);
    frmText = Named("frmText", new QPlainTextEdit(this));
    outer->addWidget(frmText, 1);
    auto* bottom = new QHBoxLayout;
    bottom->addStretch();
    frmOkCancel = CreateForm<TOkCancelFrame>(this);
    frmOkCancel->buHelp->hide();
    bottom->addWidget(frmOkCancel);
    outer->addLayout(bottom);
    // The text box has no label whose "&" could give it a key, so a shortcut sets the focus.
    auto* toText = new QShortcut(QKeySequence(QStringLiteral("Alt+T")), this);
    connect(toText, &QShortcut::activated, frmText, [this] { frmText->setFocus(); });
    cbCategory->installEventFilter(this);
    QStringList recent;
    if (const QString key = CategoriesKey(); !key.isEmpty())
        LoadHistoryFromRegistry(recent, key);
    // Filling an empty box selects its first entry; LoadFrom later replaces that text with the
    // entry's own category.
    cbCategory->addItems(recent);
}

bool TfmToDoItem::eventFilter(QObject* watched, QEvent* event)
{
    // A confirmed close from the category box takes the typed category first.
    if (watched == cbCategory && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            frmOkCancel->buOK->setFocus();
            frmOkCancel->buOK->click();
            // The key ends here. Passed on, it could reach the dialog's default button and press
            // it a second time.
            return true;
        }
    }
    return TfmDialog::eventFilter(watched, event);
}

// The login is only a suggestion for a new entry without a user name. An existing entry with an
// empty name stays empty, so editing it does not assign it to anybody.
void TfmToDoItem::LoadFrom(const TToDoItem* item, bool isNew, const QString& login)
{
    setWindowTitle(isNew ? Loc("sNewToDoCaption", "New To-Do Item") : Loc("sEditToDoCaption", "Edit To-Do Item"));
    cbCategory->setCurrentText(item->Category);
    // The spin box clamps to its range: a stored priority of 20 shows as 15 and is stored as 15
    // when the dialog is confirmed.
    edPriority->setValue(item->Priority);
    edUserName->setText(item->UserName.isEmpty() ? (isNew ? login : QString()) : item->UserName);
    frmText->setPlainText(item->Action);
}

// Called only after the dialog was accepted, so a cancelled edit leaves the entry as it was.
void TfmToDoItem::StoreTo(TToDoItem* item) const
{
    item->Priority = short(edPriority->value());
    item->UserName = edUserName->text();
    item->Category = cbCategory->currentText();
    item->Action = frmText->toPlainText();
}

// Accepting and rejecting both pass through here, so the history is written in either case, but
// only an accepted, non-empty category that is not yet listed joins it, at the front. With A and B
// listed, accepting C writes C, A, B; accepting B keeps the order A, B.
void TfmToDoItem::done(int result)
{
    // The recent categories are written as they are; the current text is not added here.
    if (const QString key = CategoriesKey(); !key.isEmpty()) {
        QStringList recent;
        for (int i = 0; i < cbCategory->count(); ++i)
            recent << cbCategory->itemText(i);
        if (result == QDialog::Accepted && !cbCategory->currentText().isEmpty() &&
            !recent.contains(cbCategory->currentText()))
            recent.prepend(cbCategory->currentText());
        // A failed registry write costs only the history. The exception must not escape, or the
        // base done() below would be skipped and the dialog would stay open.
        try {
            SaveHistoryToRegistry(recent, QString(), key, QString(), MaxCategories);
        } catch (const std::exception&) {
        }
    }
    TfmDialog::done(result);
}

// The entry must already be in the collection, since it is addressed by index. A false result
// leaves it unchanged, so a caller that added it beforehand has to remove it again, as AddItem
// does.
bool EditToDoItem(TMetaDatabase* database, int index, bool isNew)
{
    TToDoItems* items = ToDoItemsOf(database);
    if (!items || index < 0 || index >= items->Count())
        return false;
    TToDoItem* item = items->GetItem(index);
    std::unique_ptr<TfmToDoItem> dialog(CreateForm<TfmToDoItem>(nullptr));
    dialog->LoadFrom(item, isNew, QString::fromUtf8(database->GetLogin()));
    const int result = ToDoItemRunner ? ToDoItemRunner(dialog.get()) : dialog->exec();
    if (result != QDialog::Accepted)
        return false;
    dialog->StoreTo(item);
    if (TdmGlobal* global = dmGlobal())
        global->SaveRepository();
    return true;
}

// ---- The list window ----

TfmToDo::TfmToDo(QWidget* parent) : TfmBaseDBDependTool(parent)
{
    setObjectName(QStringLiteral("fmToDo"));
    SetObjectName(Loc("sToDoCaption", "To-Do Items"));
    auto* layout = Unpadded(new QVBoxLayout(ClientPanel()));
    tlActions = new TcxTreeList(ClientPanel(), QStringLiteral("tlActions"));
    // ShowRow fills the columns by number, 0 to 3, in this order.
    for (const char* caption : {"Action", "Priority", "User", "Category"})
        tlActions->CreateColumn(QString::fromLatin1(caption));
    tlActions->SetShowHeader(true);
    tlActions->setRootIsDecorated(false);
    tlActions->header()->setStretchLastSection(true);
    tlActions->header()->setSectionResizeMode(0, QHeaderView::Stretch);
    // Rows must stay in collection order, because the commands use a row's index as the entry's
    // index. Sorting by a column would make them act on the wrong entry.
    tlActions->setSortingEnabled(false);
    tlActions->setEditTriggers(QAbstractItemView::NoEditTriggers);
    tlActions->setUniformRowHeights(true);
    layout->addWidget(tlActions);

    // One table row describes a command in all its places: the action, its toolbar button, its
    // menu entry and its navigation item. The order of the rows matters, because
    // ObjectActionsUpdate pairs the navigation items with the actions by position.
    struct TCommand {
        TAction** action;
        const char* name;
        const char* caption;
        const char* navCaption;
        int image;
        const char* key;
        void (TfmToDo::*run)();
    };
    const TCommand commands[] = {
        {&aAddItem, "aAddItem", "Add Item", "Add item", 5, "Ins", &TfmToDo::AddItem},
        {&aEditItem, "aEditItem", "Edit Item", "Edit item", 49, "Enter", &TfmToDo::EditItem},
        {&aDeleteItem, "aDeleteItem", "Delete Item", "Delete item", 27, "Del", &TfmToDo::DeleteItem},
        {&aDeleteAll, "aDeleteAll", "Delete All", "Delete all", 28, "Ctrl+Del", &TfmToDo::DeleteAll},
    };
    FBars = new TBarManager(this, QStringLiteral("bm"));
    TBar* bar = AddTopIconBar(FBars, QStringLiteral("ToDo"), QStringLiteral("To-Do"));
    auto* menu = Named("pmToDo", new QMenu(this));
    TBarItemLinks& links = bar->ItemLinks();
    links.BeginUpdate();
    TNavBarGroup* group = NavBar()->AddGroup(QStringLiteral("ngToDo"), QStringLiteral("To-Do"));
    for (const TCommand& c : commands) {
        TAction* action = ObjectActions()->Add(QString::fromLatin1(c.name), QString::fromLatin1(c.caption),
                                               TextToShortCut(QString::fromLatin1(c.key)), c.image);
        action->SetCategory(QStringLiteral("ToDo"));
        // Keys such as Ins, Enter and Del are common elsewhere, so they act only while the focus
        // is in a widget that holds the action or in one of its children.
        action->setShortcutContext(Qt::WidgetWithChildrenShortcut);
        // The handler runs long after the local table is gone, so it captures a copy of the method
        // pointer and not the table row.
        auto run = c.run;
        action->OnExecute = [this, run](TAction*) { (this->*run)(); };
        *c.action = action;
        // Adding 1 to the name skips its leading "a": "aAddItem" becomes "bbAddItem" here and
        // "nbiAddItem" for the navigation item.
        auto* button = FBars->AddItem<TBarButton>(QStringLiteral("bb") + QString::fromLatin1(c.name + 1));
        button->SetAction(action);
        links.Add(button);
        TNavBarItem* item = NavBar()->AddItem(QStringLiteral("nbi") + QString::fromLatin1(c.name + 1),
                                              QString::fromLatin1(c.navCaption));
        SetNavBarItemAction(item, action);
        group->AddLink(item);
        FNavItems.append(item);
        menu->addAction(action);
    }
    // The order of the entries is the user's: the focused one moves up or down.
    for (auto [slot, name, caption, key, delta] :
         {std::tuple{&aMoveUp, "aMoveUp", "Move Up", "Ctrl+Up", -1}, {&aMoveDown, "aMoveDown", "Move Down", "Ctrl+Down", 1}}) {
        TAction* action = ObjectActions()->Add(QString::fromLatin1(name), QString::fromLatin1(caption),
                                               TextToShortCut(QString::fromLatin1(key)));
        action->SetCategory(QStringLiteral("ToDo"));
        action->setShortcutContext(Qt::WidgetWithChildrenShortcut);
        // A plain copy, because a lambda cannot capture a structured binding before C++20. These
        // two actions get no navigation item, so FNavItems keeps the four of the table above.
        const int step = delta;
        action->OnExecute = [this, step](TAction*) { MoveItem(step); };
        *slot = action;
        auto* button = FBars->AddItem<TBarButton>(QStringLiteral("bb") + QString::fromLatin1(name + 1));
        button->SetAction(action);
        links.Add(button, step < 0);
        menu->addAction(action);
    }
    links.EndUpdate();
    tlActions->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(tlActions, &QWidget::customContextMenuRequested, this,
            [this, menu](const QPoint& at) { menu->popup(tlActions->viewport()->mapToGlobal(at)); });
    connect(tlActions, &QTreeWidget::itemDoubleClicked, this, [this] { EditItem(); });
    // Which commands are possible depends on the focused row, so each change of it works out the
    // enabled states again.
    connect(tlActions, &QTreeWidget::currentItemChanged, this, [this] { ObjectActionsUpdate(); });
}

// The alias goes into the translated pattern: with the alias Test the default text becomes "To-Do
// Items - [Test]".
void TfmToDo::UpdateCaption()
{
    TMetaDatabase* db = GetDatabase();
    setWindowTitle(db ? Loc("sToDoCaptionFmt", "To-Do Items - [%s]")
                            .replace(QStringLiteral("%s"), QString::fromUtf8(db->GetAlias()))
                      : Loc("sToDoCaption", "To-Do Items"));
    TfmBaseDBDependTool::UpdateCaption();
}

void TfmToDo::SetDatabase(TMetaDatabase* database)
{
    // Compared before the base class takes over the new database; afterwards both would be equal.
    // Setting the same database again keeps the rows and the focus.
    const bool changed = database != GetDatabase();
    TfmBaseDBDependTool::SetDatabase(database);
    if (changed) {
        FillList();
        UpdateCaption();
    }
}

void TfmToDo::ShowRow(TcxTreeListNode* node, const TToDoItem* item)
{
    QString action = item->Action;
    // The pair is replaced before the single characters, so that a Windows line break gives one
    // space and not two. Only the row's text is flattened; the entry keeps its line breaks.
    action.replace(QStringLiteral("\r\n"), QStringLiteral(" ")).replace(QLatin1Char('\n'), QLatin1Char(' '))
        .replace(QLatin1Char('\r'), QLatin1Char(' '));
    node->SetTexts(0, action);
    node->SetTexts(1, QString::number(item->Priority));
    node->SetTexts(2, item->UserName);
    node->SetTexts(3, item->Category);
}

// Rebuilds the rows in collection order, which sets up the match of row and entry indexes. Without
// a to-do list the window just stays empty.
void TfmToDo::FillList()
{
    tlActions->BeginUpdate();
    tlActions->Clear();
    if (TToDoItems* items = ToDoItemsOf(GetDatabase()))
        for (int i = 0; i < items->Count(); ++i)
            ShowRow(tlActions->Add(), items->GetItem(i));
    tlActions->EndUpdate();
    if (tlActions->Count() > 0)
        tlActions->SetFocusedNode(tlActions->Items(0));
    ObjectActionsUpdate();
}

void TfmToDo::ObjectActionsUpdate()
{
    TfmBaseDBDependTool::ObjectActionsUpdate();
    // The actions are null until the constructor makes them, so an earlier update stops here.
    if (!aAddItem)
        return;
    const bool focused = tlActions->FocusedNode() != nullptr;
    aAddItem->setEnabled(GetDatabase() != nullptr);
    aEditItem->setEnabled(focused);
    aDeleteItem->setEnabled(focused);
    aDeleteAll->setEnabled(tlActions->Count() > 0);
    // With three rows, row 0 can only move down (0 < 2) and row 2 only up; without a focused row,
    // -1 rules out moving up.
    const int row = focused ? tlActions->FocusedNode()->Index() : -1;
    aMoveUp->setEnabled(row > 0);
    aMoveDown->setEnabled(focused && row < tlActions->Count() - 1);
    // The same order as the command table in the constructor, since FNavItems[i] belongs to
    // actions[i]. A navigation item is hidden while its action is disabled.
    const TAction* actions[] = {aAddItem, aEditItem, aDeleteItem, aDeleteAll};
    for (int i = 0; i < FNavItems.size(); ++i)
        FNavItems[i]->SetVisible(actions[i]->isEnabled());
}

bool TfmToDo::Confirm(const QString& text)
{
    return OnConfirm ? OnConfirm(text) : ConfirmMessage(text);
}

void TfmToDo::AddItem()
{
    TMetaDatabase* db = GetDatabase();
    TToDoItems* items = ToDoItemsOf(db);
    if (!items)
        return;
    // The entry is added before the dialog opens, because EditToDoItem finds it by index. After a
    // cancel it is deleted again, and no row was made for it yet.
    TToDoItem* item = items->Add();
    const int index = item->Index();
    if (!EditToDoItem(db, index, true)) {
        delete item;
        return;
    }
    // The row goes to the end, which relies on Add placing the entry last in the collection.
    TcxTreeListNode* node = tlActions->Add();
    ShowRow(node, item);
    tlActions->ClearSelection();
    tlActions->SetFocusedNode(node);
    node->SetSelected(true);
    WriteList();
    ObjectActionsUpdate();
}

void TfmToDo::EditItem()
{
    TcxTreeListNode* node = tlActions->FocusedNode();
    TMetaDatabase* db = GetDatabase();
    if (!node || !db)
        return;
    const int index = node->Index();
    if (!EditToDoItem(db, index, false))
        return;
    // A true result of EditToDoItem proves that the list exists and the index is valid, so neither
    // is checked again.
    ShowRow(node, ToDoItemsOf(db)->GetItem(index));
    WriteList();
}

void TfmToDo::DeleteItem()
{
    TcxTreeListNode* node = tlActions->FocusedNode();
    TMetaDatabase* db = GetDatabase();
    // The question comes last in the condition, so nobody is asked when there is nothing to
    // delete.
    if (!node || !db || !Confirm(Loc("sAreYouSureDeleteItem", "Are you sure you want to delete this item?")))
        return;
    // Read before the node is deleted; it finds the entry and then the row to focus next.
    const int index = node->Index();
    delete ToDoItemsOf(db)->GetItem(index);
    delete node;
    if (tlActions->Count() > 0) {
        // The row that moved up into the gap gets the focus, or the new last row: deleting row 2
        // of three gives min(2, 1) = 1.
        TcxTreeListNode* next = tlActions->Items(std::min(index, tlActions->Count() - 1));
        tlActions->SetFocusedNode(next);
        next->SetSelected(true);
    }
    WriteList();
    ObjectActionsUpdate();
}

void TfmToDo::DeleteAll()
{
    TMetaDatabase* db = GetDatabase();
    if (!db || !Confirm(Loc("sAreYouSureDeleteAllItems", "Are you sure you want to delete all items?")))
        return;
    ToDoItemsOf(db)->Clear();
    tlActions->Clear();
    ObjectActionsUpdate();
}

// Moves the entry and its row by the same step. A target outside the list is refused here too,
// since the method is public and may be called without the actions' enabled states.
void TfmToDo::MoveItem(int delta)
{
    TcxTreeListNode* node = tlActions->FocusedNode();
    TToDoItems* items = ToDoItemsOf(GetDatabase());
    if (!node || !items)
        return;
    const int from = node->Index();
    const int to = from + delta;
    if (to < 0 || to >= items->Count())
        return;
    items->GetItem(from)->SetIndex(to);
    // Taking the row out does not delete it, so the same node goes back in. With A, B, C, moving A
    // down leaves B, C and inserting at 1 gives B, A, C.
    tlActions->takeTopLevelItem(from);
    tlActions->insertTopLevelItem(to, node);
    tlActions->ClearSelection();
    // Taking the row out moved the focus to another row, so it is given back; repeated moves then
    // act on the same entry.
    tlActions->SetFocusedNode(node);
    node->SetSelected(true);
    WriteList();
    ObjectActionsUpdate();
}

bool TfmToDo::WriteList()
{
    TMetaDatabase* db = GetDatabase();
    const QString key = DatabaseRegistrationKey(db);
    if (key.isEmpty())
        return false;
    TRegistry reg;
    if (!reg.OpenKey(key, false))
        return false;
    // After the registrations were reordered the index may name another database.
    if (QString::fromUtf8(reg.ReadString(QStringLiteral("Alias"))) != QString::fromUtf8(db->GetAlias()))
        return false;
    // The old entries go first. Otherwise a list that shrank from five to four would leave the
    // fifth behind in the registry.
    reg.DeleteKey(QStringLiteral("ToDoItems"));
    // Closed before saving, because SaveCollectionToRegistry gets the full path and does not use
    // this key.
    reg.CloseKey();
    SaveCollectionToRegistry(ToDoItemsOf(db), HKEY_CURRENT_USER, key + QStringLiteral("\\ToDoItems"));
    return true;
}

// Deleting and moving entries do not save the repository themselves; it is saved here at the
// latest.
void TfmToDo::FormClose()
{
    TfmBaseDBDependTool::FormClose();
    if (TdmGlobal* global = dmGlobal())
        global->SaveRepository();
}

void InstallToDoWindow()
{
    // The creator ignores its argument and makes the form without a parent.
    RegisterFormCreator(DatabaseWindowCreatorName(TfmToDo::DatabaseWindowNumber),
                        [](QObject*) -> QObject* { return CreateForm<TfmToDo>(); });
}

void RemoveToDoWindow() { UnregisterFormCreator(DatabaseWindowCreatorName(TfmToDo::DatabaseWindowNumber)); }

} // namespace harlock
