/*
 * Builds, fills and saves the options dialog of one InterBase/Firebird database registration, and
 * offers functions that open it. The constructor adds pages and controls to those of the base
 * dialog; LoadFromDatabase copies a database's settings into the controls, and SaveToDatabase
 * writes the controls back. While a load runs, the Loading() flag keeps change handlers from
 * taking the filled-in values for user edits. Connection tests and charset reads go through a
 * probe on a separate copy of the settings, so the registered object is not the one being probed.
 * The functions at the end create the dialog, run the edit and, in some cases, save the repository
 * and tell the explorer window what changed.
 */
#include "settingsdialogs/IBRegDBOptionsF.h"

#include "servers/AliasesFile.h"
#include "servers/BaseServer.h"
#include "servers/DatabaseProbe.h"
#include "servers/IBDBConnectFm.h"
#include "servers/IFServerHelpers.h"
#include "settingsdialogs/OptionsControls.h"

#include "foundation/locale/LanguageSource.h"
#include "foundation/util/TolvCommonFunx.h"
#include "ibmodel/IBDataTypes.h"
#include "ibmodel/IBHostMeta.h"
#include "ibmodel/IBMeta.h"
#include "ibmodel/IBServerHelpers.h"
#include "metamodel/servers/CreatorNames.h"
#include "metamodel/servers/ServerKind.h"
#include "metamodel/servers/TolvServerIdent.h"
#include "shell/GlobalDm.h"
#include "shell/dialogs/dnDialogs.h"
#include "widgets/core/Controls.h"
#include "widgets/pages/PageControl.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QEvent>
#include <QFile>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QSignalBlocker>
#include <QSpinBox>
#include <QStyledItemDelegate>
#include <QStandardPaths>
#include <QTimer>
#include <QVBoxLayout>

namespace harlock {

namespace {

// The inline editor of an event name: framed, with a hint while it is empty, so that a new
// row's editor shows before anything is typed.
class TEventNameDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    // Keeps the editor the standard delegate picks and changes it just when it is a line edit; the
    // cast gives null for other editors, which pass through untouched.
    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        QWidget* editor = QStyledItemDelegate::createEditor(parent, option, index);
        if (auto* line = qobject_cast<QLineEdit*>(editor)) {
            line->setFrame(true);
            line->setPlaceholderText(QStringLiteral("Event name"));
        }
        return editor;
    }
    void updateEditorGeometry(QWidget* editor, const QStyleOptionViewItem& option, const QModelIndex&) const override
    {
        // At least the editor's own height: an empty row is lower than a framed line.
        QRect r = option.rect;
        r.setHeight(qMax(r.height(), editor->sizeHint().height()));
        editor->setGeometry(r);
    }
    // Gives a row at least the font height plus 8 pixels, so a font 16 pixels high makes rows of
    // 24 or more, even for an item without text.
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        QSize size = QStyledItemDelegate::sizeHint(option, index);
        size.setHeight(qMax(size.height(), option.fontMetrics.height() + 8));
        return size;
    }
};

// The parent widget owns the new box, while the layout merely places it. The returned pointer is
// for the dialog's member and must not be deleted.
QCheckBox* AddBox(QWidget* parent, QLayout* layout, const char* name, const QString& text)
{
    auto* box = Named(name, new QCheckBox(text, parent));
    layout->addWidget(box);
    return box;
}

// The cast is unchecked: the page must already have a QVBoxLayout. The connection page has a form
// layout and must not be passed here.
QVBoxLayout* PageLayout(QWidget* page)
{
    return static_cast<QVBoxLayout*>(page->layout());
}

// Inserts before the trailing stretch the base put on the page.
void InsertBeforeStretch(QWidget* page, QWidget* widget)
{
    QVBoxLayout* layout = PageLayout(page);
    // The stretch is the last item, so count - 1 is its index: with four items the widget goes in
    // at 3 and the stretch moves to 4. An empty layout would give -1, hence the lower bound of 0.
    layout->insertWidget(std::max(0, layout->count() - 1), widget);
}

// Captions of the radio buttons with the transaction kind each one stands for. The kind is used as
// the button's tag, is cast back to TEnvTransactKind and is saved in the database, so rows may be
// reordered but their values must stay.
const QList<QPair<QString, int>> kTransactKinds = {
    {QStringLiteral("Snapshot"), tpSnapshot},
    {QStringLiteral("Read committed"), tpReadCommited},
    {QStringLiteral("Read-only table stability"), tpReadOnlyStability},
    {QStringLiteral("Read-write table stability"), tpReadWriteStability},
};

// Pairs a check box member with its option flag. A pointer to member lets one constant table serve
// any dialog instance through this->*Box.
struct TSysOption {
    QCheckBox* TfmIBRegDBOptions::*Box;
    TSystemObjectOption Option;
};
// Loading, saving and the Select All menu all loop over this table, so a new row reaches the three
// of them. The mask in DisplayChanged is written out separately and has to be extended along with
// it.
const TSysOption kSysOptions[] = {
    {&TfmIBRegDBOptions::chSysTables, sooTables},         {&TfmIBRegDBOptions::chSysGenerators, sooGenerators},
    {&TfmIBRegDBOptions::chSysIndices, sooIndices},       {&TfmIBRegDBOptions::chSysConstraints, sooConstraints},
    {&TfmIBRegDBOptions::chSysDomains, sooDomains},       {&TfmIBRegDBOptions::chSysTriggers, sooTriggers},
};

} // namespace

// Removes the two UNICODE byte-order names and keeps the rest in order, trimmed: "UTF8",
// "unicode_be", "WIN1252 " becomes "UTF8", "WIN1252". RegistrationCharsetName covers registrations
// that still hold a removed name.
QStringList FilterRegistrationCharsets(const QStringList& names)
{
    QStringList result;
    for (const QString& name : names)
        if (name.compare(QLatin1String("UNICODE_BE"), Qt::CaseInsensitive) != 0 &&
            name.compare(QLatin1String("UNICODE_LE"), Qt::CaseInsensitive) != 0)
            result.append(name.trimmed());
    return result;
}

// Maps a stored charset to the name the combo box can hold. The two names that
// FilterRegistrationCharsets drops become UTF8, since looking them up in the filtered list would
// find nothing; other names come back trimmed.
QString RegistrationCharsetName(const QString& name)
{
    const QString trimmed = name.trimmed();
    if (trimmed.compare(QLatin1String("UNICODE_BE"), Qt::CaseInsensitive) == 0 ||
        trimmed.compare(QLatin1String("UNICODE_LE"), Qt::CaseInsensitive) == 0)
        return QStringLiteral("UTF8");
    return trimmed;
}

// The product folder and the alias are cleaned separately, before the fixed separators are joined
// in, so the slashes between the parts stay path separators. Product "Prod" and alias "Sales" give
// Prod/QuickSave/Sales/ below the documents folder, with the trailing slash included.
QString DefaultQuickSaveFolder(const QString& productFolder, const QString& alias)
{
    const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    return QDir(documents).filePath(ReplaceInvalidFileChars(productFolder) + QStringLiteral("/QuickSave/") +
                                    ReplaceInvalidFileChars(alias)) +
           QLatin1Char('/');
}

