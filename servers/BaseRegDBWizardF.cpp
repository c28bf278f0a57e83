/*
 * Runs the wizard that registers one database or several of one host. The connection page feeds
 * GetDatabaseList, whose names fill the dual list; SyncGridWithSelection turns the chosen names
 * into grid rows, each with a database of its own. The controls for several databases carry a
 * property number, by which LoadDBProperty shows a row's values and StoreDBProperty writes them
 * back; UpdatingControls keeps the first from setting off the second. After the dialog is
 * accepted, Execute completes the databases and RegisterWizardDatabases copies them into the
 * registered ones, asking about aliases already taken.
 */
#include "servers/BaseRegDBWizardF.h"

#include "servers/AliasQuestF.h"

#include "servers/BaseConnectFm.h"
#include "servers/BaseServer.h"
#include "servers/ConnectHTTPFm.h"
#include "servers/ConnectSSHFm.h"
#include "servers/IFServerHelpers.h"
#include "servers/TunnelChoice.h"

#include "foundation/locale/LanguageSource.h"
#include "metamodel/core/MetaDatabases.h"
#include "metamodel/core/MetaRepository.h"
#include "shell/CommonFunx.h"
#include "shell/GlobalDm.h"
#include "shell/controls/dnDualList.h"
#include "shell/dialogs/dnDialogs.h"
#include "shell/wizards/dnWInfoPanel.h"
#include "widgets/core/Controls.h"
#include "widgets/editors/Editors.h"
#include "widgets/treelist/TreeList.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFileDialog>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QStackedWidget>
#include <QTabWidget>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace harlock {

namespace {

// Name of the dynamic property in which a control of the several-databases page keeps its dp
// number. InitWizard sets it; MultiControl and MultiControlChanged read it.
const char* const kPropertyNumber = "DBProperty";

// A database name box asks for the server's names when it drops down.
using TDatabaseNameBox = TDropDownComboBox;

QCheckBox* Check(QWidget* parent, const char* name, const QString& text, bool checked = false)
{
    auto* box = Named(name, new QCheckBox(text, parent));
    box->setChecked(checked);
    return box;
}

QLineEdit* Edit(QWidget* parent, const char* name)
{
    auto* edit = Named(name, new QLineEdit(parent));
    return edit;
}

// The options of one or several databases: a General and a Logs tab. The single database's
// log files get a browse button each.
struct TOptionTabs {
    // The two browse buttons stay null when the tabs are made without browsing; the other pointers
    // are all set.
    QTabWidget* Tabs;
    QWidget *GeneralPage, *LogsPage;
    QFormLayout* General;
    QCheckBox *MetaLog, *UnicodeMetaLog, *SQLLog, *UnicodeSQLLog;
    QLineEdit *MetaLogFile, *SQLLogFile;
    QToolButton *MetaLogBrowse, *SQLLogBrowse;
};

// A browse button that picks a log file for the edit.
QToolButton* LogFileBrowse(QWidget* parent, QLineEdit* target)
{
    auto* browse = new QToolButton(parent);
    browse->setText(QStringLiteral("..."));
    QObject::connect(browse, &QToolButton::clicked, target, [parent, target] {
        // The window is looked up at the click, because the page gets its place in the wizard only
        // after this button is made.
        QFileDialog dialog(parent->window(), LocalizeString(QStringLiteral("sBrowse"), QStringLiteral("Browse")),
                           target->text());
        // Save mode lets the user name a file that does not exist yet. With the default suffix,
        // "changes" comes back as "changes.sql".
        dialog.setAcceptMode(QFileDialog::AcceptSave);
        dialog.setDefaultSuffix(QStringLiteral("sql"));
        dialog.setNameFilter(QtFileFilter(QStringLiteral("Script files (*.sql)|*.sql|All files (*.*)|*.*")));
        if (dialog.exec() == QDialog::Accepted && !dialog.selectedFiles().isEmpty())
            target->setText(dialog.selectedFiles().constFirst());
    });
    return browse;
}

// Makes the same tabs for both finish pages and tells their object names apart by the suffix: ""
// gives chMetaLog and pcOptions, "M" gives chMetaLogM and pcMOptions.
TOptionTabs MakeOptionTabs(QWidget* parent, const QString& generalCaption, const char* suffix, bool browse)
{
    auto name = [suffix](const char* base) { return QByteArray(base) + suffix; };
    TOptionTabs t{};
    t.Tabs = new QTabWidget(parent);
    t.Tabs->setObjectName(QString::fromLatin1(suffix[0] ? "pcMOptions" : "pcOptions"));
    t.GeneralPage = new QWidget;
    t.GeneralPage->setObjectName(QString::fromLatin1(suffix[0] ? "tsMGeneral" : "tsGeneral"));
    t.General = new QFormLayout(t.GeneralPage);
    t.Tabs->addTab(t.GeneralPage, generalCaption);
    t.LogsPage = new QWidget;
    t.LogsPage->setObjectName(QString::fromLatin1(suffix[0] ? "tsMLogs" : "tsLogs"));
    QWidget* logs = t.LogsPage;
    auto* logLayout = new QFormLayout(logs);
    t.MetaLog = Check(logs, name("chMetaLog"), QStringLiteral("Enable log of &metadata changes"));
    t.MetaLogFile = Edit(logs, name("edMetaLog"));
    t.UnicodeMetaLog = Check(logs, name("chUnicodeMetaLog"), QStringLiteral("Is Unicode"), true);
    t.SQLLog = Check(logs, name("chSQLLog"), QStringLiteral("Enable log of SQL Editor &queries"));
    t.SQLLogFile = Edit(logs, name("edSQLLog"));
    t.UnicodeSQLLog = Check(logs, name("chUnicodeEditorLog"), QStringLiteral("Is Unicode"), true);
    // Without browsing the form makes the label and ties it to the edit. With browsing the field
    // is a layout, for which the form sets no buddy, so the label is made by hand to keep its
    // shortcut key working.
    auto fileRow = [&](const QString& label, QLineEdit* edit, QToolButton*& button) {
        if (!browse) {
            logLayout->addRow(label, edit);
            return;
        }
        button = LogFileBrowse(logs, edit);
        auto* row = new QHBoxLayout;
        row->addWidget(edit, 1);
        row->addWidget(button);
        auto* caption = new QLabel(label, logs);
        caption->setBuddy(edit);
        logLayout->addRow(caption, row);
    };
    logLayout->addRow(t.MetaLog);
    fileRow(QStringLiteral("Log &file"), t.MetaLogFile, t.MetaLogBrowse);
    logLayout->addRow(t.UnicodeMetaLog);
    logLayout->addRow(t.SQLLog);
    fileRow(QStringLiteral("Log f&ile"), t.SQLLogFile, t.SQLLogBrowse);
    logLayout->addRow(t.UnicodeSQLLog);
    t.Tabs->addTab(logs, QStringLiteral("Logs"));
    return t;
}

// The label of a form field, also of a field inside a row layout.
QWidget* FieldLabel(QLineEdit* file)
{
    // Relies on the edit being a direct child of the page whose layout is the form, as
    // MakeOptionTabs arranges it.
    auto* form = qobject_cast<QFormLayout*>(file->parentWidget()->layout());
    if (!form)
        return nullptr;
    if (QWidget* label = form->labelForField(file))
        return label;
    // An edit with a browse button is not a field of the form itself. The row is found by the
    // inner layout that holds the edit, and that layout is what the label belongs to.
    for (int row = 0; row < form->rowCount(); ++row) {
        QLayoutItem* field = form->itemAt(row, QFormLayout::FieldRole);
        if (field && field->layout() && field->layout()->indexOf(file) >= 0)
            return form->labelForField(field->layout());
    }
    return nullptr;
}

// A log box enables its file edit (while editing it is allowed) with its browse button, the
// edit's label and its Unicode box.
void BindLogBox(QCheckBox* box, QLineEdit* file, QCheckBox* unicode, std::function<bool()> fileAllowed,
                QToolButton* browse = nullptr)
{
    // Captures by value, since the handler runs long after BindLogBox has returned. fileAllowed is
    // asked at each toggle only; when the selection changes, EnableMultiControls sets the file
    // edits instead.
    auto update = [=] {
        const bool on = box->isChecked();
        file->setEnabled(on && fileAllowed());
        if (browse)
            browse->setEnabled(on);
        unicode->setEnabled(on);
        if (QWidget* label = FieldLabel(file))
            label->setEnabled(on);
    };
    QObject::connect(box, &QCheckBox::toggled, box, update);
    // Run once by hand, as no toggled signal has come for the starting state.
    update();
}

} // namespace

