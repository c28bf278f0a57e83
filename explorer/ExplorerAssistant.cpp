/*
 * Decides what the pane below the explorer tree shows for the focused node, and fills it with a
 * two-column list or a plain-text memo. Show takes the node's payload, has ChooseAssistantMode
 * weigh node class, connection, error state and options, then pairs AssistantColumns with
 * ObjectDetailRows, two functions that must agree for the same kind and settings. Objects whose
 * details must be read first go through ReadThenShow, which marks the database busy and comes back
 * to Show when the answer arrives. The detail menu writes the choices into the options and
 * restarts the explorer's change timer. FReadPath links these paths: it stops a finished read from
 * starting the next one.
 */
#include "explorer/ExplorerAssistant.h"
#include "explorer/AssistantReader.h"
#include "explorer/DBExplorerF.h"
#include "explorer/ExplorerWork.h"

#include "foundation/locale/LanguageSource.h"
#include "ibmodel/IBConstraints.h"
#include "ibmodel/IBExternalItems.h"
#include "ibmodel/IBFields.h"
#include "ibmodel/IBHostMeta.h"
#include "ibmodel/IBIndices.h"
#include "ibmodel/IBMeta.h"
#include "ibmodel/IBProcedures.h"
#include "ibmodel/IBPsqlObjects.h"
#include "ibmodel/IBSmallObjects.h"
#include "ibmodel/IBTables.h"
#include "ibmodel/IBTriggers.h"
#include "ibmodel/IBViews.h"
#include "metamodel/servers/ModelUse.h"
#include "platform/Quit.h"
#include "servers/IFServer.h"
#include "shell/BaseChildF.h"
#include "settings/IBOptions.h"
#include "widgets/core/Controls.h"
#include "widgets/treelist/TreeList.h"

#include <QApplication>
#include <QCoreApplication>
#include <QActionGroup>
#include <QHash>
#include <QHeaderView>
#include <QMenu>
#include <QTextBrowser>
#include <QThread>
#include <QVBoxLayout>