// Merges the names of registrations on the same host and port with the aliases listed in the alias
// file. Registered names are added first, so their spelling wins when the file holds the same name
// in another case. An empty aliasFile skips the second source.
QStringList HostDatabaseNames(const QString& host, const QString& port, const QList<TIFDatabase*>& registered,
                              const QString& aliasFile)
{
    QStringList names;
    // Blank names are dropped and duplicates are found without regard to case: after "Sales", a
    // later " SALES " adds nothing.
    auto add = [&names](const QString& name) {
        const QString trimmed = name.trimmed();
        if (!trimmed.isEmpty() && !names.contains(trimmed, Qt::CaseInsensitive))
            names.append(trimmed);
    };
    // No port and the service name are the server's default port.
    auto portOf = [](const QString& text) {
        const QString trimmed = text.trimmed();
        return trimmed.isEmpty() || trimmed.compare(QLatin1String("gds_db"), Qt::CaseInsensitive) == 0
                   ? QStringLiteral("3050")
                   : trimmed;
    };
    // Both sides go through portOf, so a registration with an empty port matches a dialog port of
    // "3050" or "gds_db", while "3051" matches just itself. Null entries in the list are skipped.
    for (TIFDatabase* db : registered)
        if (db && QString::fromUtf8(db->GetHost()).compare(host.trimmed(), Qt::CaseInsensitive) == 0 &&
            portOf(QString::fromUtf8(db->GetPort())) == portOf(port))
            add(QString::fromUtf8(db->GetName()));
    if (!aliasFile.isEmpty()) {
        QFile file(aliasFile);
        // An alias file that cannot be opened is passed over without a message; the list then
        // holds the registered names alone.
        if (file.open(QIODevice::ReadOnly)) {
            TRecpectfulStringList lines;
            lines.SetText(file.readAll());
            for (const QString& line : lines.Lines)
                add(AliasOfEntry(line));
        }
    }
    std::sort(names.begin(), names.end(),
              [](const QString& a, const QString& b) { return a.compare(b, Qt::CaseInsensitive) < 0; });
    return names;
}