// A grid row owns its database.
class TfmBaseRegDBWizard::TDatabaseRow : public QTreeWidgetItem {
public:
    // Deleting a row frees its database; taking the row out of the grid and putting it back
    // elsewhere keeps it.
    std::unique_ptr<TManagerDatabase> Database;
};

// Builds the pages and connects the controls. What depends on the kind of server, namely the
// connection frame and the database object, is added in InitWizard.
TfmBaseRegDBWizard::TfmBaseRegDBWizard(QWidget* parent) : TfmWizard(parent)
{
    setObjectName(QStringLiteral("fmBaseRegDBWizard"));
    setWindowTitle(QStringLiteral("Register Database Wizard"));
    wipWizard->SetCaption(QStringLiteral("Register Database"));
    SetWizardPicture(QStringLiteral("drive-harddisk"));
    laWelcome->hide();
    laWill->hide();

    // Connection page: the server kind's frame goes above the bottom panel.
    auto* begin = static_cast<QVBoxLayout*>(tsBegin->layout());
    paHostInfoBottom = Named("paHostInfoBottom", new QWidget(tsBegin));
    auto* bottom = Unpadded(new QVBoxLayout(paHostInfoBottom));
    cbRegisterSingle = Check(paHostInfoBottom, "cbRegisterSingle", QStringLiteral("Register a &single database"), true);
    bottom->addWidget(cbRegisterSingle);
    AddTunnelControls(paHostInfoBottom, bottom);
    cbUseTunneling->hide();
    gbTunneling->hide();
    // InitWizard later inserts the connection frame at this same index 2, which pushes the panel
    // to 3 and so below the frame.
    begin->insertWidget(2, paHostInfoBottom);

    BuildTunnelPage();
    InsertPage(tsTunneling);

    tsDatabases = new QWidget;
    tsDatabases->setObjectName(QStringLiteral("tsDatabases"));
    auto* databases = new QVBoxLayout(tsDatabases);
    dlDatabases = new TExtraDualList(tsDatabases, QStringLiteral("dlDatabases"));
    dlDatabases->SetLeftCaption(QStringLiteral("Available databases"));
    dlDatabases->SetRightCaption(QStringLiteral("Selected databases"));
    dlDatabases->SetButtonCaptions({QStringLiteral("Add all"), QStringLiteral("Add selected"),
                                    QStringLiteral("Remove selected"), QStringLiteral("Remove all")});
    databases->addWidget(dlDatabases);
    InsertPage(tsDatabases);

    // Finish page: one database, or the grid of several.
    auto* finish = static_cast<QVBoxLayout*>(tsFinish->layout());
    laReady->hide();
    pcFinish = Named("pcFinish", new QStackedWidget(tsFinish));
    finish->addWidget(pcFinish);

    tsSingleInfo = new QWidget;
    tsSingleInfo->setObjectName(QStringLiteral("tsSingleInfo"));
    auto* single = new QVBoxLayout(tsSingleInfo);
    auto* names = new QFormLayout;
    loSingleNames = names;
    auto* nameBox = new TDatabaseNameBox(tsSingleInfo);
    nameBox->OnDropDown = [this, nameBox] {
        QStringList list;
        // An empty answer keeps the names the box holds (its history).
        if (GetDatabaseList(list) && !list.isEmpty()) {
            // Clearing an editable box also empties its text, so what the user typed is kept and
            // put back.
            const QString text = nameBox->currentText();
            nameBox->clear();
            nameBox->addItems(list);
            nameBox->setEditText(text);
        }
    };
    cbDBName = nameBox;
    cbDBName->setObjectName(QStringLiteral("cbDBName"));
    cbDBName->setEditable(true);
    edAlias = Edit(tsSingleInfo, "edAlias");
    loDBNameRow = new QHBoxLayout;
    loDBNameRow->addWidget(cbDBName, 1);
    auto* nameLabel = new QLabel(QStringLiteral("Database &name"), tsSingleInfo);
    nameLabel->setBuddy(cbDBName);
    names->addRow(nameLabel, loDBNameRow);
    names->addRow(QStringLiteral("Database &alias"), edAlias);
    single->addLayout(names);
    TOptionTabs s = MakeOptionTabs(tsSingleInfo, QStringLiteral("General"), "", true);
    tsGeneral = s.GeneralPage;
    tsLogs = s.LogsPage;
    loSingleGeneral = s.General;
    cbCharset = Named("cbCharset", new QComboBox(tsSingleInfo));
    chLoginPrompt = Check(tsSingleInfo, "chLoginPrompt", QStringLiteral("Login &prompt before connection"));
    chAutoConnect = Check(tsSingleInfo, "chAutoConnect", QStringLiteral("Autoconnect at &startup"));
    chRefreshOnConnect = Check(tsSingleInfo, "chRefreshOnConnect", QStringLiteral("Refresh objects on connection"), true);
    cbCreateTab = Check(tsSingleInfo, "cbCreateTab", QStringLiteral("&Create new tab for this database"));
    s.General->addRow(QStringLiteral("&Font charset"), cbCharset);
    for (QCheckBox* box : {chLoginPrompt, chAutoConnect, chRefreshOnConnect, cbCreateTab})
        s.General->addRow(box);
    chMetaLog = s.MetaLog;
    edMetaLog = s.MetaLogFile;
    chUnicodeMetaLog = s.UnicodeMetaLog;
    chSQLLog = s.SQLLog;
    edSQLLog = s.SQLLogFile;
    chUnicodeEditorLog = s.UnicodeSQLLog;
    single->addWidget(s.Tabs);

    tsMultiInfo = new QWidget;
    tsMultiInfo->setObjectName(QStringLiteral("tsMultiInfo"));
    auto* multi = new QVBoxLayout(tsMultiInfo);
    tlDatabases = Named("tlDatabases", new QTreeWidget(tsMultiInfo));
    tlDatabases->setHeaderLabels({QStringLiteral("Database"), QStringLiteral("Alias")});
    tlDatabases->setRootIsDecorated(false);
    tlDatabases->setSelectionMode(QAbstractItemView::ExtendedSelection);
    multi->addWidget(tlDatabases, 1);
    TOptionTabs m = MakeOptionTabs(tsMultiInfo, QStringLiteral("Database"), "M", false);
    tsMGeneral = m.GeneralPage;
    tsMLogs = m.LogsPage;
    edAliasM = Edit(tsMultiInfo, "edAliasM");
    cbCharsetM = Named("cbCharsetM", new QComboBox(tsMultiInfo));
    chLoginPromptM = Check(tsMultiInfo, "chLoginPromptM", QStringLiteral("Login &prompt before connection"));
    chAutoConnectM = Check(tsMultiInfo, "chAutoConnectM", QStringLiteral("Autoconnect at &startup"));
    chRefreshOnConnectM = Check(tsMultiInfo, "chRefreshOnConnectM", QStringLiteral("Refresh objects on connection"), true);
    m.General->addRow(QStringLiteral("Database &alias"), edAliasM);
    m.General->addRow(QStringLiteral("&Font charset"), cbCharsetM);
    for (QCheckBox* box : {chLoginPromptM, chAutoConnectM, chRefreshOnConnectM})
        m.General->addRow(box);
    chMetaLogM = m.MetaLog;
    edMetaLogM = m.MetaLogFile;
    chUnicodeMetaLogM = m.UnicodeMetaLog;
    chSQLLogM = m.SQLLog;
    edSQLLogM = m.SQLLogFile;
    chUnicodeEditorLogM = m.UnicodeSQLLog;
    multi->addWidget(m.Tabs);
    pcFinish->addWidget(tsSingleInfo);
    pcFinish->addWidget(tsMultiInfo);

    // One text for each page in page order: connection, tunnel, databases, finish. A page added or
    // moved needs the same change here.
    wipWizard->SetComments({QStringLiteral("Specify the connection parameters"),
                            QStringLiteral("Specify the Secure Shell (SSH) tunnel  parameters"),
                            QStringLiteral("Select databases to register"),
                            QStringLiteral("Set some specific options for registered database(s) and "
                                           "click the 'Finish' button")});

    BindLogBox(chMetaLog, edMetaLog, chUnicodeMetaLog, [] { return true; }, s.MetaLogBrowse);
    BindLogBox(chSQLLog, edSQLLog, chUnicodeEditorLog, [] { return true; }, s.SQLLogBrowse);
    // With two or more rows selected one file name cannot stand for all of them, so the log file
    // edits stay closed.
    auto fewSelected = [this] { return SelectedRows().size() < 2; };
    BindLogBox(chMetaLogM, edMetaLogM, chUnicodeMetaLogM, fewSelected);
    BindLogBox(chSQLLogM, edSQLLogM, chUnicodeEditorLogM, fewSelected);

    // The connections come after the controls have their starting values, so building the pages
    // does not run these handlers.
    connect(cbRegisterSingle, &QCheckBox::toggled, this, [this] { UpdateButtons(); });
    connect(cbDBName, &QComboBox::editTextChanged, this, [this] { UpdateButtons(); });
    connect(cbDBName->lineEdit(), &QLineEdit::editingFinished, this, [this] { DatabaseNameExit(); });
    connect(edAlias, &QLineEdit::textChanged, this, [this] { UpdateButtons(); });
    dlDatabases->AfterItemAdded = [this](TExtraDualList*) { UpdateButtons(); };
    dlDatabases->AfterItemRemoved = [this](TExtraDualList*) { UpdateButtons(); };
    connect(tlDatabases, &QTreeWidget::itemSelectionChanged, this, [this] {
        EnableMultiControls(int(SelectedRows().size()));
    });
    connect(tlDatabases, &QTreeWidget::currentItemChanged, this, [this] { FocusedRowChanged(); });
    for (QCheckBox* box : {chLoginPromptM, chAutoConnectM, chRefreshOnConnectM, chMetaLogM,
                           chUnicodeMetaLogM, chSQLLogM, chUnicodeEditorLogM})
        connect(box, &QCheckBox::stateChanged, this, [this, box] { MultiControlChanged(box); });
    for (QLineEdit* edit : {edAliasM, edMetaLogM, edSQLLogM})
        connect(edit, &QLineEdit::textChanged, this, [this, edit] { MultiControlChanged(edit); });
    connect(cbCharsetM, &QComboBox::currentIndexChanged, this, [this] { MultiControlChanged(cbCharsetM); });
}