namespace harlock {

namespace {

// The explorer options' detail choices.
using TD = TBaseDBExplorerOptions;
using TID = TIBDBExplorerOptions;

// A check's source without the comments in front of it.
QString WithoutLeadingComments(QString text)
{
    for (;;) {
        text = text.trimmed();
        if (text.startsWith(QLatin1String("/*"))) {
            const qsizetype end = text.indexOf(QLatin1String("*/"), 2);
            text = end < 0 ? QString() : text.mid(end + 2);
        } else if (text.startsWith(QLatin1String("--"))) {
            const qsizetype end = text.indexOf(QLatin1Char('\n'));
            text = end < 0 ? QString() : text.mid(end + 1);
        } else {
            return text;
        }
    }
}

// Only a server can hide an item: without one, or for an object that is no TMetaItem, the answer
// is visible.
bool ItemVisible(QObject* item)
{
    TBaseServer* server = GetBaseServer();
    auto* metaItem = qobject_cast<TMetaItem*>(item);
    return !server || !metaItem || server->IsItemVisible(metaItem);
}

// Calls add for the visible items in collection order. A null collection yields no calls and null
// entries are skipped, so the callbacks may use the item without a check.
template <class Collection, class Add> void EachItem(Collection* collection, Add add)
{
    for (int32_t i = 0; collection && i < collection->Count(); ++i)
        if (QObject* item = collection->GetItem(i); item && ItemVisible(item))
            add(item);
}

QString NameOf(QObject* item)
{
    auto* named = qobject_cast<TMetaNamedItem*>(item);
    return named ? QString::fromUtf8(named->GetName()) : QString();
}

void AddTriggers(QList<TAssistantRow>& rows, TMetaItemsCollection* triggers)
{
    EachItem(triggers, [&](QObject* item) {
        auto* context = qobject_cast<TIFContextMetaItem*>(item);
        // An item that is no TIFContextMetaItem has no inactive flag to ask for and is listed as
        // active.
        const bool inactive = context && context->GetInactive();
        rows.append({NameOf(item), inactive ? Loc("sInactive", "Inactive") : Loc("sActive", "Active"),
                     inactive ? 88 : 60, item});
    });
}

void AddFields(QList<TAssistantRow>& rows, TIFFields* fields)
{
    EachItem(fields, [&](QObject* item) {
        // The cast is unchecked: it relies on the collection holding nothing but TIFField items.
        auto* field = static_cast<TIFField*>(item);
        rows.append({NameOf(item), field->GetTypeText(), 4, item});
    });
}

} // namespace

TAssistantSettings TAssistantSettings::FromOptions()
{
    TAssistantSettings settings;
    TIBAppSettings* app = GetAppSettings();
    TIBDBExplorerOptions* options = app ? app->GetDBExplorerOptions() : nullptr;
    // Without application settings or explorer options the zero defaults of the struct stand, and
    // errors are not shown.
    if (!options)
        return settings;
    settings.Table = options->GetTableDetails();
    settings.View = options->GetViewDetails();
    settings.Procedure = options->GetProcedureDetails();
    settings.UDF = options->GetUDFDetails();
    settings.Exception = options->ExceptionDetails;
    settings.Generator = options->GeneratorDetails;
    settings.Obj = options->ObjDetails;
    settings.ShowErrors = options->ShowErrorsInAssistant;
    return settings;
}

// The comparison is exact, including upper and lower case, and the first match wins. A null host
// or user list gives nullptr, which UserInfoRows turns into no rows.
TIFUser* FindHostUser(TIFHost* host, const QString& name)
{
    TIFUsers* users = host ? host->Users() : nullptr;
    for (int32_t i = 0; users && i < users->Count(); ++i)
        if (auto* user = qobject_cast<TIFUser*>(users->GetItem(i));
            user && QString::fromUtf8(user->GetName()) == name)
            return user;
    return nullptr;
}

QList<TAssistantRow> UserInfoRows(TIFUser* user)
{
    if (!user)
        return {};
    return {{Loc("sFirstName", "First name"), user->GetFirstName(), nkUser, user},
            {Loc("sMiddleName", "Middle name"), QString::fromUtf8(user->GetMiddleName()), nkUser, user},
            {Loc("sLastName", "Last name"), user->GetLastName(), nkUser, user}};
}

// The order of the tests carries the rules: node class first, then the host's users, then the
// connection, and only then the choice per kind. Moving the connection test up would blank users
// and folders of unconnected databases.
TAssistantMode ChooseAssistantMode(int32_t kind, int32_t nodeClass, bool connected, bool erroneous,
                                   const TAssistantSettings& s)
{
    // Hosts, databases and folders list their children.
    if (nodeClass == ncNone || nodeClass == ncDatabase || nodeClass == ncFolder ||
        nodeClass == ncSchemaObject || nodeClass == ncDetail)
        return amList;
    if (nodeClass != ncObject && nodeClass != ncSubObject)
        return amClear;
    // A user belongs to its host, not to a database.
    if (nodeClass == ncObject && kind == nkUser)
        return amUserInfo;
    // From here on the details come from the database's model, so a node without a usable
    // connection shows an empty pane whatever the options say.
    if (!connected)
        return amClear;
    if (nodeClass == ncSubObject) {
        // A field shows its description even when the setting for other objects is DDL; the
        // remaining sub-objects follow that setting.
        if (kind == nkField || s.Obj == TD::odComment)
            return amDescription;
        return s.Obj == TD::odDDL ? amDDL : amClear;
    }
    // The description, the DDL, else the list: tables, UDFs, procedures and views.
    auto tableLike = [](int value) {
        // Only two values leave the list. The others, such as tdFields, tdIndices or tdTriggers,
        // all mean amList, and AssistantColumns and ObjectDetailRows tell them apart later.
        return value == TD::tdComment ? amDescription : value == TD::tdDDL ? amDDL : amList;
    };
    switch (kind) {
    case nkTable:
        return tableLike(s.Table);
    case nkUDF:
        return tableLike(s.UDF);
    case nkProcedure:
    case nkProcedureInactive:
        // An erroneous object shows its error ahead of the chosen detail, but only while the
        // option is on; otherwise the detail choice applies as for a table.
        return s.ShowErrors && erroneous ? amError : tableLike(s.Procedure);
    case nkView:
        return s.ShowErrors && erroneous ? amError : tableLike(s.View);
    case nkGenerator:
        return s.Generator == TID::gdDDL ? amDDL : amList;
    case nkException:
        return s.Exception == TID::edDescription ? amDescription : s.Exception == TID::edDDL ? amDDL : amList;
    case nkUser:
        return amUserInfo;
    default:
        break;
    }
    TBaseServer* server = GetBaseServer();
    // Kinds without a setting of their own share Obj. Anything but odComment means DDL here,
    // unlike sub-objects, where a value that is neither of the two clears the pane.
    if (server && server->IsObjectOrGroupKind(kind)) {
        if (s.ShowErrors && erroneous)
            return amError;
        return s.Obj == TD::odComment ? amDescription : amDDL;
    }
    if (!server || !server->IsUserKind(kind))
        return amClear;
    return amDescription;
}

// An empty result and one of two empty captions differ: ShowList hides the header for both, but
// shows one column for the first and two for the second.
QStringList AssistantColumns(int32_t kind, const TAssistantSettings& s)
{
    const QString field = Loc("sField", "Field"), type = Loc("sType", "Type"), fields = Loc("sFields", "Fields");
    const QString trigger = Loc("sTrigger", "Trigger"), activity = Loc("sActivity", "Activity");
    switch (kind) {
    case nkTable:
        switch (s.Table) {
        case TD::tdFields:
            return {field, type};
        case TD::tdIndices:
            return {Loc("sIndex", "Index"), fields};
        case TD::tdForeignKeys:
            return {Loc("sForeignKey", "Foreign Key"), Loc("sForeignTable", "Foreign Table")};
        case TD::tdChecks:
            return {Loc("sCheck", "Check"), Loc("sCondition", "Condition")};
        case TD::tdTriggers:
            return {trigger, activity};
        case TD::tdPrimaryKeys:
            return {Loc("sPrimaryKey", "Primary Key"), fields};
        case TD::tdUnique:
            return {Loc("sUnique", "Unique"), fields};
        default:
            return {QString(), QString()};
        }
    case nkUDF:
        // A single caption leaves the second column hidden, which fits the argument rows: they
        // carry all their text in the first column.
        return s.UDF == TD::tdFields ? QStringList{Loc("sArguments", "Arguments")} : QStringList{};
    case nkProcedure:
    case nkProcedureInactive:
        return s.Procedure == TD::tdFields ? QStringList{Loc("Params", "Parameters"), type} : QStringList{};
    case nkView:
        if (s.View == TD::tdFields)
            return {field, type};
        if (s.View == TD::tdTriggers)
            return {trigger, activity};
        return {QString(), QString()};
    case nkGenerator:
        return s.Generator == TID::gdValue ? QStringList{Loc("sValue", "Value")} : QStringList{};
    case nkException:
        return s.Exception == TID::edText ? QStringList{Loc("sText", "Text")} : QStringList{};
    default:
        return {};
    }
}

// Reads what the model holds and starts no database read itself; Show calls it with the model lock
// held. A null object, or a detail that has no list, gives no rows.
QList<TAssistantRow> ObjectDetailRows(TMetaObject* object, int32_t kind, const TAssistantSettings& s)
{
    QList<TAssistantRow> rows;
    if (!object)
        return rows;
    // Tables and views must match in both class and kind. Procedures, UDFs, generators and
    // exceptions are recognized by class alone, so active and inactive procedures share one
    // branch.
    if (auto* table = qobject_cast<TIFTable*>(object); table && kind == nkTable) {
        // Primary and unique keys differ only in the class test and the row kind. A key over ID
        // and LINE_NO gives its name and "ID, LINE_NO".
        auto keys = [&](auto isKind, int32_t rowKind) {
            EachItem(table->GetConstraints(), [&](QObject* item) {
                // The constraints collection mixes keys, foreign keys and checks, so each detail
                // picks its own by class and passes over the rest.
                if (auto* key = qobject_cast<TIFKey*>(item); key && isKind(item))
                    rows.append({NameOf(item), key->KeyFields().join(QStringLiteral(", ")), rowKind, item});
            });
        };
        switch (s.Table) {
        case TD::tdFields:
            AddFields(rows, table->GetFields());
            break;
        case TD::tdIndices:
            EachItem(table->GetIndices(), [&](QObject* item) {
                auto* index = static_cast<TIFIndex*>(item);
                // An index on an expression shows that expression in place of a field list. The
                // row kind also records whether the index is inactive.
                rows.append({NameOf(item),
                             index->IsExpressionIndex() ? index->ExpressionValue()
                                                        : index->FieldList().join(QStringLiteral(", ")),
                             index->Inactive() ? nkIndexInactive : nkIndex, item});
            });
            break;
        case TD::tdForeignKeys:
            EachItem(table->GetConstraints(), [&](QObject* item) {
                if (auto* foreign = qobject_cast<TIFForeign*>(item))
                    rows.append({NameOf(item), QString::fromUtf8(foreign->RefTableName()), nkForeignKey, item});
            });
            break;
        case TD::tdChecks:
            EachItem(table->GetConstraints(), [&](QObject* item) {
                if (auto* check = qobject_cast<TIFCheck*>(item))
                    rows.append({NameOf(item), WithoutLeadingComments(check->GetCheckSource()), nkCheck, item});
            });
            break;
        case TD::tdTriggers:
            AddTriggers(rows, table->GetTriggerCollection());
            break;
        case TD::tdPrimaryKeys:
            keys([](QObject* item) { return qobject_cast<TIFPrimary*>(item) != nullptr; }, nkPrimaryKey);
            break;
        case TD::tdUnique:
            keys([](QObject* item) { return qobject_cast<TIFUnique*>(item) != nullptr; }, nkUnique);
            break;
        default:
            break;
        }
    } else if (auto* view = qobject_cast<TIFView*>(object); view && kind == nkView) {
        if (s.View == TD::tdFields)
            AddFields(rows, view->GetFields());
        else if (s.View == TD::tdTriggers)
            AddTriggers(rows, view->GetTriggers());
    } else if (auto* procedure = qobject_cast<TIFProcedure*>(object); procedure && s.Procedure == TD::tdFields) {
        // A plain variable, not a structured binding: clang 14 (the fuzz build) cannot
        // capture one in a lambda.
        for (const auto& parameters : {std::pair{procedure->GetInputParameters(), int32_t(nkInputParameter)},
                                       std::pair{procedure->GetOutputParameters(), int32_t(nkOutputParameter)}})
            EachItem(parameters.first, [&](QObject* item) {
                // Input parameters come first, then output parameters; the row kind taken from the
                // pair is what distinguishes them in the list.
                rows.append({NameOf(item), static_cast<TIFParameter*>(item)->GetTypeText(0), parameters.second, item});
            });
    } else if (auto* udf = qobject_cast<TIFUDF*>(object); udf && s.UDF == TD::tdFields) {
        TIFArguments* arguments = udf->Arguments();
        // The return argument is also met in the loop below, where comparing pointers gives it the
        // function result kind instead of the argument kind.
        TIFArgument* result = arguments ? arguments->GetReturnArgument() : nullptr;
        EachItem(arguments, [&](QObject* item) {
            auto* argument = static_cast<TIFArgument*>(item);
            // The type definition is the better text for an argument; one without field data falls
            // back to its name.
            const QString text = argument->FieldData() ? argument->FieldData()->GetTypeDefinition() : NameOf(item);
            rows.append({text, QString(), argument == result ? nkFunctionResult : nkFunctionArgument, item});
        });
    } else if (auto* generator = qobject_cast<TIFGenerator*>(object); generator && s.Generator == TID::gdValue) {
        rows.append({QString::number(generator->GetGenValue()), QString(), nkGenerator, generator});
    } else if (auto* exception = qobject_cast<TIFException*>(object); exception && s.Exception == TID::edText) {
        rows.append({exception->GetExceptMessage(), QString(), nkException, exception});
    }
    return rows;
}

// ---------------------------------------------------------------------------------------
// The panel

TExplorerAssistant::TExplorerAssistant(TfmDBExplorer* explorer, QWidget* pane, QTextBrowser* memo)
    : QObject(explorer), FExplorer(explorer), FMemo(memo)
{
    FReader = new TAssistantReader(this);
    FList = new TcxTreeList(pane, QStringLiteral("tlAssistant"));
    FList->CreateColumn(QString(), QStringLiteral("clAssistant0"))->SetWidth(100);
    FList->CreateColumn(QString(), QStringLiteral("clAssistant1"))->SetWidth(100);
    FList->setRootIsDecorated(false);
    // Edit Objects and Drop Objects work on several entries.
    FList->SetMultiSelect(true);
    if (TcxTreeList* main = explorer->MainTree())
        FList->SetImages(main->Images());
    // The handler captures this, and the list belongs to the pane, so the destructor has to take
    // it off again.
    FList->OnDblClick = [this](TcxTreeList*, const TcxTreeListHitTest& hit) {
        TExplorerObject* payload = NodePayload(hit.Node);
        // Rows built without an item carry no payload, and a double click on them does nothing.
        if (!payload)
            return;
        // A database row only connects, and only when it is not connected yet. It never reaches
        // the object editor below.
        if (IsDatabaseNodeKind(NodeKind(hit.Node)) && payload->Database) {
            if (!payload->Database->GetConnected())
                FExplorer->ConnectWhenFree(payload->Database);
            return;
        }
        FExplorer->EditExplorerObject(payload);
    };
    // The list goes in front of the pane's other widgets. It and the memo take turns: showing one
    // hides the other.
    if (auto* layout = qobject_cast<QVBoxLayout*>(pane->layout()))
        layout->insertWidget(0, FList);
    FList->hide();
    // Has to follow the creation of the list, because the context menu is hooked to both the list
    // and the memo there.
    BuildDetailActions();
}

void TExplorerAssistant::BuildDetailActions()
{
    struct Detail {
        const char* Name;
        const char* Caption;
        // The number of the option's enumerator: it travels as the action's data and ChooseDetail
        // casts it back unchecked, so it must match the enum of its group. DDL is 5 for tables but
        // 2 for exceptions and 1 for generators.
        int Value;
    };
    struct Group {
        // One string serves four uses: the caption's translation key, the lookup in current, the
        // group name in FDetails and the comparisons in ChooseDetail. A new group needs all of
        // them.
        const char* Key;
        const char* Caption;
        QList<Detail> Details;
    };
    const QList<Group> groups = {
        {"tables", "Tables' Details",
         {{"aShowFields", "Show Fields", 0}, {"aShowPrimaryKeys", "Show Primary Keys", 9},
          {"aShowUniques", "Show Uniques", 10}, {"aShowForeignKeys", "Show Foreign Keys", 2},
          {"aShowChecks", "Show Checks", 6}, {"aShowIndices", "Show Indices", 1},
          {"aShowTriggers", "Show Triggers", 7}, {"aShowTableDDL", "Show DDL", 5},
          {"aShowTableComment", "Show Description", 4}}},
        {"views", "Views' Details",
         {{"aShowViewFields", "Show Fields", 0}, {"aShowViewTriggers", "Show Triggers", 7},
          {"aShowViewDDL", "Show DDL", 5}, {"aShowViewComment", "Show Description", 4}}},
        {"procedures", "Procedures' Details",
         {{"aShowProcParams", "Show Parameters", 0}, {"aShowProcDDL", "Show DDL", 5},
          {"aShowProcComment", "Show Description", 4}}},
        {"udfs", "UDFs' Details",
         {{"aShowUDFArgs", "Show Arguments", 0}, {"aShowUDFDDL", "Show DDL", 5},
          {"aShowUDFComment", "Show Description", 4}}},
        {"exceptions", "Exceptions' Details",
         {{"aShowExcText", "Show Text", 0}, {"aShowExcDDL", "Show DDL", 2}, {"aShowExcComment", "Show Description", 1}}},
        {"generators", "Generators' Details", {{"aShowGenValue", "Show Value", 0}, {"aShowGenDDL", "Show DDL", 1}}},
        {"objects", "Other Objects' Details", {{"aShowObjDDL", "Show DDL", 0}, {"aShowObjComment", "Show Description", 1}}},
    };
    const TAssistantSettings settings = TAssistantSettings::FromOptions();
    const QHash<QString, int> current = {{"tables", settings.Table},          {"views", settings.View},
                                         {"procedures", settings.Procedure},  {"udfs", settings.UDF},
                                         {"exceptions", settings.Exception},  {"generators", settings.Generator},
                                         {"objects", settings.Obj}};
    FMenu = Named("pmAssistant", new QMenu(FExplorer));
    for (const Group& group : groups) {
        const QString key = QString::fromLatin1(group.Key);
        QMenu* sub = FMenu->addMenu(Loc(group.Key, group.Caption));
        // An action group is exclusive by default, so checking one detail unchecks the others of
        // its sub-menu. Each sub-menu has its own group, which keeps the kinds independent.
        auto* exclusive = new QActionGroup(sub);
        for (const Detail& detail : group.Details) {
            auto* action = new QAction(Loc(detail.Name, detail.Caption), FExplorer);
            action->setObjectName(QString::fromLatin1(detail.Name));
            action->setData(detail.Value);
            action->setCheckable(true);
            action->setChecked(current.value(key) == detail.Value);
            action->setActionGroup(exclusive);
            // Connected to triggered rather than toggled: setChecked does not emit triggered, so
            // the check marks set in ChooseDetail cannot call it again.
            connect(action, &QAction::triggered, this, [this, action] { ChooseDetail(action); });
            sub->addAction(action);
            FDetails.append({key, action});
        }
    }
    FMenu->addSeparator();
    aShowObjError = FMenu->addAction(Loc("sShowObjError", "Show Error"));
    aShowObjError->setObjectName(QStringLiteral("aShowObjError"));
    aShowObjError->setCheckable(true);
    aShowObjError->setChecked(settings.ShowErrors);
    connect(aShowObjError, &QAction::triggered, this, [this] {
        if (TIBDBExplorerOptions* options = GetAppSettings() ? GetAppSettings()->GetDBExplorerOptions() : nullptr)
            options->ShowErrorsInAssistant = aShowObjError->isChecked();
        FExplorer->FChangeTimer.start();
    });
    for (QWidget* widget : {static_cast<QWidget*>(FList), static_cast<QWidget*>(FMemo)}) {
        // With this policy the widget emits the signal instead of opening a menu of its own, so
        // the memo gives up the text browser's standard menu and both widgets show the same one.
        widget->setContextMenuPolicy(Qt::CustomContextMenu);
        connect(widget, &QWidget::customContextMenuRequested, this,
                [this, widget](const QPoint& pos) { PopupMenu(widget->mapToGlobal(pos)); });
    }
}

QMenu* TExplorerAssistant::PopupMenu(const QPoint& globalPos)
{
    // The explorer's assistant menu: the list's commands, then the detail choices.
    QMenu* menu = FExplorer->PreparedContextMenu(emAssistant);
    if (!menu)
        menu = FMenu;
    // popup returns at once, before a command is chosen, so the returned menu may still be open.
    menu->popup(globalPos);
    return menu;
}

QList<QAction*> TExplorerAssistant::DetailActions(const QString& group) const
{
    QList<QAction*> actions;
    // The actions come in the order they were added, which is the menu's order; an unknown group
    // gives an empty list.
    for (const auto& [key, action] : FDetails)
        if (key == group)
            actions << action;
    return actions;
}

void TExplorerAssistant::ChooseDetail(QAction* action)
{
    QString group;
    // The group is found by the action's identity, since the numbers repeat between groups. An
    // action that is not in FDetails leaves the name empty and nothing is stored.
    for (const auto& [key, a] : FDetails)
        if (a == action)
            group = key;
    TIBDBExplorerOptions* options = GetAppSettings() ? GetAppSettings()->GetDBExplorerOptions() : nullptr;
    if (group.isEmpty() || !options)
        return;
    const int value = action->data().toInt();
    using TD = TBaseDBExplorerOptions::TTableDetails;
    // The values go through three different enums, so the group decides the cast. The last branch
    // takes whatever is left, today only "objects"; a new group without its own branch would
    // overwrite ObjDetails.
    if (group == QLatin1String("tables"))
        options->SetTableDetails(TD(value));
    else if (group == QLatin1String("views"))
        options->SetViewDetails(TD(value));
    else if (group == QLatin1String("procedures"))
        options->SetProcedureDetails(TD(value));
    else if (group == QLatin1String("udfs"))
        options->SetUDFDetails(TD(value));
    else if (group == QLatin1String("exceptions"))
        options->ExceptionDetails = TIBDBExplorerOptions::TExceptionDetails(value);
    else if (group == QLatin1String("generators"))
        options->GeneratorDetails = TIBDBExplorerOptions::TGeneratorDetails(value);
    else
        options->ObjDetails = TBaseDBExplorerOptions::TObjDetails(value);
    // Brings the marks in line with the stored value, also when the method is called directly and
    // no click has moved them.
    for (QAction* other : DetailActions(group))
        other->setChecked(other->data().toInt() == value);
    // Forgetting the last path lets the next Show read the object again where the options or its
    // state ask for it.
    FReadPath.clear();
    FExplorer->FChangeTimer.start();
}

TExplorerAssistant::~TExplorerAssistant()
{
    // The list may outlive this object, and its handler would then use a dangling pointer. The
    // QPointer is null when the pane went first.
    if (FList)
        FList->OnDblClick = nullptr;
}

TcxTreeList* TExplorerAssistant::List() const { return FList; }

void TExplorerAssistant::HideAll()
{
    FList->Clear();
    FList->hide();
    FMemo->clear();
    FMemo->hide();
}

void TExplorerAssistant::ShowList(const QStringList& columns, const QList<TAssistantRow>& rows)
{
    FMemo->hide();
    FList->BeginUpdate();
    FList->Clear();
    // At least one column stays visible even without captions. {"Field", "Type"} shows two columns
    // with a header, {"Value"} one with a header, and an empty list one without.
    const int count = std::max<int>(1, int(columns.size()));
    FList->SetShowHeader(!columns.isEmpty() && !columns.join(QString()).isEmpty());
    for (int i = 0; i < FList->ColumnCount(); ++i) {
        // value(i) gives an empty string beyond the end of the list, so captions left from an
        // earlier node are wiped.
        FList->Columns(i)->SetCaption(columns.value(i));
        FList->Columns(i)->SetVisible(i < count);
    }
    TManagerDatabase* database = FExplorer->FocusedDatabase();
    for (const TAssistantRow& row : rows) {
        TcxTreeListNode* node = FList->Add();
        node->SetTexts(0, row.Caption);
        node->SetTexts(1, row.Count);
        SetNodeKind(node, row.Kind);
        // Only a row with an item gets a payload, which is what double clicks work on.
        if (row.Item) {
            auto payload = TExplorerObject::Create(row.Item);
            // The focused database fills in only where the payload did not find its own. Ownership
            // then moves to the node.
            if (!payload->Database)
                payload->SetDatabase(database);
            ExplorerNode(node)->SetPayload(std::move(payload));
        }
    }
    FList->EndUpdate();
    FList->show();
}

void TExplorerAssistant::ShowMemo(const QString& text)
{
    FList->hide();
    // Plain text on purpose: descriptions and error texts may contain angle brackets, which must
    // appear as written and not be taken for HTML.
    FMemo->setPlainText(text);
    FMemo->show();
}

bool TExplorerAssistant::Show(TcxTreeListNode* node)
{
    TExplorerObject* payload = NodePayload(node);
    // Reset first, so that Mode() does not report the previous node's mode when the method leaves
    // early.
    FMode = amClear;
    if (!payload) {
        ShowList({}, {});
        return true;
    }
    // Text carried by the node itself needs no model, so it is shown before the connection is
    // looked at.
    if (!payload->SourceText.isEmpty()) {
        FMode = amDescription;
        ShowMemo(payload->SourceText);
        return true;
    }
    const TExplorerTree& tree = FExplorer->Tree();
    const int32_t cls = tree.GetNodeClass(node);
    TManagerDatabase* database = payload->Database;
    // A busy database counts as not connected. While the worker reads, its object nodes therefore
    // choose amClear and leave the model alone.
    const bool connected = database && database->GetConnected() && !FExplorer->IsDatabaseBusy(database);
    const TAssistantSettings settings = TAssistantSettings::FromOptions();
    const int32_t kind = NodeObjectKind(node);
    FMode = ChooseAssistantMode(kind, cls, connected,
                                IsErroneousPayload(dynamic_cast<const TIFExplorerObject*>(payload)), settings);
    // The DDL frame, and the texts of databases, hosts and folders, are the explorer's own.
    if (FMode == amDDL || (cls != ncObject && cls != ncSubObject))
        return false;
    if (FMode == amList && (cls == ncObject || cls == ncSubObject)) {
        TMetaObject* object = FindExplorerMetaObject(payload);
        auto* item = qobject_cast<TMetaItem*>(object);
        // What is not read yet (or read again when the options ask) comes from the worker.
        TIBDBExplorerOptions* options = GetAppSettings() ? GetAppSettings()->GetDBExplorerOptions() : nullptr;
        const bool again = !options || options->RefreshOnShowInSQLAssistant;
        // The path test ends the cycle. With reading on every show switched on, the first Show
        // starts a read, the answer stores the path and calls Show again, and that call finds the
        // path equal and lists the rows. Without the test it would read forever. Only one path is
        // kept, so reading another object in between makes this one eligible again.
        if (item && TAssistantReader::CanRead(item) && FReadPath != payload->GetPath() &&
            (!item->IsRefreshed() || again)) {
            // The headers appear at once over an empty list, so the previous object's rows do not
            // stay up during the read.
            ShowList(AssistantColumns(kind, settings), {});
            ReadThenShow(node, object);
            return true;
        }
        // Held until the rows are built and shown, so the model is not changed by another holder
        // of the lock meanwhile. The database is not null here: an object node gets amList only
        // when connected.
        const std::lock_guard<std::recursive_mutex> hold(ModelLock(database));
        ShowList(AssistantColumns(kind, settings), ObjectDetailRows(object, kind, settings));
        return true;
    }
    switch (FMode) {
    case amList: {
        const TAssistantContent content = FillAssistantContent(tree, node);
        ShowList(content.Columns, content.Rows);
        break;
    }
    case amDescription: {
        TMetaObject* object = FindExplorerMetaObject(payload);
        // An object that cannot be found leaves an empty memo.
        ShowMemo(object ? object->GetCommentText() : QString());
        break;
    }
    case amError:
        ShowMemo(payload->ErrorText);
        break;
    case amUserInfo:
        // Two empty captions keep both columns, label and value, visible without a header.
        ShowList({QString(), QString()}, UserInfoRows(FindHostUser(FExplorer->NodeHost(node), payload->Name)));
        break;
    default:
        ShowList({}, {});
        break;
    }
    return true;
}

void TExplorerAssistant::ReadThenShow(TcxTreeListNode* node, TMetaObject* object)
{
    // The answer may come after the node is gone, so the read works from a copy, and path and kind
    // identify the object instead of pointers.
    std::unique_ptr<TExplorerObject> copy = CopyNodeObject(node);
    if (!copy || !copy->Database)
        return;
    QPointer<TManagerDatabase> database(copy->Database);
    const QString path = copy->GetPath();
    const int32_t kind = copy->Kind;
    // True while the main tree's focus is still on an object with the same path and kind. Shutting
    // down or an open modal window counts as not focused, so the pane is not rebuilt under a
    // dialog.
    auto focused = [this, path, kind] {
        if (FExplorer->FDestroying || QCoreApplication::closingDown() || QApplication::activeModalWidget())
            return false;
        std::unique_ptr<TExplorerObject> now = CopyNodeObject(FExplorer->MainTree()->FocusedNode());
        return now && now->Kind == kind && now->GetPath() == path;
    };
    if (!FReader->Read(object, focused, [this, database, path, focused](TFreshReadState state, const QString&) {
            // Must come before the call of Show below, which would still see a busy database and
            // clear the pane.
            FExplorer->FBusy.remove(database.data());
            FExplorer->UpdateActions();
            if (FExplorer->FDestroying || QCoreApplication::closingDown())
                return;
            // Set even when the answer is dropped or the read failed: returning to the object then
            // lists what the model holds instead of starting another read.
            FReadPath = path;
            // A late answer is dropped: the assistant follows the focus.
            if (!focused()) {
                FExplorer->FChangeTimer.start();
                return;
            }
            if (state == frGone)
                FExplorer->ReportObjectUnavailable(FExplorer->MainTree()->FocusedNode());
            else
                Show(FExplorer->MainTree()->FocusedNode());
        }))
        return;
    // Marked only once the reader has accepted the job; a refused one would have no answer to
    // remove the mark. This relies on the answer arriving after Read has returned.
    FExplorer->FBusy.insert(database.data());
    FExplorer->UpdateActions();
}

void TfmDBExplorer::ReportObjectUnavailable(TcxTreeListNode* node)
{
    // Everything needed later is taken from this copy, because the node and its payload are
    // deleted before the message and the window search.
    std::unique_ptr<TExplorerObject> object = CopyNodeObject(node);
    if (!object)
        return;
    const QString path = object->GetPath();
    TBaseServer* server = GetBaseServer();
    const QString caption = server ? server->GetKindCaption(object->Kind) : QString();
    TManagerDatabase* database = object->Database;
    const int32_t group = GetObjectKindGroup(object->Kind);
    FMainTree->BeginUpdate();
    delete node;
    FMainTree->EndUpdate();
    QString text = Loc("sObjectUnavailable",
                       "%s '%s' is unavailable in the database.\r\nPossibly the object was "
                       "dropped or it's broken or you don't have permissions for it.\r\nPush "
                       "the Refresh button or F5 key to refresh the database tree.");
    // The placeholders are filled from left to right, caption first: "Table" and the path ORDERS
    // give "Table 'ORDERS' is unavailable in the database." A translation with fewer placeholders
    // drops the surplus part.
    for (const QString& part : {caption, path})
        if (const qsizetype at = text.indexOf(QStringLiteral("%s")); at >= 0)
            text.replace(at, 2, part);
    ExplorerDialogs().Information(text);
    // An open window for the vanished object is closed only after the message, and is found by
    // path, kind group and database, since the node no longer exists.
    if (TfmBaseChild* window = FindObjectWindow(path, group, database, false))
        window->close();
}

} // namespace harlock