// Relies on the base constructor having created the shared pages and their layouts, because much
// of the work here is inserting controls into them. The controls hold no database values until
// LoadFromDatabase runs.
TfmIBRegDBOptions::TfmIBRegDBOptions(QWidget* parent) : TfmBaseRegDBOptions(parent)
{
    setObjectName(QStringLiteral("fmIBRegDBOptions"));
    tsDataOptions->SetTag(262);
    tsSystemObjects = AddPage(QStringLiteral("tsSystemObjects"), QStringLiteral("System Objects"), 260, -1, 4435);
    tsGrid = AddPage(QStringLiteral("tsGrid"), QStringLiteral("Grid"), 261, -1, 4441);
    tsTransactions = AddPage(QStringLiteral("tsTransactions"), QStringLiteral("Transactions"), 270, -1, 4444);
    tsEvents = AddPage(QStringLiteral("tsEvents"), QStringLiteral("Events"), 280, -1, 4445);

    // Connection: the file's browse button, the connect frame and the connection charset.
    auto* connection = static_cast<QFormLayout*>(tsConnection->layout());
    bBrowse = Named("bBrowse", new QPushButton(QStringLiteral("Browse"), tsConnection));
    // The row is looked up by its object name. If the base renames it, the button still belongs to
    // the page but is placed by no layout.
    if (auto* nameRow = tsConnection->findChild<QHBoxLayout*>(QStringLiteral("loDBNameRow")))
        nameRow->addWidget(bBrowse);
    frmDBConnect = new TIFDBConnectFrame(tsConnection);
    // Row indexes start at 0, so the connect frame becomes the third row of the form; the charset
    // and encryption rows are appended after whatever the base put there.
    connection->insertRow(2, frmDBConnect);
    auto* charsetRow = new QHBoxLayout;
    cbDBCharset = Named("cbDBCharset", new QComboBox(tsConnection));
    // Gives SelectCharset an entry to find before any charset list has been read.
    cbDBCharset->addItem(QStringLiteral("NONE"));
    buDefCharSet =
        Named("buDefCharSet", new QPushButton(QStringLiteral("Get &Default"), tsConnection));
    charsetRow->addWidget(cbDBCharset, 1);
    charsetRow->addWidget(buDefCharSet);
    auto* laDBCharset = new QLabel(QStringLiteral("C&harset"), tsConnection);
    // The buddy makes the mnemonic in the label's text move the focus to the combo box.
    laDBCharset->setBuddy(cbDBCharset);
    connection->addRow(laDBCharset, charsetRow);
    edEncryptionPassword = Named("edEncryptionPassword", new QLineEdit(tsConnection));
    edEncryptionPassword->setEchoMode(QLineEdit::Password);
    laEncryptionPassword = Named("laEncryptionPassword",
                                 new QLabel(QStringLiteral("Encryption password"), tsConnection));
    laEncryptionPassword->setBuddy(edEncryptionPassword);
    connection->addRow(laEncryptionPassword, edEncryptionPassword);

    // Options
    QVBoxLayout* options = PageLayout(tsOptions);
    // Index of the trailing stretch, taken before the insertion, so the group of boxes lands above
    // it and below the base's own options.
    const int at = options->count() - 1;
    auto* optionBox = new QWidget(tsOptions);
    auto* optionLayout = Unpadded(new QVBoxLayout(optionBox));
    chCapitalizeNames = AddBox(optionBox, optionLayout, "chCapitalizeNames",
                               QStringLiteral("Always c&apitalize database objects names"));
    chQuoteReserved = AddBox(optionBox, optionLayout, "chQuoteReserved",
                             QStringLiteral("Quote identifiers if they are reserved words"));
    chSupportIB6 = AddBox(optionBox, optionLayout, "chSupportIB6", QStringLiteral("Support Interbase 6.0 features"));
    chDisconnectWithHost = AddBox(optionBox, optionLayout, "chDisconnectWithHost",
                                  QStringLiteral("Disconnect automatically when disconnecting from host "));
    options->insertWidget(at, optionBox);

    // Display Options
    chDetectErroneousObjects =
        Named("chDetectErroneousObjects",
              new QCheckBox(QStringLiteral("Detect erroneous objects"), tsDisplayOptions));
    InsertBeforeStretch(tsDisplayOptions, chDetectErroneousObjects);

    // System Objects
    auto* system = new QVBoxLayout(tsSystemObjects);
    chEditTrSystemTables = AddBox(tsSystemObjects, system, "chEditTrSystemTables",
                                  QStringLiteral("Allow editing system objects"));
    gbSystemObjects =
        Named("gbSystemObjects",
              new QGroupBox(QStringLiteral(" System objects to display in DB Explorer "),
                            tsSystemObjects));
    auto* sysLayout = new QVBoxLayout(gbSystemObjects);
    chSysTables = AddBox(gbSystemObjects, sysLayout, "chSysTables", QStringLiteral("Show system &tables"));
    chSysGenerators = AddBox(gbSystemObjects, sysLayout, "chSysGenerators",
                             QStringLiteral("Show system created &generators"));
    chSysIndices = AddBox(gbSystemObjects, sysLayout, "chSysIndices", QStringLiteral("Show system created &indices"));
    chSysConstraints = AddBox(gbSystemObjects, sysLayout, "chSysConstraints",
                              QStringLiteral("Show system created &constraints"));
    chSysDomains = AddBox(gbSystemObjects, sysLayout, "chSysDomains", QStringLiteral("Show system created &domains"));
    chSysTriggers = AddBox(gbSystemObjects, sysLayout, "chSysTriggers",
                           QStringLiteral("Show system created t&riggers"));
    gbSystemObjects->setContextMenuPolicy(Qt::CustomContextMenu);
    // The menu lives on the stack, which works because exec() blocks until it is closed. The
    // helper is copied into both actions and holds just the dialog pointer; it ticks or clears the
    // boxes listed in kSysOptions.
    connect(gbSystemObjects, &QWidget::customContextMenuRequested, this, [this](const QPoint& point) {
        QMenu menu(this);
        auto all = [this](bool on) {
            for (const TSysOption& entry : kSysOptions)
                (this->*entry.Box)->setChecked(on);
        };
        menu.addAction(QStringLiteral("Select All"), this, [all] { all(true); });
        menu.addAction(QStringLiteral("Deselect All"), this, [all] { all(false); });
        menu.exec(gbSystemObjects->mapToGlobal(point));
    });
    system->addWidget(gbSystemObjects);
    chShowSystemTablesInPerf = AddBox(tsSystemObjects, system, "chShowSystemTablesInPerf",
                                      QStringLiteral("Show system tables in performance analysis"));
    system->addStretch();

    // Grid
    auto* grid = new QVBoxLayout(tsGrid);
    auto* gbGrid = Named("gbDataOptions", new QGroupBox(QStringLiteral(" Data Options "), tsGrid));
    auto* gridLayout = new QVBoxLayout(gbGrid);
    chUseBoolean = AddBox(gbGrid, gridLayout, "chUseBoolean", QStringLiteral("Enable boolean fields support"));
    chSetRequired = AddBox(gbGrid, gridLayout, "chSetRequired", QStringLiteral("Set required fields in grids"));
    chSetReadOnly = AddBox(gbGrid, gridLayout, "chSetReadOnly", QStringLiteral("Set calculated fields as read-only"));
    chGetDefaults = AddBox(gbGrid, gridLayout, "chGetDefaults", QStringLiteral("Get default values for fields"));
    chGetRecordCount = AddBox(gbGrid, gridLayout, "chGetRecordCount", QStringLiteral("Get record count beforehand"));
    chTrimCharFields = AddBox(gbGrid, gridLayout, "chTrimCharFields", QStringLiteral("Trim &Char Fields in Grids"));
    chAutoCommit = AddBox(gbGrid, gridLayout, "chAutoCommit", QStringLiteral("&Auto Commit Transactions"));
    chProtectedEdit = AddBox(gbGrid, gridLayout, "chProtectedEdit",
                             QStringLiteral("Protected edit (block record while editing)"));
    grid->addWidget(gbGrid);
    grid->addStretch();

    // Data Options: the record limit stays as loaded.
    gbSelectRecords->hide();
    auto* widthRow = new QWidget(tsDataOptions);
    auto* widthLayout = Unpadded(new QHBoxLayout(widthRow));
    auto* laWidth = new QLabel(QStringLiteral("String fields width (chars)"), widthRow);
    seStrFldsWidth = Named("seStrFldsWidth", new QSpinBox(widthRow));
    seStrFldsWidth->setRange(0, 5000);
    laWidth->setBuddy(seStrFldsWidth);
    widthLayout->addWidget(laWidth);
    widthLayout->addWidget(seStrFldsWidth);
    widthLayout->addStretch();
    // Indexes 0 here and 1 below put the width row first and the primary key box second, above the
    // controls the base placed on the page.
    PageLayout(tsDataOptions)->insertWidget(0, widthRow);
    chSortByPrimaryKey = Named("chSortByPrimaryKey",
                               new QCheckBox(QStringLiteral("Sort by primary key"), tsDataOptions));
    chSortByPrimaryKey->setToolTip(QStringLiteral("Use primary key sorting as default sorting for table datagrid"));
    PageLayout(tsDataOptions)->insertWidget(1, chSortByPrimaryKey);

    // Transactions
    auto* transactions = new QVBoxLayout(tsTransactions);
    // Builds one row of kind buttons with a parameter memo beside them. The group and memo are
    // passed by reference because they are dialog members that get assigned here; the two calls
    // below differ in names and members alone.
    auto transactRow = [this, transactions](const char* groupName, const QString& caption, const char* memoName,
                                            TTaggedRadioGroup*& group, QPlainTextEdit*& memo) {
        auto* row = new QHBoxLayout;
        group = new TTaggedRadioGroup(tsTransactions, QLatin1String(groupName), caption);
        group->SetTaggedItems(kTransactKinds);
        memo = Named(memoName, new QPlainTextEdit(tsTransactions));
        memo->installEventFilter(this);
        row->addWidget(group, 1);
        row->addWidget(memo, 1);
        transactions->addLayout(row);
        // A plain copy of the pointer for the handler, which runs long after this lambda has
        // returned.
        QPlainTextEdit* target = memo;
        // Choosing a kind replaces the memo's text with the parameter lines of that kind. Outside
        // a load, setPlainText raises textChanged, so the choice also sets TransactParamsEdited
        // and the new lines are saved. During a load the stored lines must stand, hence the early
        // return.
        group->OnChange = [this, target](TcxRadioGroup* sender) {
            if (Loading())
                return;
            const int tag = static_cast<TTaggedRadioGroup*>(sender)->SelectedTag();
            if (tag >= 0)
                target->setPlainText(GetTransactionParamLines(TEnvTransactKind(tag)).join(QLatin1Char('\n')));
        };
        // One flag serves both memos: an edit in either makes SaveToDatabase write the parameters
        // of both.
        connect(memo, &QPlainTextEdit::textChanged, this, [this] {
            if (!Loading())
                TransactParamsEdited = true;
        });
    };
    transactRow("rgDataTransact", QStringLiteral("  Data Transactions Properties  "), "meDataTransact",
                rgDataTransact, meDataTransact);
    transactRow("rgMetaTransact", QStringLiteral("  Metadata Transactions Properties  "), "meMetaTransact",
                rgMetaTransact, meMetaTransact);
    auto* transactNote =
        Named("laTransactNote",
              new QLabel(QStringLiteral("Note: Wrong parameters will be deleted automatically!"),
                         tsTransactions));
    transactions->addWidget(transactNote);
    transactions->addStretch();

    // Events
    auto* events = new QVBoxLayout(tsEvents);
    lvEvents = Named("lvEvents", new QListWidget(tsEvents));
    lvEvents->setItemDelegate(new TEventNameDelegate(lvEvents));
    events->addWidget(lvEvents, 1);
    auto* eventButtons = new QHBoxLayout;
    buAddEvent = Named("buAddEvent", new QPushButton(QStringLiteral("&Add"), tsEvents));
    buRemoveEvent = Named("buRemoveEvent", new QPushButton(QStringLiteral("R&emove"), tsEvents));
    chEventsRegistered =
        Named("chEventsRegistered", new QCheckBox(QStringLiteral("&Registered"), tsEvents));
    eventButtons->addWidget(buAddEvent);
    eventButtons->addWidget(buRemoveEvent);
    eventButtons->addStretch();
    eventButtons->addWidget(chEventsRegistered);
    events->addLayout(eventButtons);
    connect(buAddEvent, &QPushButton::clicked, this, [this] {
        auto* item = new QListWidgetItem(lvEvents);
        // List items are not editable by default; without this flag editItem below would open no
        // editor.
        item->setFlags(item->flags() | Qt::ItemIsEditable);
        lvEvents->setCurrentItem(item);
        // Once the click is over, so that the user types the name at once.
        QTimer::singleShot(0, lvEvents, [this, item] {
            lvEvents->setFocus();
            lvEvents->editItem(item);
        });
    });
    // Deleting a QListWidgetItem also takes it out of its list. With no current item this deletes
    // a null pointer, which does nothing.
    connect(buRemoveEvent, &QPushButton::clicked, this, [this] { delete lvEvents->currentItem(); });

    // Logs: quick save.
    auto* gbQuickSave =
        Named("gbQuickSave", new QGroupBox(QStringLiteral(" QuickSave options"), tsLogs));
    auto* quick = new QVBoxLayout(gbQuickSave);
    auto* quickRow = new QHBoxLayout;
    chQuickSave =
        Named("chQuickSave", new QCheckBox(QStringLiteral("Enable QuickSave every "), gbQuickSave));
    seQuickSavePeriod = Named("seQuickSavePeriod", new QSpinBox(gbQuickSave));
    seQuickSavePeriod->setRange(1, 4000);
    quickRow->addWidget(chQuickSave);
    quickRow->addWidget(seQuickSavePeriod);
    quickRow->addWidget(new QLabel(QStringLiteral("Minute(s)"), gbQuickSave));
    quickRow->addStretch();
    quick->addLayout(quickRow);
    edQuickSaveDir = AddFolderRow(gbQuickSave, "edQuickSaveDir", QStringLiteral("Default directory for &QuickSave"));
    // The folder row hands its label over as a QObject* in the edit's RowLabel property.
    // UpdateQuickSaveEnabling later reads the row's button from the label in the same way.
    laQuickSaveDir = qobject_cast<QLabel*>(edQuickSaveDir->property("RowLabel").value<QObject*>());
    InsertBeforeStretch(tsLogs, gbQuickSave);
    connect(chQuickSave, &QCheckBox::toggled, this, [this] { UpdateQuickSaveEnabling(); });
    // Leaving the field stores the folder in the working copy at once. An emptied field is
    // refused: the folder held by the working copy is put back in the edit first, then the message
    // is shown, and nothing is stored.
    connect(edQuickSaveDir, &QLineEdit::editingFinished, this, [this] {
        if (Loading() || !Working())
            return;
        if (edQuickSaveDir->text().trimmed().isEmpty()) {
            edQuickSaveDir->setText(QString::fromUtf8(Working()->QuickSaveDirectory));
            ErrorMessage(Loc("sQSDirEmptyError", "QuickSave directory should be specified!"));
            return;
        }
        Working()->QuickSaveDirectory = edQuickSaveDir->text().toUtf8();
    });

    // The charset fetch after the database name was left.
    CharsetTimer = Named("tmCharset", new QTimer(this));
    CharsetTimer->setSingleShot(true);
    CharsetTimer->setInterval(1500);
    connect(CharsetTimer, &QTimer::timeout, this, [this] {
        CharsetTimer->stop();
        // Browse shortens the interval to 150 ms, so the usual 1500 ms are restored here for the
        // next time the name box loses the focus.
        CharsetTimer->setInterval(1500);
        GetDefaultCharset(true);
    });
    // The filter goes on the combo box and on its inner line edit, and eventFilter accepts either
    // as the name box.
    if (QLineEdit* edit = cbDBName->lineEdit())
        edit->installEventFilter(this);
    cbDBName->installEventFilter(this);
    connect(bBrowse, &QPushButton::clicked, this, [this] {
        QString name = cbDBName->currentText();
        if (BrowseDatabaseFile(name, this)) {
            cbDBName->setEditText(name);
            // Picking a file counts as entering a name, although the name box itself may not have
            // had the focus. The flag is set before the timer starts, because GetDefaultCharset
            // hands it to CharsetReadDue.
            NameEntered = true;
            CharsetTimer->setInterval(150);
            CharsetTimer->start();
        }
    });
    connect(buDefCharSet, &QPushButton::clicked, this, [this] {
        // A click asks for the read outright, so the flag is raised even when the name box was not
        // visited. The false argument marks a read that the user requested.
        NameEntered = true;
        GetDefaultCharset(false);
    });
    // A page change before the timer fires cancels its fetch.
    pcPages->OnPageChanging = [this](TPageControl*, TTabSheet*, bool&) { NameEntered = false; };
}