TfmBaseRegDBWizard::~TfmBaseRegDBWizard()
{
    tlDatabases->clear(); // the rows free their databases while the wizard still stands
}

// Makes the database that the single registration fills, places the connection frame and prepares
// the controls of the finish page.
void TfmBaseRegDBWizard::InitWizard()
{
    TfmWizard::InitWizard();
    FSingleDatabase = CreateRegistrationDatabase();
    DatabaseListDirty = true;
    if (TBaseConnectFrame* frame = GetConnectFrame()) {
        static_cast<QVBoxLayout*>(tsBegin->layout())->insertWidget(2, frame);
        frame->OnChange = [this](QObject*, QObject*) { ConnectionChanged(); };
    }
    QStringList charsets;
    ListFontCharsetNames(charsets);
    // Both boxes get the same list, and their index is cast straight to TDatabaseFontCharset, so
    // the order of the names has to match that type. Filling cbCharsetM already fires
    // MultiControlChanged, but the grid is still empty and nothing is stored.
    for (QComboBox* box : {cbCharset, cbCharsetM}) {
        box->addItems(charsets);
        box->setCurrentIndex(0);
    }
    // The Unicode boxes share the number of their log box, because the flag is loaded and stored
    // together with it.
    const std::pair<QWidget*, int> numbers[] = {
        {edAliasM, dpAlias},          {chLoginPromptM, dpLoginPrompt},
        {chAutoConnectM, dpAutoConnect}, {chMetaLogM, dpMetaLog},
        {chUnicodeMetaLogM, dpMetaLog}, {edMetaLogM, dpMetaLogFile},
        {chSQLLogM, dpSQLLog},        {chUnicodeEditorLogM, dpSQLLog},
        {edSQLLogM, dpSQLLogFile},    {chRefreshOnConnectM, dpRefreshOnConnect},
        {cbCharsetM, dpFontCharset},
    };
    for (auto [control, number] : numbers)
        control->setProperty(kPropertyNumber, number);
}