TfmIBRegDBOptions::~TfmIBRegDBOptions()
{
    // The handler captures this dialog. The page control outlives this destructor body, so a page
    // change during the base's teardown would otherwise call into a partly destroyed object.
    pcPages->OnPageChanging = nullptr;
}

void TfmIBRegDBOptions::FormCreate()
{
    TfmBaseRegDBOptions::FormCreate();
    // The base's alias rule also follows the user and password pane.
    UpdateActions();
}

// The object is created without an owner, so the unique_ptr handed to the base is what frees it.
std::unique_ptr<TManagerDatabase> TfmIBRegDBOptions::CreateWorkingDatabase() const
{
    return std::unique_ptr<TManagerDatabase>(CreateMetaObject<TIFDatabase>(nullptr));
}

// Null when there is no registration or it is of another database class; the callers test for that
// before using it.
TIFDatabase* TfmIBRegDBOptions::Registered() const
{
    return qobject_cast<TIFDatabase*>(RegisteredDatabase());
}

TIFDatabase* TfmIBRegDBOptions::Working() const
{
    return qobject_cast<TIFDatabase*>(WorkingDatabase());
}

TBaseConnectFrame* TfmIBRegDBOptions::GetConnectFrame() const
{
    return frmDBConnect;
}

// Derives the alias from the path part of the database name together with the host and server
// texts. A blank name gives an empty alias, since there is nothing to build one from.
QString TfmIBRegDBOptions::MakeDefaultAlias(const QString& hostText, const QString& serverText,
                                            const QString& databaseName) const
{
    if (databaseName.trimmed().isEmpty())
        return {};
    QString alias;
    MakeIFDatabaseAlias(ExtractDatabasePath(databaseName.trimmed()), hostText, serverText, 0, alias);
    return alias;
}

// Two databases that are not both of this class count as different connections, as does a null on
// either side.
bool TfmIBRegDBOptions::SameConnection(TMetaDatabase* a, TMetaDatabase* b) const
{
    auto* left = qobject_cast<TIFDatabase*>(a);
    auto* right = qobject_cast<TIFDatabase*>(b);
    return left && right && SameConnectionParams(left, right);
}

// Reports a difference that concerns what is displayed. The base's answer comes first; then the
// system object flags are compared.
bool TfmIBRegDBOptions::DisplayChanged(TMetaDatabase* registered, TMetaDatabase* working) const
{
    if (TfmBaseRegDBOptions::DisplayChanged(registered, working))
        return true;
    auto* left = qobject_cast<TIFDatabase*>(registered);
    auto* right = qobject_cast<TIFDatabase*>(working);
    if (!left || !right)
        return false;
    // Limits the comparison to the six flags that have a check box here. Tables plus domains
    // against tables alone counts as changed, whereas a difference in some other flag does not.
    const int mask = sooTables | sooDomains | sooTriggers | sooGenerators | sooIndices | sooConstraints;
    return (left->SystemObjectOptionsValue() & mask) != (right->SystemObjectOptionsValue() & mask) ||
           left->ShowSystemTablesInPerf != right->ShowSystemTablesInPerf;
}

QStringList TfmIBRegDBOptions::DefaultCharsets() const
{
    TIFDatabase* db = Registered();
    // The server kind read at the last connect; nothing is asked of the server here.
    const int kind = db && db->GetConnected() ? db->GetServerKind() : 0;
    // A registration that is missing or not connected yields kind 0. Kind 1 selects list 1, and
    // any other kind falls back to list 0.
    return FilterRegistrationCharsets(FillCharSetNames(kind == 1 ? 1 : 0));
}

// Cuts the connection charset combo back to NONE after the base has filled its own lists. The
// fuller list arrives later through SetCharsetItems, from LoadServerCharsets or GetDefaultCharset.
void TfmIBRegDBOptions::FillCharsetLists()
{
    TfmBaseRegDBOptions::FillCharsetLists();
    cbDBCharset->clear();
    cbDBCharset->addItem(QStringLiteral("NONE"));
}

void TfmIBRegDBOptions::SetCharsetItems(const QStringList& names)
{
    // Read before clear(), which empties the text. If the former charset is missing from the new
    // list, the first entry stays selected.
    const QString current = cbDBCharset->currentText();
    cbDBCharset->clear();
    cbDBCharset->addItems(FilterRegistrationCharsets(names));
    SelectCharset(current);
}

void TfmIBRegDBOptions::SelectCharset(const QString& name)
{
    const QString wanted = RegistrationCharsetName(name);
    // MatchFixedString compares the whole text without regard to case, so "utf8" finds "UTF8". A
    // name that is not listed leaves the current selection as it is.
    const int index = cbDBCharset->findText(wanted, Qt::MatchFixedString);
    if (index >= 0)
        cbDBCharset->setCurrentIndex(index);
}

void TfmIBRegDBOptions::LoadFromDatabase(TMetaDatabase* database)
{
    // Held until the function returns, so that the handlers for memo edits, kind changes and the
    // quick-save folder ignore the values being filled in.
    TFlagScope guard(FLoading);
    TfmBaseRegDBOptions::LoadFromDatabase(database);
    auto* db = qobject_cast<TIFDatabase*>(database);
    if (!db)
        return;
    // The connect pane has a loading flag of its own, which has to cover the setters below.
    TFlagScope loading(frmDBConnect->Loading);
    // Without a registered host the pane keeps the database's own address.
    frmDBConnect->SetHostName(QString::fromUtf8(db->GetHost()));
    frmDBConnect->SetPort(QString::fromUtf8(db->GetPort()));
    frmDBConnect->SetLogin(QString::fromUtf8(db->GetLogin()));
    // The password field is filled just for registrations that store passwords; otherwise it stays
    // empty.
    frmDBConnect->SetPassword(db->StorePasswords() ? QString::fromUtf8(db->GetPassword()) : QString());
    frmDBConnect->SetRole(QString::fromUtf8(db->GetRole()));
    // The pane's authentication type counts when the database has a registered host; without one,
    // normal authentication is assumed. The login prompt can then be changed for normal and mixed
    // authentication alone.
    const TIFAuthType auth = FindDatabaseHost(db) ? frmDBConnect->AuthType : atNormal;
    chLoginPrompt->setEnabled(auth == atNormal || auth == atMixed);
    // Masked; only InterBase 9 and later encrypt databases.
    edEncryptionPassword->setText(QString::fromUtf8(db->EncryptionPassword()));
    const bool encryption = db->IsInterBase9OrLater();
    laEncryptionPassword->setVisible(encryption);
    edEncryptionPassword->setVisible(encryption);
    const QString charset = RegistrationCharsetName(QString::fromUtf8(db->GetCharSet()));
    // At this point the list may hold nothing but NONE. A stored charset such as WIN1251 is
    // therefore added before it is selected; otherwise NONE would stay selected and the next save
    // would overwrite the stored value.
    if (cbDBCharset->findText(charset, Qt::MatchFixedString) < 0 && !charset.isEmpty())
        cbDBCharset->addItem(charset);
    SelectCharset(charset.isEmpty() ? QStringLiteral("NONE") : charset);
    chSortByPrimaryKey->setChecked(db->SortByPrimaryKey);
    chCapitalizeNames->setChecked(db->CapitalizeNames());
    chQuoteReserved->setChecked(db->QuoteReserved());
    chSupportIB6->setChecked(db->SupportIB6);
    chDisconnectWithHost->setChecked(db->DisconnectWithHost);
    chEditTrSystemTables->setChecked(db->EditTrSystemTables);
    chShowSystemTablesInPerf->setChecked(db->ShowSystemTablesInPerf);
    for (const TSysOption& entry : kSysOptions)
        (this->*entry.Box)->setChecked(db->SystemObjectOptions().testFlag(entry.Option));
    chUseBoolean->setChecked(db->UseBoolean);
    chSetRequired->setChecked(db->SetRequired);
    chSetReadOnly->setChecked(db->SetReadOnly);
    chGetDefaults->setChecked(db->GetDefaults);
    chGetRecordCount->setChecked(db->GetRecordCountBeforeHand);
    chTrimCharFields->setChecked(db->TrimCharFields);
    chAutoCommit->setChecked(db->GetAutoCommit());
    chProtectedEdit->setChecked(db->ProtectedEdit);
    rgDataTransact->SelectTag(db->DataTransact());
    meDataTransact->setPlainText(db->DataTransactProps().join(QLatin1Char('\n')));
    rgMetaTransact->SelectTag(db->MetaTransact());
    meMetaTransact->setPlainText(db->MetaTransactProps().join(QLatin1Char('\n')));
    // Cleared after both memos have been filled, so that a save without any edit leaves the stored
    // parameter lines alone.
    TransactParamsEdited = false;
    QString quickDir = QString::fromUtf8(db->QuickSaveDirectory);
    // A registration without a folder gets a suggested one in the edit. The database object is not
    // changed here; the suggestion reaches it with the next save.
    if (quickDir.isEmpty())
        quickDir = DefaultQuickSaveFolder(GetServerKind() ? GetServerKind()->GetProductFolderName() : QString(),
                                          QString::fromUtf8(db->GetAlias()));
    edQuickSaveDir->setText(quickDir);
    chQuickSave->setChecked(db->QuickSaveEnabled);
    seQuickSavePeriod->setValue(db->QuickSavePeriod);
    seStrFldsWidth->setValue(db->StrFldsWidth);
    chDetectErroneousObjects->setChecked(db->DetectErroneousObjects);
    // Called directly because toggled is emitted on a change of state alone: a box that already
    // had the loaded value would leave the folder controls as they were.
    UpdateQuickSaveEnabling();
    lvEvents->clear();
    for (const QString& name : db->GetEvents()) {
        auto* item = new QListWidgetItem(name, lvEvents);
        item->setFlags(item->flags() | Qt::ItemIsEditable);
    }
    chEventsRegistered->setChecked(db->EventsRegistered());
    UpdateEventsEnabling();
    FillDatabaseNames();
}