void TfmBaseRegDBWizard::DatabaseNameExit()
{
    // Runs when Return is pressed in the name box or the focus leaves it, and sets the alias anew
    // from the name.
    edAlias->setText(MakeAlias(cbDBName->currentText().trimmed()));
}

bool TfmBaseRegDBWizard::RegistersSingle() const { return cbRegisterSingle->isChecked(); }

// Single and multiple registration have help pages of their own: the first uses 4300, 4310 and
// 4320, the other 4100, 4110, 4120 and 4130. Called again when the connection page is left, as the
// choice is made there.
void TfmBaseRegDBWizard::UpdateHelpContext()
{
    const bool single = RegistersSingle();
    SetPageHelpContext(pcWizard->indexOf(tsBegin), single ? 4310 : 4110);
    SetPageHelpContext(pcWizard->indexOf(tsDatabases), 4120);
    SetPageHelpContext(pcWizard->indexOf(tsFinish), single ? 4320 : 4130);
    HelpContext = single ? 4300 : 4100;
    TfmWizard::UpdateHelpContext();
}

// Returns the first match among the children. For a number shared by two boxes, such as dpMetaLog,
// that is the log box, which is made before its Unicode box.
QWidget* TfmBaseRegDBWizard::MultiControl(int number) const
{
    for (QWidget* w : tsMultiInfo->findChildren<QWidget*>())
        if (w->property(kPropertyNumber).isValid() && w->property(kPropertyNumber).toInt() == number)
            return w;
    return nullptr;
}