// Rebuilds the drop-down list of the database name from the other registrations and the alias
// file, leaving the typed name as it is. The registration being edited is not offered as a choice.
void TfmIBRegDBOptions::FillDatabaseNames()
{
    QList<TIFDatabase*> registered;
    if (TMetaDatabases* databases = dmGlobal() ? dmGlobal()->GetDatabases() : nullptr)
        for (int32_t i = 0; i < databases->Count(); ++i)
            if (auto* db = qobject_cast<TIFDatabase*>(databases->GetItem(i)); db && db != Registered())
                registered.append(db);
    // The registration's host and port decide which names are offered; the working copy stands in
    // when there is no registration.
    TIFDatabase* own = Registered() ? Registered() : Working();
    // A locator that has been set takes precedence over DefaultAliasFile. An empty result means
    // that no alias file is read.
    const QString aliasFile = !own ? QString() : AliasFileLocator ? AliasFileLocator(own) : DefaultAliasFile(own);
    if (!own)
        return;
    const QStringList names = HostDatabaseNames(QString::fromUtf8(own->GetHost()), QString::fromUtf8(own->GetPort()),
                                                registered, aliasFile);
    const QString text = cbDBName->currentText();
    // Clearing and refilling would emit change signals for a name the user has not altered. The
    // text was saved above because clear() also empties the edit field.
    const QSignalBlocker block(cbDBName);
    cbDBName->clear();
    cbDBName->addItems(names);
    cbDBName->setEditText(text);
}

void TfmIBRegDBOptions::UpdateQuickSaveEnabling()
{
    const bool on = chQuickSave->isChecked();
    seQuickSavePeriod->setEnabled(on);
    for (QWidget* widget : {static_cast<QWidget*>(laQuickSaveDir), static_cast<QWidget*>(edQuickSaveDir)})
        widget->setEnabled(on);
    // The button is found through the label's RowButton property; if the property is unset, the
    // cast gives null and the step is skipped.
    if (auto* button = qobject_cast<QWidget*>(laQuickSaveDir->property("RowButton").value<QObject*>()))
        button->setEnabled(on);
}

void TfmIBRegDBOptions::UpdateEventsEnabling()
{
    // Events are registered on the registration's own connection.
    const bool connected = Registered() && Registered()->GetConnected();
    for (QWidget* widget : {static_cast<QWidget*>(lvEvents), static_cast<QWidget*>(buAddEvent),
                            static_cast<QWidget*>(buRemoveEvent), static_cast<QWidget*>(chEventsRegistered)})
        widget->setEnabled(connected);
}

// Also runs in the middle of an edit, when ProbeCopy brings the working copy up to date, so it
// must bear being repeated and must not assume that the dialog is closing.
void TfmIBRegDBOptions::SaveToDatabase(TMetaDatabase* database)
{
    TfmBaseRegDBOptions::SaveToDatabase(database);
    auto* db = qobject_cast<TIFDatabase*>(database);
    if (!db)
        return;
    db->SetName(cbDBName->currentText().trimmed().toUtf8());
    db->SetCharSet(cbDBCharset->currentText().toUtf8());
    // A typed password is stored (enciphered by the repository); none when empty.
    db->SetStorePasswords(db->GetProtocol() == Embedded || !db->GetPassword().isEmpty());
    // Kept by the database only while its login prompt is off.
    db->SetEncryptionPassword(edEncryptionPassword->text().toUtf8());
    db->SortByPrimaryKey = chSortByPrimaryKey->isChecked();
    db->SetCapitalizeNames(chCapitalizeNames->isChecked());
    db->SupportIB6 = chSupportIB6->isChecked();
    db->SetQuoteReserved(chQuoteReserved->isChecked());
    db->DisconnectWithHost = chDisconnectWithHost->isChecked();
    // Starts from the flags the database already has and changes just those in kSysOptions, so
    // flags without a check box survive the save.
    TSystemObjectOptions system = db->SystemObjectOptions();
    for (const TSysOption& entry : kSysOptions)
        system.setFlag(entry.Option, (this->*entry.Box)->isChecked());
    db->SetSystemObjectOptions(system);
    db->EditTrSystemTables = chEditTrSystemTables->isChecked();
    db->ShowSystemTablesInPerf = chShowSystemTablesInPerf->isChecked();
    // Memos nobody has edited are not written back. The lines are cleaned again here because a
    // save can come while a memo still has the focus, before CleanMemo has run for it.
    if (TransactParamsEdited) {
        db->SetDataTransactProps(CleanTransactionParams(meDataTransact->toPlainText().split(QLatin1Char('\n'))));
        db->SetMetaTransactProps(CleanTransactionParams(meMetaTransact->toPlainText().split(QLatin1Char('\n'))));
    }
    // A negative tag means that no listed kind is selected; the stored kind is then kept.
    if (rgDataTransact->SelectedTag() >= 0)
        db->SetDataTransact(rgDataTransact->SelectedTag());
    if (rgMetaTransact->SelectedTag() >= 0)
        db->SetMetaTransact(rgMetaTransact->SelectedTag());
    db->TrimCharFields = chTrimCharFields->isChecked();
    db->SetAutoCommit(chAutoCommit->isChecked());
    db->UseBoolean = chUseBoolean->isChecked();
    db->SetRequired = chSetRequired->isChecked();
    db->SetReadOnly = chSetReadOnly->isChecked();
    db->GetDefaults = chGetDefaults->isChecked();
    db->GetRecordCountBeforeHand = chGetRecordCount->isChecked();
    db->ProtectedEdit = chProtectedEdit->isChecked();
    db->QuickSaveDirectory = edQuickSaveDir->text().toUtf8();
    db->QuickSaveEnabled = chQuickSave->isChecked();
    db->QuickSavePeriod = seQuickSavePeriod->value();
    db->StrFldsWidth = seStrFldsWidth->value();
    db->DetectErroneousObjects = chDetectErroneousObjects->isChecked();
    QStringList events;
    // Names are trimmed and blank rows skipped, so a row created with Add and left unnamed is not
    // saved.
    for (int i = 0; i < lvEvents->count(); ++i)
        if (const QString name = lvEvents->item(i)->text().trimmed(); !name.isEmpty())
            events.append(name);
    db->SetEvents(events);
    // A disabled box counts as unchecked. As UpdateEventsEnabling disables it without a
    // connection, saving while disconnected stores false.
    db->SetEventsRegistered(chEventsRegistered->isEnabled() && chEventsRegistered->isChecked());
}

// Removes the lines that CleanTransactionParams rejects. The text is replaced just when something
// was dropped, because setPlainText resets the cursor and undo history and raises textChanged,
// which would mark untouched parameters as edited.
void TfmIBRegDBOptions::CleanMemo(QPlainTextEdit* memo)
{
    const QStringList lines = memo->toPlainText().split(QLatin1Char('\n'));
    QStringList kept = CleanTransactionParams(lines);
    if (kept != lines)
        memo->setPlainText(kept.join(QLatin1Char('\n')));
}

// Watches focus changes alone: entering the name box marks the name as entered, leaving it starts
// the delayed charset read, and leaving a transaction memo cleans it. Each event still goes on to
// the base, whose answer is returned.
bool TfmIBRegDBOptions::eventFilter(QObject* watched, QEvent* event)
{
    const bool nameBox = watched == cbDBName || watched == cbDBName->lineEdit();
    if (nameBox && event->type() == QEvent::FocusIn)
        NameEntered = true;
    else if (nameBox && event->type() == QEvent::FocusOut && !Loading())
        CharsetTimer->start();
    else if ((watched == meDataTransact || watched == meMetaTransact) && event->type() == QEvent::FocusOut)
        CleanMemo(static_cast<QPlainTextEdit*>(watched));
    return TfmBaseRegDBOptions::eventFilter(watched, event);
}

// A name without a host part belongs to the host shown in the pane. Otherwise the two hosts are
// compared without regard to case, so a name whose host parses as "srv" matches a pane showing
// "SRV".
bool TfmIBRegDBOptions::NameOnOwnHost(const QString& name) const
{
    QString host, port, path;
    TProtocol protocol = Local;
    ParseConnectionString(name.trimmed(), host, port, protocol, path);
    return host.isEmpty() || host.compare(frmDBConnect->GetHostName(), Qt::CaseInsensitive) == 0;
}

// Writes the current control values into the working copy, which must exist, and returns a new
// object with the same settings. The probe therefore sees what the user has typed, saved or not.
// The object has no owner; callers pass it straight to Probe.
TIFDatabase* TfmIBRegDBOptions::ProbeCopy()
{
    SaveToDatabase(Working());
    TIFDatabase* copy = CreateMetaObject<TIFDatabase>(nullptr);
    copy->AssignSettings(Working());
    return copy;
}

// Both charset reads on request and connection tests come through here. FProbing goes along with
// the call, and the callers look at it before they start another probe.
std::shared_ptr<TDatabaseProbeResult> TfmIBRegDBOptions::Probe(TIFDatabase* copy, bool readCharsets, bool quiet)
{
    return RunDatabaseProbe(this, copy, readCharsets, quiet, FProbing);
}

void TfmIBRegDBOptions::LoadServerCharsets()
{
    TIFDatabase* db = Registered();
    if (!db || FCharsetsRead)
        return;
    // Set before the read begins, so showing the dialog again while the probe runs does not start
    // a second one. A failed read is not repeated from here either.
    FCharsetsRead = true;
    // A connected registration that already knows its charsets answers at once, without a probe.
    if (db->GetConnected() && !db->Charsets().isEmpty()) {
        SetCharsetItems(db->Charsets());
        return;
    }
    // Read in the background: the dialog stays usable, and a dialog closed meanwhile
    // leaves the worker to end by itself.
    TIFDatabase* copy = CreateMetaObject<TIFDatabase>(nullptr);
    copy->AssignSettings(db);
    const QString charset = QString::fromUtf8(db->GetCharSet());
    StartDatabaseProbe(this, copy, true, [this, charset](const std::shared_ptr<TDatabaseProbeResult>& result) {
        // Read when the answer arrives, not when the probe starts, so a charset the user picked
        // meanwhile is kept. The charset stored in the registration is used just when the box is
        // empty.
        const QString current = cbDBCharset->currentText();
        // A failed probe or an empty answer falls back to the built-in list, so the box offers
        // more than NONE even when the server cannot be reached.
        SetCharsetItems(!result->Error && !result->Charsets.isEmpty() ? result->Charsets : DefaultCharsets());
        SelectCharset(current.isEmpty() ? charset : current);
        emit CharsetsLoaded();
    });
}

// Fetches the charset list and the database's own default charset, then selects that default. The
// timer calls it with quiet set to true, the Get Default button with false.
void TfmIBRegDBOptions::GetDefaultCharset(bool quiet)
{
    if (!CharsetReadDue(quiet, NameEntered, FProbing, cbDBName->currentText()))
        return;
    // Credentials go unasked only to the registration's own host.
    if (quiet && !NameOnOwnHost(cbDBName->currentText()))
        return;
    const std::shared_ptr<TDatabaseProbeResult> result = Probe(ProbeCopy(), true, quiet);
    if (!CharsetReadAnswered(result.get(), quiet, cbDBCharset))
        return;
    // The list has to be replaced before the selection, since SelectCharset finds listed names
    // alone. An empty list leaves the present entries in place.
    if (!result->Charsets.isEmpty())
        SetCharsetItems(result->Charsets);
    SelectCharset(result->DefaultCharset);
}

// Tests the values as they stand in the controls, without reading charsets. A second request while
// a probe is running is ignored, and a null result is not reported.
void TfmIBRegDBOptions::TestConnection()
{
    if (FProbing)
        return;
    if (const std::shared_ptr<TDatabaseProbeResult> result = Probe(ProbeCopy(), false, false))
        ReportTestConnection(*result);
}

void TfmIBRegDBOptions::showEvent(QShowEvent* event)
{
    TfmBaseRegDBOptions::showEvent(event);
    // Deferred to the event loop so that showing the dialog is not held up by the read. With the
    // dialog as context object, the call is dropped if the dialog is destroyed first.
    if (ReadCharsetsOnShow && !FCharsetsRead && Registered())
        QTimer::singleShot(0, this, [this] { LoadServerCharsets(); });
}

void TfmIBRegDBOptions::done(int result)
{
    // Stops a pending charset read, which would otherwise start a probe from a dialog that is
    // closing.
    NameEntered = false;
    CharsetTimer->stop();
    // Every way of closing: the quick-save folder must exist while quick save is on.
    const QString folder = edQuickSaveDir->text().trimmed();
    // The empty case must be tested first: QDir treats an empty path as the current directory,
    // which would pass as an existing folder. Either error is just reported, and the dialog closes
    // with the given result all the same.
    if (chQuickSave->isChecked() && folder.isEmpty())
        ErrorMessage(Loc("sQSaveDirEmptyFmt", "Quick save directory is Empty"));
    else if (chQuickSave->isChecked() && !QDir(folder).exists() && !QDir().mkpath(folder))
        ErrorMessage(Loc("sQSaveDirErrorFmt", "Error on create Quick save directory: \r%s")
                         .replace(QStringLiteral("%s"), folder));
    TfmBaseRegDBOptions::done(result);
}

// An alias file is looked for just when the database has a registered, local, identified Firebird
// host. An empty result tells the callers that there is no file to read or update.
QString TfmIBRegDBOptions::DefaultAliasFile(TIFDatabase* database) const
{
    TIFHost* host = database ? FindDatabaseHost(database) : nullptr;
    // The root of a host that is not identified would be asked of the server.
    if (!host || !host->IsLocalServer() || !host->IsIdentified() || host->GetServerKind() != skFirebird)
        return {};
    return GetAliasesFileName(host);
}

// Carries a changed alias or database name over into the server's alias file. It compares the
// former values with the registration, so the registration must already hold the new ones when
// this is called.
void TfmIBRegDBOptions::RegistrationSaved(const QByteArray& oldAlias, const QByteArray& oldName)
{
    TIFDatabase* db = Registered();
    if (!db || (oldAlias == db->GetAlias() && oldName == db->GetName()))
        return;
    const QString file = AliasFileLocator ? AliasFileLocator(db) : DefaultAliasFile(db);
    if (file.isEmpty())
        return;
    // Only an entry the file holds for the former alias follows the registration.
    QFile in(file);
    if (!in.open(QIODevice::ReadOnly))
        return;
    TRecpectfulStringList lines;
    lines.SetText(in.readAll());
    // Closed before WriteAliasEntry is given the same path.
    in.close();
    const QString old = QString::fromUtf8(oldAlias);
    const bool listed = std::any_of(lines.Lines.begin(), lines.Lines.end(), [&](const QString& line) {
        return AliasOfEntry(line).compare(old, Qt::CaseInsensitive) == 0;
    });
    if (!listed)
        return;
    AliasFileError.clear();
    // A failed write ends in a warning with the error text; the registration itself is not rolled
    // back.
    if (!WriteAliasEntry(file, old, QString::fromUtf8(db->GetAlias()), ExtractDatabasePath(QString::fromUtf8(db->GetName())),
                         &AliasFileError))
        WarningMessage(AliasFileError);
}