// The cast holds because SyncGridWithSelection is where rows are made, and it makes TDatabaseRow
// objects only. An index past the end gives nullptr.
TfmBaseRegDBWizard::TDatabaseRow* TfmBaseRegDBWizard::Row(int index) const
{
    return static_cast<TDatabaseRow*>(tlDatabases->topLevelItem(index));
}

// Goes through the grid from the top, so the result is in row order and not in the order of
// selecting.
QList<TfmBaseRegDBWizard::TDatabaseRow*> TfmBaseRegDBWizard::SelectedRows() const
{
    QList<TDatabaseRow*> rows;
    for (int i = 0; i < tlDatabases->topLevelItemCount(); ++i)
        if (Row(i)->isSelected())
            rows << Row(i);
    return rows;
}

int TfmBaseRegDBWizard::GetDatabaseCount() const
{
    return RegistersSingle() ? 1 : tlDatabases->topLevelItemCount();
}

// A single registration has index 0 only. In the grid a negative index, one past the end or a row
// without a database gives nullptr, which callers have to expect.
TManagerDatabase* TfmBaseRegDBWizard::GetDatabase(int index) const
{
    if (RegistersSingle())
        return index == 0 ? FSingleDatabase.get() : nullptr;
    TDatabaseRow* row = index >= 0 ? Row(index) : nullptr;
    return row ? row->Database.get() : nullptr;
}

void TfmBaseRegDBWizard::ConnectionChanged()
{
    // Another connection may have other databases, so the names already listed no longer count and
    // are fetched again before the selection page.
    DatabaseListDirty = true;
    UpdateButtons();
}

void TfmBaseRegDBWizard::LoadFromDatabase(TManagerDatabase* database)
{
    if (TBaseConnectFrame* frame = GetConnectFrame())
        frame->LoadFromDatabaseQuiet(database);
}

// For "orders" on a host that FormatHostName writes as "srv" the result starts as "orders on srv";
// it is then made unique among the registered databases when that list is there. An empty name
// gives an empty alias.
QString TfmBaseRegDBWizard::MakeAlias(const QString& name) const
{
    if (name.isEmpty())
        return {};
    TBaseConnectFrame* frame = GetConnectFrame();
    const QString host = frame ? FormatHostName(frame->GetHostName(), frame->GetPort(), GetTunnelKind())
                               : QString();
    const QByteArray alias = (name + QStringLiteral(" on ") + host).toUtf8();
    if (dmGlobal() && dmGlobal()->GetDatabases())
        return QString::fromUtf8(MakeUniqueDatabaseAlias(alias, *dmGlobal()->GetDatabases()));
    return QString::fromUtf8(alias);
}

// Asks the server through a throwaway host and database filled from the form, so the databases to
// be registered are not touched. True means that the server answered, possibly with no names;
// after an error the message has been shown and the list is empty.
bool TfmBaseRegDBWizard::GetDatabaseList(QStringList& list)
{
    list.clear();
    try {
        std::unique_ptr<THost> host = CreateListingHost();
        std::unique_ptr<TManagerDatabase> database = CreateRegistrationDatabase();
        if (!host || !database)
            return false;
        // Passing true takes over the defaults and the connection but not the finish page, which
        // the listing does not need.
        ApplyToDatabase(database.get(), true);
        database->AssignToHost(host.get());
        QStringList addresses;
        GetHostAddresses(addresses);
        host->GetDatabaseList(&list, addresses);
        return true;
    } catch (const std::exception& e) {
        const auto* own = dynamic_cast<const Exception*>(&e);
        const QString text = LocalizeString(QStringLiteral("sCannotObtainDatabases"),
                                            QStringLiteral("Can't obtain database list from the server.")) +
                             QLatin1Char('\n') + (own ? own->Message() : QString::fromUtf8(e.what()));
        if (const auto& show = ServerUIHooks().ErrorMessage)
            show(text, {});
        else
            ErrorMessage(text);
        list.clear();
        return false;
    }
}

// Starts over: the grid rows with their databases and the chosen names are dropped before the
// server is asked. True needs at least one name, because the callers use the answer to decide
// whether to go on to the selection.
bool TfmBaseRegDBWizard::ReloadDatabaseList()
{
    tlDatabases->clear();
    dlDatabases->Clear();
    QStringList list;
    StartWait();
    const bool listed = GetDatabaseList(list);
    StopWait();
    for (const QString& name : list)
        dlDatabases->AddSourceItem(name, -1, 0);
    // An empty or failed listing stays dirty, so the next attempt to go on asks the server again.
    DatabaseListDirty = list.isEmpty();
    return listed && !list.isEmpty();
}

QStringList TfmBaseRegDBWizard::SelectedDatabaseNames() const
{
    return dlDatabases->SelectedTexts();
}

// Brings the grid to the names and order of the selection while rows that stay keep their
// settings. With A, B, C selected and C, A in the grid, A moves from 1 to 0, B is made at 1, and C
// is then already at 2.
void TfmBaseRegDBWizard::SyncGridWithSelection()
{
    const QStringList names = SelectedDatabaseNames();
    bool changed = false;
    for (int i = 0; i < names.size(); ++i) {
        int found = -1;
        // Starts at i because the rows above it are already matched; a name that occurs twice
        // therefore gets two rows.
        for (int k = i; k < tlDatabases->topLevelItemCount() && found < 0; ++k)
            if (Row(k)->text(0) == names[i])
                found = k;
        if (found == i)
            continue;
        changed = true;
        if (found > i) {
            // Moves the row object itself, so the database and the options set for it go along.
            tlDatabases->insertTopLevelItem(i, tlDatabases->takeTopLevelItem(found));
            continue;
        }
        auto* row = new TDatabaseRow;
        row->Database = CreateRegistrationDatabase();
        const QString alias = MakeAlias(names[i]);
        row->setText(0, names[i]);
        row->setText(1, alias);
        if (row->Database) {
            row->Database->SetName(names[i].toUtf8());
            row->Database->SetAlias(alias.toUtf8());
        }
        tlDatabases->insertTopLevelItem(i, row);
    }
    // The first names.size() rows now match the selection, so whatever lies behind them was
    // deselected and is deleted with its database.
    while (tlDatabases->topLevelItemCount() > names.size()) {
        delete tlDatabases->takeTopLevelItem(int(names.size()));
        changed = true;
    }
    if (changed && tlDatabases->topLevelItemCount() > 0) {
        tlDatabases->resizeColumnToContents(0);
        tlDatabases->clearSelection();
        tlDatabases->setCurrentItem(Row(0));
        Row(0)->setSelected(true);
        // Called directly because the first row may have been the current one already, and then no
        // change signal arrives to load its values.
        FocusedRowChanged();
    }
}

void TfmBaseRegDBWizard::FocusedRowChanged()
{
    auto* row = static_cast<TDatabaseRow*>(tlDatabases->currentItem());
    if (!row || !row->Database)
        return;
    // Without the flag, each value loaded into a control would count as user input and be stored
    // into all selected rows.
    TFlagScope updating(UpdatingControls);
    for (int number = 0; number <= dpLast; ++number)
        LoadDBProperty(row->Database.get(), number);
}

// Shows one property in its control. The text edits are filled only when enabled: with several
// rows selected EnableMultiControls has emptied and closed them, and they must not show the value
// of just one row.
void TfmBaseRegDBWizard::LoadDBProperty(TManagerDatabase* db, int number)
{
    switch (number) {
    case dpAlias:
        if (edAliasM->isEnabled())
            edAliasM->setText(QString::fromUtf8(db->GetAlias()));
        break;
    case dpLoginPrompt:
        chLoginPromptM->setChecked(db->GetLoginPrompt());
        break;
    case dpAutoConnect:
        chAutoConnectM->setChecked(db->AutoConnect);
        break;
    case dpMetaLog:
        chMetaLogM->setChecked(db->MetaLog);
        chUnicodeMetaLogM->setChecked(db->MetaLogIsUnicode);
        break;
    case dpMetaLogFile:
        if (edMetaLogM->isEnabled())
            edMetaLogM->setText(QString::fromUtf8(db->MetaLogFile));
        break;
    case dpSQLLog:
        chSQLLogM->setChecked(db->SQLLog);
        chUnicodeEditorLogM->setChecked(db->SQLLogIsUnicode);
        break;
    case dpSQLLogFile:
        if (edSQLLogM->isEnabled())
            edSQLLogM->setText(QString::fromUtf8(db->SQLLogFile));
        break;
    case dpRefreshOnConnect:
        chRefreshOnConnectM->setChecked(db->RefreshOnConnect);
        break;
    case dpFontCharset:
        cbCharsetM->setCurrentIndex(int(db->DBFontCharSet));
        break;
    default:
        break;
    }
}

// The counterpart of LoadDBProperty; a new property needs a case in both and a number in
// InitWizard.
void TfmBaseRegDBWizard::StoreDBProperty(TManagerDatabase* db, int number)
{
    switch (number) {
    case dpAlias:
        db->SetAlias(edAliasM->text().toUtf8());
        break;
    case dpLoginPrompt:
        db->SetLoginPrompt(chLoginPromptM->isChecked());
        break;
    case dpAutoConnect:
        db->AutoConnect = chAutoConnectM->isChecked();
        break;
    case dpMetaLog:
        // Both boxes are written whichever was clicked, since they share one number.
        db->MetaLog = chMetaLogM->isChecked();
        db->MetaLogIsUnicode = chUnicodeMetaLogM->isChecked();
        break;
    case dpMetaLogFile:
        db->MetaLogFile = edMetaLogM->text().toUtf8();
        break;
    case dpSQLLog:
        db->SQLLog = chSQLLogM->isChecked();
        db->SQLLogIsUnicode = chUnicodeEditorLogM->isChecked();
        break;
    case dpSQLLogFile:
        db->SQLLogFile = edSQLLogM->text().toUtf8();
        break;
    case dpRefreshOnConnect:
        db->RefreshOnConnect = chRefreshOnConnectM->isChecked();
        break;
    case dpFontCharset:
        // The index is -1 when nothing is chosen; that becomes 0, the first charset.
        db->DBFontCharSet = TDatabaseFontCharset(std::max(0, cbCharsetM->currentIndex()));
        break;
    default:
        break;
    }
}