// With a registration already set, this is the plain modal run of the base. Otherwise the dialog
// came from the form creator: it takes the database it was given or, failing that, the one
// selected in the explorer, and performs the whole edit with saving and notification. Without any
// database it answers Rejected.
int TfmIBRegDBOptions::exec()
{
    if (RegisteredDatabase())
        return TfmBaseRegDBOptions::exec();
    auto* database = qobject_cast<TIFDatabase*>(Database.data());
    if (!database)
        if (IExplorerWindow* explorer = GetExplorerWindow())
            database = qobject_cast<TIFDatabase*>(explorer->SelectedDatabase());
    if (!database)
        return QDialog::Rejected;
    bool reconnect = false;
    bool refresh = false;
    // Taken before the edit, which can change both; the explorer is told the former alias and host
    // text along with the changed registration.
    const QString oldAlias = QString::fromUtf8(database->GetAlias());
    const QString oldHostText = GetDatabaseDisplayName(database);
    if (!EditDatabase(database, true, reconnect, refresh, FoundOption ? &*FoundOption : nullptr))
        return QDialog::Rejected;
    if (dmGlobal())
        dmGlobal()->SaveRepository();
    if (IExplorerWindow* explorer = GetExplorerWindow()) {
        explorer->RegistrationChanged(database, oldAlias, oldHostText);
        // The dialog reconnects on its own just when its creator asked for that through
        // ReconnectItself; EditDatabaseRegistration below has no such condition.
        if (reconnect && ReconnectItself)
            explorer->ConnectDatabase(database, true);
    }
    return QDialog::Accepted;
}

// Runs the edit and leaves the follow-up to the caller: reconnect and refresh report what is
// needed, and the repository is not saved here. Both flags are cleared first, so they are defined
// even for a null database.
bool ShowRegDBOptions(TIFDatabase* database, bool& reconnect, bool& refresh)
{
    reconnect = refresh = false;
    if (!database)
        return false;
    std::unique_ptr<TfmIBRegDBOptions> dialog(CreateForm<TfmIBRegDBOptions>());
    return dialog->EditDatabase(database, true, reconnect, refresh);
}

bool ShowRegDBOptionsAtOption(TIFDatabase* database, bool& reconnect, bool& refresh, const TFoundOption& option)
{
    reconnect = refresh = false;
    if (!database)
        return false;
    std::unique_ptr<TfmIBRegDBOptions> dialog(CreateForm<TfmIBRegDBOptions>());
    return dialog->EditDatabase(database, true, reconnect, refresh, &option);
}

// Passes false where the other functions pass true to EditDatabase, and drops the reconnect and
// refresh answers. Saving the repository is left to the caller.
bool RegisterDatabaseWithOptions(TIFDatabase* database)
{
    if (!database)
        return false;
    bool reconnect = false;
    bool refresh = false;
    std::unique_ptr<TfmIBRegDBOptions> dialog(CreateForm<TfmIBRegDBOptions>());
    return dialog->EditDatabase(database, false, reconnect, refresh);
}

// Complete edit of an existing registration: on OK it saves the repository, tells the explorer and
// reconnects if the edit calls for it. A null option opens the dialog without aiming at a
// particular control.
bool EditDatabaseRegistration(TIFDatabase* database, const TFoundOption* option)
{
    if (!database)
        return false;
    std::unique_ptr<TfmIBRegDBOptions> dialog(CreateForm<TfmIBRegDBOptions>());
    bool reconnect = false;
    bool refresh = false;
    // Both texts must be read before EditDatabase, which can overwrite the values they come from.
    const QString oldAlias = QString::fromUtf8(database->GetAlias());
    const QString oldHostText = GetDatabaseDisplayName(database);
    if (!dialog->EditDatabase(database, true, reconnect, refresh, option))
        return false;
    if (dmGlobal())
        dmGlobal()->SaveRepository();
    if (IExplorerWindow* explorer = GetExplorerWindow()) {
        explorer->RegistrationChanged(database, oldAlias, oldHostText);
        if (reconnect)
            explorer->ConnectDatabase(database, true);
    }
    return true;
}

// Finds the page of a control by building a dialog that is not shown and searching its widgets by
// object name, without regard to case. The page index in the result can be used in a dialog opened
// later, because the pages are created in the same order.
TFoundOption FindRegDBOption(const QString& controlName)
{
    TFoundOption option;
    option.ControlName = controlName;
    std::unique_ptr<TfmIBRegDBOptions> dialog(CreateForm<TfmIBRegDBOptions>());
    QWidget* control = nullptr;
    for (QWidget* widget : dialog->findChildren<QWidget*>())
        if (widget->objectName().compare(controlName, Qt::CaseInsensitive) == 0) {
            control = widget;
            break;
        }
    // The name may be that of a page itself. For any other control the enclosing page is looked
    // up.
    TTabSheet* sheet = qobject_cast<TTabSheet*>(control);
    if (!sheet && control)
        sheet = TfmDialogTree::FindParentTabSheet(control);
    if (sheet)
        option.PageIndex = sheet->PageIndex();
    // True when the name was a page, so there is no control to point at, and also when nothing was
    // found and both are null. "tsGrid" gives the Grid page with an empty control name, while
    // "chUseBoolean" gives the same page and keeps the name.
    if (sheet == control)
        option.ControlName.clear();
    return option;
}

// A name that leads to no page gives a negative index; the dialog then opens without a target
// instead of failing.
bool EditDatabaseRegistrationAtControl(TMetaDatabase* database, const QString& controlName)
{
    const TFoundOption option = FindRegDBOption(controlName);
    return EditDatabaseRegistration(qobject_cast<TIFDatabase*>(database), option.PageIndex >= 0 ? &option : nullptr);
}

void InstallDatabaseRegistrationInfo()
{
    // The creator just prepares the dialog and returns it; the caller runs it and is responsible
    // for its lifetime. The values stored here are picked up by exec() when no registration has
    // been set. An owner that is not a widget gives a dialog without a parent.
    RegisterFormCreator(creators::kDatabaseRegistrationInfo, [](TRegistrationInfoRequest& request) -> QObject* {
        auto* dialog = CreateForm<TfmIBRegDBOptions>(qobject_cast<QWidget*>(request.Owner));
        dialog->Database = request.Database;
        if (request.FoundOption)
            dialog->FoundOption = *request.FoundOption;
        dialog->ReconnectItself = request.ReconnectItself;
        return dialog;
    });
}

void RemoveDatabaseRegistrationInfo()
{
    UnregisterFormCreator(creators::kDatabaseRegistrationInfo);
}

} // namespace harlock