// Takes a user's change over into the databases at once: an alias into the current row only, any
// other property into all selected rows.
void TfmBaseRegDBWizard::MultiControlChanged(QWidget* control)
{
    if (UpdatingControls)
        return;
    // A half-ticked box stands for no definite value, so there is nothing to store.
    if (auto* box = qobject_cast<QCheckBox*>(control); box && box->checkState() == Qt::PartiallyChecked)
        return;
    const int number = control->property(kPropertyNumber).toInt();
    if (number == dpAlias) {
        auto* row = static_cast<TDatabaseRow*>(tlDatabases->currentItem());
        if (row) {
            // The grid text is changed along with the database, because UpdateButtons checks the
            // alias in the grid and Execute takes it from there.
            row->setText(1, edAliasM->text());
            if (row->Database)
                StoreDBProperty(row->Database.get(), dpAlias);
        }
    } else {
        for (TDatabaseRow* row : SelectedRows())
            if (row->Database)
                StoreDBProperty(row->Database.get(), number);
    }
    UpdateButtons();
}

// Adapts the three text edits to the size of the selection; fewer than two rows, also none, counts
// as one.
void TfmBaseRegDBWizard::EnableMultiControls(int selectedCount)
{
    // Clearing the edits below would otherwise write empty log file names into all the selected
    // databases.
    TFlagScope updating(UpdatingControls);
    const bool one = selectedCount < 2;
    for (QLineEdit* edit : {edAliasM, edMetaLogM, edSQLLogM}) {
        const bool logFile = edit != edAliasM;
        const bool on = one && (!logFile || (edit == edMetaLogM ? chMetaLogM : chSQLLogM)->isChecked());
        if (!one)
            edit->clear();
        edit->setEnabled(on);
    }
    // Back at one row, the edits that were cleared need its values again.
    if (one)
        FocusedRowChanged();
}

// Goes from general to specific: the server's defaults, then the connection, then the fields of
// the finish page, so that a later step wins. With multi it stops after the connection, as the
// single page's fields do not apply to grid rows.
void TfmBaseRegDBWizard::ApplyToDatabase(TManagerDatabase* database, bool multi)
{
    if (!database)
        return;
    if (TBaseServer* server = GetBaseServer())
        server->FillNewDatabaseDefaults(database);
    if (TBaseConnectFrame* frame = GetConnectFrame())
        frame->SaveToDatabase(database);
    if (multi)
        return;
    database->SetName(cbDBName->currentText().trimmed().toUtf8());
    database->SetAlias(edAlias->text().trimmed().toUtf8());
    database->SetLoginPrompt(chLoginPrompt->isChecked());
    database->AutoConnect = chAutoConnect->isChecked();
    database->DBFontCharSet = TDatabaseFontCharset(std::max(0, cbCharset->currentIndex()));
    database->RefreshOnConnect = chRefreshOnConnect->isChecked();
    database->AskedNotToRefreshOnConnect = false;
    database->MetaLog = chMetaLog->isChecked();
    database->MetaLogFile = edMetaLog->text().toUtf8();
    database->MetaLogIsUnicode = chUnicodeMetaLog->isChecked();
    database->SQLLog = chSQLLog->isChecked();
    database->SQLLogFile = edSQLLog->text().toUtf8();
    database->SQLLogIsUnicode = chUnicodeEditorLog->isChecked();
}

void TfmBaseRegDBWizard::UpdateButtons()
{
    TfmWizard::UpdateButtons();
    // Calls can arrive before the constructor has made the grid, which the checks below need.
    if (!tlDatabases)
        return;
    QWidget* page = ActivePage();
    TBaseConnectFrame* frame = GetConnectFrame();
    if (page == tsBegin) {
        buNext->setEnabled(frame && frame->IsValid());
    } else if (page == tsDatabases) {
        buNext->setEnabled(dlDatabases->SelectedList()->Count() > 0);
    } else if (page == tsFinish) {
        // A single registration needs a name and an alias; otherwise the grid needs at least one
        // row and each row an alias. Text of blanks counts as empty.
        bool complete = true;
        if (RegistersSingle()) {
            complete = !cbDBName->currentText().trimmed().isEmpty() && !edAlias->text().trimmed().isEmpty();
        } else {
            complete = tlDatabases->topLevelItemCount() > 0;
            for (int i = 0; i < tlDatabases->topLevelItemCount(); ++i)
                complete = complete && !Row(i)->text(1).trimmed().isEmpty();
        }
        buNext->setEnabled(complete);
    }
}

void TfmBaseRegDBWizard::PageChanged()
{
    TfmWizard::PageChanged();
    // Set after the inherited method, so that a text set there does not replace this one.
    if (ActivePage() == tsFinish)
        buNext->setText(QStringLiteral("&Finish"));
}

// Decides which pages follow, and loads or synchronises the data they show before moving on.
// Returning early keeps the user on the current page.
void TfmBaseRegDBWizard::aNextExecute()
{
    QWidget* page = ActivePage();
    const bool single = RegistersSingle();
    if (page == tsBegin) {
        SetTabVisible(pcWizard->indexOf(tsTunneling), UsesTunnel());
        SetTabVisible(pcWizard->indexOf(tsDatabases), !single);
        pcFinish->setCurrentWidget(single ? tsSingleInfo : tsMultiInfo);
        UpdateHelpContext();
        // Stays here only if the names are needed now and cannot be had. A single registration
        // needs no list, and with a tunnel the listing waits until the tunnel page is left,
        // because its settings are not entered yet.
        if (!(single || UsesTunnel() || !DatabaseListDirty || ReloadDatabaseList()))
            return;
    } else if (page == tsTunneling) {
        if (!(single || !DatabaseListDirty || ReloadDatabaseList()))
            return;
    } else if (page == tsDatabases) {
        // Done before the page changes, so the finish page opens with rows that match the
        // selection, also after the user went back and changed it.
        SyncGridWithSelection();
    }
    TfmWizard::aNextExecute();
}

void TfmBaseRegDBWizard::aReadyExecute() { done(QDialog::Accepted); }

// Prepares the wizard from an optional template and runs it; false means cancelled. After true,
// GetDatabase hands out finished databases, still owned by the wizard, so the caller has to copy
// them before it deletes the wizard.
bool TfmBaseRegDBWizard::Execute(TManagerDatabase* templateDatabase, bool registerSingle)
{
    TBaseServer* server = GetBaseServer();
    if (templateDatabase && FSingleDatabase) {
        FSingleDatabase->AssignSettings(templateDatabase);
        FSingleDatabase->VCEnabled = false;
        // The template's folders and log files are its own; they are cleared before the
        // wizard shows, so that the ones entered here survive.
        if (server)
            server->ClearDirectories(FSingleDatabase.get());
    }
    if (FSingleDatabase)
        LoadFromDatabase(FSingleDatabase.get());
    cbRegisterSingle->setChecked(registerSingle);
    if (exec() != QDialog::Accepted)
        return false;
    for (int i = 0; i < GetDatabaseCount(); ++i) {
        TManagerDatabase* database = GetDatabase(i);
        if (!database)
            continue;
        ApplyToDatabase(database, !RegistersSingle());
        if (!RegistersSingle()) {
            // Name and alias come from the grid row and are set after ApplyToDatabase, so they win
            // over anything the defaults or the connection frame put there.
            database->SetName(Row(i)->text(0).toUtf8());
            database->SetAlias(Row(i)->text(1).trimmed().toUtf8());
        }
        if (server)
            server->MakeDefaultDirectories(database);
    }
    return true;
}

// Copies the wizard's databases into the registered ones and returns how many were added. With
// three databases of which the second has a taken alias and is skipped, the result is 2.
int RegisterWizardDatabases(TfmBaseRegDBWizard* wizard, TManagerDatabases* registered,
                            const TWizardRegistration& calls)
{
    if (!wizard || !registered)
        return 0;
    const int count = wizard->GetDatabaseCount();
    bool moreToCome = count > 1;
    TAliasConflictAction forAll = aaNone;
    int done = 0;
    for (int i = 0; i < count; ++i) {
        TManagerDatabase* database = wizard->GetDatabase(i);
        if (!database)
            continue;
        QString alias = QString::fromUtf8(database->GetAlias());
        // Repeats for one database as long as the answer is aaRename, looking up the alias again
        // each time, since the new one may be taken as well.
        for (;;) {
            TManagerDatabase* taken = registered->FindByAlias(alias.toUtf8(), false);
            TAliasConflictAction answer = aaNone;
            if (taken) {
                // An earlier answer for all is used again without asking.
                answer = forAll != aaNone ? forAll : AskAliasAction(alias, moreToCome && i < count - 1);
                // Ends the whole run. Databases added before this one stay registered and are
                // counted in the result.
                if (answer == aaAbort) {
                    database->ClearModifications(false);
                    return done;
                }
                if (answer != aaRename)
                    moreToCome = false;
                if (answer == aaReplaceAll || answer == aaSkipAll)
                    forAll = answer;
            }
            if (!taken || answer == aaReplace || answer == aaReplaceAll) {
                // The old holder of the alias goes first. The callback, when set, takes over the
                // removal completely; otherwise the object is deleted here.
                if (taken) {
                    if (calls.Unregister)
                        calls.Unregister(taken);
                    else
                        delete taken;
                }
                TManagerDatabase* added = calls.AddDatabase ? calls.AddDatabase() : registered->Add();
                if (added) {
                    added->AssignSettings(database);
                    // Set after AssignSettings, so the alias looked up last is kept and not the
                    // one in the copied settings. Clearing the modifications comes after both,
                    // because a database just registered should not count as edited.
                    added->SetAlias(alias.toUtf8());
                    added->ClearModifications(false);
                    ++done;
                    if (calls.Registered)
                        calls.Registered(added);
                }
            }
            database->ClearModifications(false);
            if (answer != aaRename)
                break;
        }
    }
    return done;
}

} // namespace harlock
