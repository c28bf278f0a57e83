/*
 * Runs the environment options dialog on a private copy of the program's settings, which reaches
 * the program only through OK or Apply. FormCreate fills that copy and builds the pages; while
 * they are built, load and save pairs that tie controls to settings are collected in FBindings.
 * LoadControls runs the loads to fill the controls, SaveControls runs the saves to write them
 * back, and the resets change the copy and load again. OK and Apply share one order: validate the
 * controls, save them into the copy, compare the monitor options, commit, then update the open
 * windows.
 */
#include "settingsdialogs/BaseOptionsF.h"

#include "foundation/locale/LanguageSource.h"
#include "platform/DeferredDeleteHold.h"
#include "foundation/util/TolvCommonFunx.h"
#include "settings/BaseOptions.h"
#include "settings/EnvOptions.h"
#include "settings/GlobalShortcuts.h"
#include "settings/GridOptions.h"
#include "settings/ToolGroupOptions.h"
#include "settings/IBOptions.h"
#include "settings/SettingsNotifier.h"
#include "settingsdialogs/ShortCutEditF.h"
#include "settingsdialogs/OptionsControls.h"
#include "shell/BaseChildF.h"
#include "shell/BaseF.h"
#include "shell/BaseMainF.h"
#include "shell/CommonFunx.h"
#include "shell/dialogs/OkCancelFr.h"
#include "shell/dialogs/dnDialogs.h"
#include "widgets/core/Controls.h"
#include "widgets/editors/Editors.h"
#include "widgets/pages/PageControl.h"
#include "widgets/treelist/TreeList.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QStyle>
#include <QFontComboBox>
#include <QTableWidget>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QHash>
#include <QMenu>
#include <QMetaProperty>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QToolButton>
#include <QFrame>
#include <QHeaderView>
#include <QVBoxLayout>

#include <limits>

namespace harlock {

namespace {

// The dynamic property under which AddOptionsPage stores a sheet's category id and GetCategoryId
// reads it back. A sheet without the property reads as 0.
constexpr char CategoryProperty[] = "OptionsCategoryId";
// The index of the shortcut a row of the shortcut tree stands for (absent on group rows).
constexpr int ShortcutRole = Qt::UserRole + 0x31;

// Gives the vertical layout that a page or group box stacks its controls in, making it on first
// use, so callers need not care whether the host was prepared. A host has to come with no layout
// or with a vertical one, since Qt does not install a second layout on a widget that has one.
QVBoxLayout* HostLayout(QWidget* host)
{
    if (auto* box = qobject_cast<QVBoxLayout*>(host->layout()))
        return box;
    auto* box = new QVBoxLayout(host);
    box->setContentsMargins(8, 8, 8, 8);
    box->setSpacing(4);
    // The stretch takes up the spare height, so the controls of a page stay together at the top.
    // AddWidget counts on it being the last item of a sheet's layout; group boxes get none.
    if (qobject_cast<TTabSheet*>(host))
        box->addStretch(1);
    return box;
}

// Whether two groups hold the same value in every published property, sub-groups included.
bool SameOptions(const QObject* a, const QObject* b)
{
    // Two missing groups count as the same; one missing and one present count as different.
    if (!a || !b)
        return a == b;
    const QMetaObject* meta = a->metaObject();
    // Starts after the properties of QObject itself, so a differing objectName does not make two
    // groups differ.
    for (int i = QObject::staticMetaObject.propertyCount(); i < meta->propertyCount(); ++i) {
        const QMetaProperty property = meta->property(i);
        const QVariant left = property.read(a);
        // Read by name and not by index, so the two objects may be of different classes. A
        // property that b lacks reads as an invalid value, which differs from any valid one.
        const QVariant right = b->property(property.name());
        auto* leftObject = left.value<QObject*>();
        // A sub-group is compared by its contents. Comparing the pointers would report a
        // difference for two separate settings objects even when each value in them is equal.
        if (leftObject || right.value<QObject*>()) {
            if (!SameOptions(leftObject, right.value<QObject*>()))
                return false;
        } else if (left != right) {
            return false;
        }
    }
    return true;
}

// The localization defaults, with the "Languages" folder of the program as the default folder.
void ResetLocalization(TAppLocalization* localization)
{
    // The defaults go in first and the folder after them, so that the folder set here is the one
    // that stays.
    localization->SetDefaults();
    localization->SetDefaultDir(QDir(GetAppDirectory()).filePath(QStringLiteral("Languages")).toUtf8());
}

} // namespace

// Only sets up the window and the buttons. The pages wait for FormCreate, because their bindings
// keep a pointer to the settings copy that is made there.
TfmBaseOptions::TfmBaseOptions(QWidget* parent) : TfmDialogTree(parent)
{
    setObjectName(QStringLiteral("fmBaseOptions"));
    setWindowTitle(Loc("sEnvironmentOptionsCaption", "Environment Options"));
    resize(640, 480);

    // The first callback tells whether the page on show can be reset, the next two ask their
    // question before they reset, and the last applies the options while the dialog stays open.
    AddDefaultsButtons([this] { return CanResetCurrent(); }, [this] { ResetCurrentCategoryClick(); }, [this] { ResetAllCategoriesClick(); },
                       [this] { ApplyClick(); });
}

// A cancelled dialog has already been through this call in done, so it can run twice for the same
// dialog.
TfmBaseOptions::~TfmBaseOptions()
{
    // Closed without OK or Apply: the program keeps the languages it had.
    RestoreRunningLanguage();
}

void TfmBaseOptions::InitHelpContext()
{
    HelpContext = 11110;
}

// The order matters: the settings copy has to exist before BuildPages, because the bindings
// capture its raw pointer. Replacing FSettings later, without building the pages again, would
// leave each of those bindings pointing at a deleted object.
void TfmBaseOptions::FormCreate()
{
    ShortcutsChanged = false;
    FSettings = CreateSettings();
    // Without program settings the dialog still opens, showing the values that CreateSettings came
    // with; CommitSettings then has nowhere to write and returns.
    if (TIBAppSettings* global = GetAppSettings())
        FSettings->Assign(global);
    BuildPages();
    // The adjusting step runs when the pages are complete and before the base class does its own
    // part, so it can still change what was built.
    AdjustPages();
    TfmDialogTree::FormCreate();
    // Room for the captions of the third tree level.
    paTree->setFixedWidth(180);
    RestartNoteShown = false;
}

// Makes a page that can be reset and filled: the category id decides which branch of
// ResetCurrentCategory serves the page, and the layout made here is what AddWidget and
// BuildShortcutsPage expect to find.
TTabSheet* TfmBaseOptions::AddOptionsPage(const QString& name, const QString& caption, int tag,
                                          int categoryId, int helpContext)
{
    TTabSheet* sheet = AddPage(name, caption, tag, -1, helpContext);
    sheet->setProperty(CategoryProperty, categoryId);
    HostLayout(sheet);
    return sheet;
}

// On a page the widget goes in just before the closing stretch. A sheet with three controls has
// four layout items, so the new one is put at index 3 and the stretch moves to 4. In a group box,
// which has no stretch, it is simply appended.
void TfmBaseOptions::AddWidget(QWidget* host, QWidget* widget)
{
    QVBoxLayout* box = HostLayout(host);
    if (qobject_cast<TTabSheet*>(host))
        box->insertWidget(box->count() - 1, widget);
    else
        box->addWidget(widget);
}

// The returned box can itself be the host of AddCheck, AddSpin or AddRadio, which is how the
// nested controls of a page are made. Its layout is created here already, without a stretch.
QGroupBox* TfmBaseOptions::AddGroup(QWidget* page, const QString& name, const QString& caption)
{
    auto* group = new QGroupBox(caption, page);
    group->setObjectName(name);
    HostLayout(group);
    AddWidget(page, group);
    return group;
}

// Pairs run in the order they are registered, both on loading and on saving. A binding that reads
// or changes another control therefore has to be registered after that control's own.
void TfmBaseOptions::Bind(std::function<void()> load, std::function<void()> save)
{
    FBindings.append({std::move(load), std::move(save)});
}

// Ties a box to a bool. The option is a function that returns a reference, so the field is looked
// up anew at each load and save and no address inside the settings is kept. With inverted set, the
// box shows the opposite of the stored value.
QCheckBox* TfmBaseOptions::AddCheck(QWidget* host, const QString& name, const QString& caption,
                                    std::function<bool&()> option, bool inverted)
{
    auto* box = new QCheckBox(caption, host);
    box->setObjectName(name);
    AddWidget(host, box);
    // The comparison with inverted flips the value both ways. For an inverted option stored as
    // true, true != true gives a clear box; saving the clear box, false != true gives true again.
    Bind([box, option, inverted] { box->setChecked(option() != inverted); },
         [box, option, inverted] { option() = box->isChecked() != inverted; });
    return box;
}

// Adds a labelled number row and binds it. The spin box holds values to its range, so a stored
// number outside it is shown, and saved back, as the nearest bound: with 1 to 100, a stored 250
// becomes 100.
QSpinBox* TfmBaseOptions::AddSpin(QWidget* host, const QString& name, const QString& caption, int minimum,
                                  int maximum, std::function<int32_t&()> option)
{
    auto* row = new QWidget(host);
    auto* layout = Unpadded(new QHBoxLayout(row));
    auto* label = new QLabel(caption, row);
    // The label takes the control's name with the first two letters replaced, so
    // edCellTextMaxLineCount gets laCellTextMaxLineCount. UpdateEnabling finds labels by names
    // formed this way, so renaming a control also affects that lookup.
    label->setObjectName(QStringLiteral("la") + name.mid(2));
    auto* spin = new QSpinBox(row);
    spin->setObjectName(name);
    spin->setRange(minimum, maximum);
    label->setBuddy(spin);
    layout->addWidget(label);
    layout->addWidget(spin);
    layout->addStretch(1);
    AddWidget(host, row);
    Bind([spin, option] { spin->setValue(option()); }, [spin, option] { option() = spin->value(); });
    return spin;
}

// Binds a radio group by the tag of the chosen item and not by its position, so items can be
// reordered without changing what is stored. Reading and writing go through a getter and a setter,
// which suits options that have no plain field to refer to.
TTaggedRadioGroup* TfmBaseOptions::AddTaggedGroup(QWidget* host, const QString& name, const QString& caption,
                                                  const QList<QPair<QString, int>>& items, std::function<int()> get,
                                                  std::function<void(int)> set, int limit)
{
    auto* group = new TTaggedRadioGroup(host, name, caption);
    group->SetTaggedItems(items);
    AddWidget(host, group);
    Bind([group, get] { group->SelectTag(get()); },
         [group, set, limit] {
             const int tag = group->SelectedTag();
             // A tag below 0 or at the limit or above is not written, so the setting keeps its
             // earlier value.
             if (tag >= 0 && tag < limit)
                 set(tag);
         });
    return group;
}

// Creates the pages with their controls and bindings but loads no values; LoadControls does that
// later. The small accessors at the top are copied into the bindings, which outlive this call, so
// they capture the settings pointer by value.
void TfmBaseOptions::BuildPages()
{
    TBaseAppSettings* s = FSettings.get();
    // Each accessor asks the settings for the group at every call. Nothing here holds on to a
    // group's address, so a group may be filled anew between a load and a save.
    auto prefs = [s]() -> TBaseEnvPreferences& { return *s->GetEnvPreferences(); };
    auto conf = [s]() -> TBaseConfirmations& { return *s->GetConfirmations(); };
    auto windows = [s]() -> TBaseWindows& { return *s->GetWindows(); };
    auto tools = [s]() -> TBaseToolOptions& { return *s->GetTools(); };
    auto explorer = [s]() -> TBaseDBExplorerOptions& { return *s->GetDBExplorer(); };

    // Preferences
    tsPreferences = AddOptionsPage(QStringLiteral("tsPreferences"), Loc("sPreferences", "Preferences"), 1000,
                                   ciPreferences, 11111);
    chSplash = AddCheck(tsPreferences, QStringLiteral("chSplash"), Loc("sShowSplash", "Show splash screen at startup"),
                        [prefs]() -> bool& { return prefs().ShowSplash; });
    chSaveDesktop = AddCheck(tsPreferences, QStringLiteral("chSaveDesktop"),
                             Loc("sRestoreDesktop", "Restore desktop on connection to database"),
                             [prefs]() -> bool& { return prefs().SaveDesktop; });
    chNotRestoreIfNoRefresh = AddCheck(
        tsPreferences, QStringLiteral("chNotRestoreIfNoRefresh"),
        Loc("sNotRestoreIfNoRefresh",
            "Do not restore if 'Refresh objects on connection' database registration option is off"),
        [prefs]() -> bool& { return prefs().NotRestoreDesktopIfNoRefresh; });
    if (auto* box = qobject_cast<QVBoxLayout*>(tsPreferences->layout())) {
        // Indented under the box that enables it.
        auto* indent = new QWidget(tsPreferences);
        auto* row = new QHBoxLayout(indent);
        row->setContentsMargins(18, 0, 0, 0);
        // The position is read before the box is taken out, because indexOf gives -1 for a widget
        // that is no longer in the layout, and inserting at -1 would put the row below the closing
        // stretch.
        const int at = box->indexOf(chNotRestoreIfNoRefresh);
        box->removeWidget(chNotRestoreIfNoRefresh);
        row->addWidget(chNotRestoreIfNoRefresh);
        box->insertWidget(at, indent);
    }
    // Inverted: the caption speaks of disabling while the option speaks of allowing, so a ticked
    // box stores MultiInstances as false.
    chDisableMultiInsts = AddCheck(tsPreferences, QStringLiteral("chDisableMultiInsts"),
                                   Loc("sDisableMultiInsts", "Disable multiple instances"),
                                   [prefs]() -> bool& { return prefs().MultiInstances; }, true);
    chShowDesktopPanel = AddCheck(tsPreferences, QStringLiteral("chShowDesktopPanel"),
                                  Loc("sShowDesktopPanel", "Show desktop panel (for MDI environment only)"),
                                  [prefs]() -> bool& { return prefs().ShowDesktopPanel; });
    // Has no binding. The button acts on the toolbars at once when clicked, and Cancel does not
    // take that back.
    buResetToolBars = Named(
        "buResetToolBars",
        new QPushButton(Loc("sResetToolBars", "Reset all toolbars and menus"), tsPreferences));
    buResetToolBars->setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Fixed);
    AddWidget(tsPreferences, buResetToolBars);
    connect(buResetToolBars, &QPushButton::clicked, this, &TfmBaseOptions::ResetToolBarsClick);
    // Kept for the layout of the page; the passwords are always kept encrypted.
    chEncPasswords =
        Named("chEncPasswords",
              new QCheckBox(Loc("sEncPasswords", "Encrypted passwords"), tsPreferences));
    // Hidden and without a binding, so loading and saving pass it by.
    chEncPasswords->hide();
    // UpdateEnabling reads controls of pages that are built further down. No box wired to it may
    // be toggled until BuildPages is through, or it would reach controls that do not exist yet.
    connect(chSaveDesktop, &QCheckBox::toggled, this, [this] { UpdateEnabling(); });

    // Confirmations
    tsConfirmations = AddOptionsPage(QStringLiteral("tsConfirmations"), Loc("sConfirmations", "Confirmations"),
                                     2000, ciConfirmations, 11112);
    chObjectSave = AddCheck(tsConfirmations, QStringLiteral("chObjectSave"),
                            Loc("sConfirmObjectSave", "Confirm saving the object (or document) upon closing the editor"),
                            [conf]() -> bool& { return conf().SaveObject; });
    chObjectDrop = AddCheck(tsConfirmations, QStringLiteral("chObjectDrop"),
                            Loc("sConfirmObjectDrop", "Confirm &dropping of object"),
                            [conf]() -> bool& { return conf().DropObject; });
    chExit = AddCheck(tsConfirmations, QStringLiteral("chExit"), Loc("sConfirmExit", "Confirm e&xit from Dunmere"),
                      [conf]() -> bool& { return conf().AppExit; });
    chSuccess = AddCheck(tsConfirmations, QStringLiteral("chSuccess"),
                         Loc("sConfirmSuccess", "Confirm s&uccessful compilation"),
                         [conf]() -> bool& { return conf().SuccessCompile; });
    // Hidden but still bound, so the stored value is read into the box and written back unchanged.
    chSuccess->hide();
    chTranCommit =
        Named("chTranCommit", new QCheckBox(Loc("sConfirmTranCommit", "Confirm transaction commit"),
                                            tsConfirmations));
    AddWidget(tsConfirmations, chTranCommit);
    chTranRollback = Named(
        "chTranRollback", new QCheckBox(Loc("sConfirmTranRollback", "Confirm transaction rollback"),
                                        tsConfirmations));
    AddWidget(tsConfirmations, chTranRollback);
    // The two boxes share one pair of functions because they are flags of a single set, which has
    // no bool that AddCheck could refer to.
    Bind(
        [this, conf] {
            chTranCommit->setChecked(conf().TranConfirmations.testFlag(TBaseConfirmations::etcTranCommit));
            chTranRollback->setChecked(conf().TranConfirmations.testFlag(TBaseConfirmations::etcTranRollback));
        },
        [this, conf] {
            // Starts from an empty set, so after saving it can hold nothing but these two flags.
            // The monitor operations are handled differently: there each box changes its own flag
            // inside the stored set.
            TBaseConfirmations::TTranConfirmations set;
            set.setFlag(TBaseConfirmations::etcTranCommit, chTranCommit->isChecked());
            set.setFlag(TBaseConfirmations::etcTranRollback, chTranRollback->isChecked());
            conf().TranConfirmations = set;
        });
    cbConfirmDeletingRecords = AddCheck(tsConfirmations, QStringLiteral("cbConfirmDeletingRecords"),
                                        Loc("sConfirmDeletingRecords", "Confirm deleting records"),
                                        [conf]() -> bool& { return conf().DeletingRecords; });
    chAddToDictionary = AddCheck(tsConfirmations, QStringLiteral("chAddToDictionary"),
                                 Loc("sConfirmAddToDictionary", "Confirm addition into spell checking dictionary"),
                                 [conf]() -> bool& { return conf().AddToDictionary; });
    chRemoveMisprint = AddCheck(tsConfirmations, QStringLiteral("chRemoveMisprint"),
                                Loc("sConfirmRemoveMisprint", "Confirm transformation of misprint into substitution"),
                                [conf]() -> bool& { return conf().RemoveMisprint; });
    chObjectExit = AddCheck(tsConfirmations, QStringLiteral("chObjectExit"),
                            Loc("sConfirmObjectExit", "Confirm exit from &editor (if object is changed)"),
                            [conf]() -> bool& { return conf().ExitEditor; });
    // Like chSuccess, bound although hidden: its option survives the round trip through the
    // dialog.
    chObjectExit->hide();

    // Windows
    tsWindows = AddOptionsPage(QStringLiteral("tsWindows"), Loc("sWindows", "Windows"), 3000, ciWindows, 11113);
    rgEnvStyle = new TcxRadioGroup(tsWindows, QStringLiteral("rgEnvStyle"), Loc("sEnvStyle", " Environment style "));
    rgEnvStyle->SetItems({Loc("sMDIEnvironment", "MDI environment (like Microsoft Office applications)"),
                          Loc("sFloatingEnvironment", "Floating windows environment (like a classic visual IDE)")});
    AddWidget(tsWindows, rgEnvStyle);
    rgZoom = new TcxRadioGroup(tsWindows, QStringLiteral("rgZoom"), Loc("sZoomOptions", " Zoom options "));
    // The items have to stand in the order of the TZoomOptions values, because the binding below
    // casts the item index to that type and back.
    rgZoom->SetItems({Loc("sZoomFullScreen", "Full screen"), Loc("sZoomMainForm", "Restricted by Main Form"),
                      Loc("sZoomMainInspector", "Restricted by Main Form and DB Explorer"),
                      Loc("sZoomJustified", "Justified by Main Form and DB Explorer")});
    AddWidget(tsWindows, rgZoom);
    Bind(
        [this, windows] {
            // The page edits NewMDIStyle only. MDIStyle stays as it is, and ShowRestartNoteOnce
            // compares the two to see whether a restart has to be announced.
            rgEnvStyle->SetItemIndex(windows().NewMDIStyle ? 0 : 1);
            const int zoom = int(windows().ZoomOptions);
            // A stored number outside 0 to 3 has no item, so the group is left as it stands.
            if (zoom >= 0 && zoom < 4)
                rgZoom->SetItemIndex(zoom);
        },
        [this, windows] {
            windows().NewMDIStyle = rgEnvStyle->ItemIndex() == 0;
            const int zoom = rgZoom->ItemIndex();
            // With no valid item chosen the option falls back to full screen, so no number outside
            // the four is stored from here.
            windows().ZoomOptions =
                zoom >= 0 && zoom < 4 ? TBaseWindows::TZoomOptions(zoom) : TBaseWindows::zooFullScreen;
        });
    rgEnvStyle->OnChange = [this](TcxRadioGroup*) { UpdateEnabling(); };
    QGroupBox* restrictions =
        AddGroup(tsWindows, QStringLiteral("gbRestrictions"), Loc("sWindowsRestrictions", " Windows restrictions "));
    chWinRestrict = AddCheck(restrictions, QStringLiteral("chWinRestrict"),
                             Loc("sEditorsRestricted", "Number of open editors is restricted"),
                             [windows]() -> bool& { return windows().EditorsRestricted; });
    // The row is laid out by hand and not through AddSpin, which gives it a 16 pixel indent under
    // the box that enables it.
    auto* numberRow = new QWidget(restrictions);
    auto* numberLayout = new QHBoxLayout(numberRow);
    numberLayout->setContentsMargins(16, 0, 0, 0);
    auto* laNumber = Named("laOpenNumber", new QLabel(Loc("sNumber", "Number"), numberRow));
    edOpenNumber = Named("edOpenNumber", new QSpinBox(numberRow));
    edOpenNumber->setRange(1, 1000);
    laNumber->setBuddy(edOpenNumber);
    numberLayout->addWidget(laNumber);
    numberLayout->addWidget(edOpenNumber);
    numberLayout->addStretch(1);
    AddWidget(restrictions, numberRow);
    Bind([this, windows] { edOpenNumber->setValue(windows().EditorsCount); },
         [this, windows] { windows().EditorsCount = edOpenNumber->value(); });
    connect(chWinRestrict, &QCheckBox::toggled, this, [this] { UpdateEnabling(); });
    QGroupBox* bars =
        AddGroup(tsWindows, QStringLiteral("gbBarStyle"), Loc("sBarStyle", " Bar style for child forms "));
    // The three buttons are children of the same group box, and that shared parent is what lets Qt
    // keep only one of them checked. A button with another parent would switch on independently.
    auto radio = [bars, this](const char* name, const QString& caption) {
        auto* button = Named(name, new QRadioButton(caption, bars));
        AddWidget(bars, button);
        return button;
    };
    rbToolBar = radio("rbToolBar", Loc("sToolbar", "Toolbar"));
    rbNavBar = radio("rbNavBar", Loc("sNavigationBar", "Navigation bar"));
    rbBothBars = radio("rbBothBars", Loc("sBothBars", "Both"));
    Bind(
        [this, windows] {
            rbToolBar->setChecked(windows().BarType == TBaseWindows::dnbtTool);
            rbNavBar->setChecked(windows().BarType == TBaseWindows::dnbtNav);
            rbBothBars->setChecked(windows().BarType == TBaseWindows::dnbtBoth);
        },
        [this, windows] {
            // If none of the buttons is checked the stored bar type stays as it was.
            if (rbToolBar->isChecked())
                windows().BarType = TBaseWindows::dnbtTool;
            else if (rbNavBar->isChecked())
                windows().BarType = TBaseWindows::dnbtNav;
            else if (rbBothBars->isChecked())
                windows().BarType = TBaseWindows::dnbtBoth;
        });
    chFloatingBars = AddCheck(tsWindows, QStringLiteral("chFloatingBars"),
                              Loc("sFloatingBars", "Enable floating toolbars"),
                              [windows]() -> bool& { return windows().FloatingBars; });

    // Tools
    tsTools = AddOptionsPage(QStringLiteral("tsTools"), Loc("sTools", "Tools"), 4001, ciTools, 11114);
    chShowConnectedDBs = AddCheck(tsTools, QStringLiteral("chShowConnectedDBs"),
                                  Loc("sShowConnectedDBs", "Show only connected databases in drop-down menu"),
                                  [tools]() -> bool& { return tools().ShowConnectedDBs; });
    chAllowParams = AddCheck(tsTools, QStringLiteral("chAllowParams"),
                             Loc("sAllowParams", "Allow using parameters in query text"),
                             [tools]() -> bool& { return tools().AllowParams; });
    QGroupBox* opened = AddGroup(tsTools, QStringLiteral("gbActiveDatabase"),
                                 Loc("sNewToolFormFor", " New tool form should be opened for "));
    auto* fromExplorer =
        new QRadioButton(Loc("sActiveDbFromDbExplorer", "Database currently selected in DB Explorer"), opened);
    fromExplorer->setObjectName(QStringLiteral("rbActiveDbFromDbExplorer"));
    auto* fromEditor =
        new QRadioButton(Loc("sActiveDbFromFocusedEditor", "Database selected in currently focused form"), opened);
    fromEditor->setObjectName(QStringLiteral("rbActiveDbFromFocusedEditor"));
    AddWidget(opened, fromExplorer);
    AddWidget(opened, fromEditor);
    rbActiveDbFromDbExplorer = fromExplorer;
    rbActiveDbFromFocusedEditor = fromEditor;
    Bind(
        [this, tools] {
            // Both buttons are set on purpose. Qt ignores setChecked(false) on the checked button
            // of an exclusive group, so it is switching the other one on that clears it.
            rbActiveDbFromDbExplorer->setChecked(tools().ActiveDatabaseFromDBExplorer);
            rbActiveDbFromFocusedEditor->setChecked(!tools().ActiveDatabaseFromDBExplorer);
        },
        [this, tools] { tools().ActiveDatabaseFromDBExplorer = rbActiveDbFromDbExplorer->isChecked(); });

    // DB Explorer
    tsDBExplorer = AddOptionsPage(QStringLiteral("tsDBExplorer"), Loc("sDBExplorer", "DB Explorer"), 4101,
                                  ciDBExplorer, 1111401);
    gbGeneralOptions =
        AddGroup(tsDBExplorer, QStringLiteral("gbGeneralOptions"), Loc("sGeneralOptions", " General options "));
    chAutoExpandNavigationPane = AddCheck(gbGeneralOptions, QStringLiteral("chAutoExpandNavigationPane"),
                                          Loc("sAutoExpandNavigationPane", "Auto expand navigation pane"),
                                          [explorer]() -> bool& { return explorer().AutoExpandNavigationPane; });
    chShowHost = AddCheck(gbGeneralOptions, QStringLiteral("chShowHost"), Loc("sShowHost", "Show hosts in DB Explorer"),
                          [explorer]() -> bool& { return explorer().ShowHosts; });
    chShowTblSubobjs = AddCheck(gbGeneralOptions, QStringLiteral("chShowTblSubobjs"),
                                Loc("sShowTblSubobjs", "Show table subobjects"),
                                [explorer]() -> bool& { return explorer().ShowTableSubobjs; });
    edRecentCount = AddSpin(gbGeneralOptions, QStringLiteral("edRecentCount"),
                            Loc("sRecentCount", "Recent objects count"), 1, 100,
                            [explorer]() -> int32_t& { return explorer().RecentCount; });
    chRenameInPlace = AddCheck(gbGeneralOptions, QStringLiteral("chRenameInPlace"),
                               Loc("sRenameInPlace", "Rename objects by editing in place"),
                               [explorer]() -> bool& { return explorer().RenameInPlace; });
    cbSortByAliases = AddCheck(gbGeneralOptions, QStringLiteral("cbSortByAliases"),
                               Loc("sSortByAliases", "Sort by aliases"),
                               [explorer]() -> bool& { return explorer().SortByAliases; });
    chRefreshOnShowInSQLAssistant =
        AddCheck(gbGeneralOptions, QStringLiteral("chRefreshOnShowInSQLAssistant"),
                 Loc("sRefreshOnShowInSQLAssistant", "Refresh object on showing in SQL Assistant"),
                 [explorer]() -> bool& { return explorer().RefreshOnShowInSQLAssistant; });
    chShowHint = AddCheck(gbGeneralOptions, QStringLiteral("chShowHint"), Loc("sShowHint", "Show hint"),
                          [explorer]() -> bool& { return explorer().ShowHint; });
    // The tags 0 to 5 are cast straight to TTableDetails when saving, so they have to keep
    // matching the values of that type even if the items are shown in another order.
    rgTablesDetails = AddTaggedGroup(
        tsDBExplorer, QStringLiteral("rgTablesDetails"),
        Loc("sTablesDetails", " Table details in SQL Assistant "),
        {{Loc("sFields", "Fields"), 0}, {Loc("sIndices", "Indices"), 1}, {Loc("sForeignKeys", "Foreign keys"), 2},
         {Loc("sTableStatus", "Table status"), 3}, {Loc("sDescription", "Description"), 4},
         {Loc("sDefinition", "Definition"), 5}},
        [explorer] { return int(explorer().GetTableDetails()); },
        [explorer](int tag) { explorer().SetTableDetails(TBaseDBExplorerOptions::TTableDetails(tag)); });

    // Table Editor
    tsTableEditor = AddOptionsPage(QStringLiteral("tsTableEditor"), Loc("sTableEditor", "Table Editor"), 4200,
                                   ciTableEditor, 11114021);
    // The table editor options are a group inside the tool options, and the Table Editor page
    // resets only this inner group.
    auto tableEditor = [s]() -> TBaseTableEditorOptions& { return *s->GetTools()->GetTableEditor(); };
    chOpenFieldsTab = AddCheck(tsTableEditor, QStringLiteral("chOpenFieldsTab"),
                               Loc("sOpenFieldsTab", "Always open the Fields tab"),
                               [tableEditor]() -> bool& { return tableEditor().OpenFieldsTab; });
    chShowObjExplorer = AddCheck(tsTableEditor, QStringLiteral("chShowObjExplorer"),
                                 Loc("sShowObjExplorer", "Automatically show Object Explorer"),
                                 [tableEditor]() -> bool& { return tableEditor().ShowObjExplorer; });
    chDoNotRecCount = AddCheck(tsTableEditor, QStringLiteral("chDoNotRecCount"),
                               Loc("sDoNotRecCount", "Do not retrieve record count for a table"),
                               [tableEditor]() -> bool& { return tableEditor().DoNotRecCount; });
    // Shown on this page but stored with the tool options, hence the other accessor.
    cbWordWrapDesc = AddCheck(tsTableEditor, QStringLiteral("cbWordWrapDesc"),
                              Loc("sWordWrapDesc", "Word wrap of objects description"),
                              [tools]() -> bool& { return tools().WordWrapDesc; });

    // These builders also create controls that UpdateEnabling uses without a null check, such as
    // chLogSQLEvents from the monitor page and rbSaveLayout from the grid page. Leaving one of
    // them out would crash the first load.
    BuildFontsPage();
    BuildGridPages();
    BuildGridFormatPages();
    BuildGridAdvancedPages();
    BuildLocalizationPage();
    BuildShortcutsPage();
    BuildSQLEditorPage();
    BuildSQLMonitorPage();
    BuildSQLScriptPage();
    BuildQueryBuilderPage();
    BuildQBStylePage();
    BuildReportAndDependencyPages();
    BuildDataExportPage();

    // Search
    tsSearch = AddOptionsPage(QStringLiteral("tsSearch"), Loc("sSearch", "Search"), 4102, ciSearch, 11114012);
    // This page edits four fields of the DB Explorer options, not a group of its own. Resetting it
    // puts back just those four, while resetting DB Explorer takes the whole group, these four
    // included.
    QGroupBox* search = AddGroup(tsSearch, QStringLiteral("gbSearchOptions"), Loc("sSearchOptions", " Search options "));
    chSearchByGroup = AddCheck(search, QStringLiteral("chSearchByGroup"), Loc("sSearchByGroup", "Search by categories"),
                               [explorer]() -> bool& { return explorer().SearchByCategory; });
    chCaseSensitiveSearsh = AddCheck(search, QStringLiteral("chCaseSensitiveSearsh"),
                                     Loc("sCaseSensitiveSearch", "Use case sensitive search"),
                                     [explorer]() -> bool& { return explorer().UseCaseSensitiveSearch; });
    // Inverted: ticking "Don't search" stores SearchInCollapsedNodes as false.
    chNotSearchInCollapsed = AddCheck(search, QStringLiteral("chNotSearchInCollapsed"),
                                      Loc("sNotSearchInCollapsed", "Don't search in collapsed nodes"),
                                      [explorer]() -> bool& { return explorer().SearchInCollapsedNodes; }, true);
    chSearchStartWith = AddCheck(search, QStringLiteral("chSearchStartWith"),
                                 Loc("sSearchStartWith", "Start-with search"),
                                 [explorer]() -> bool& { return explorer().SearchStartWith; });
}

// One flag of a set cannot be handed out as a bool reference, so the box gets its own binding here
// in place of AddCheck. The Operations group has to exist already, because the box is created
// inside it.
QCheckBox* TfmBaseOptions::AddMonitorOperation(const QString& name, const QString& caption, int operation)
{
    TBaseAppSettings* s = FSettings.get();
    const auto flag = TSQLMonitorOptions::TSQLMonitorOperation(operation);
    auto* box = new QCheckBox(caption, gbSMOperations);
    box->setObjectName(name);
    AddWidget(gbSMOperations, box);
    Bind([box, s, flag] { box->setChecked(s->GetTools()->GetSQLMonitor()->SQLMonitorOperations.testFlag(flag)); },
         [box, s, flag] { s->GetTools()->GetSQLMonitor()->SQLMonitorOperations.setFlag(flag, box->isChecked()); });
    return box;
}

void TfmBaseOptions::BuildSQLMonitorPage()
{
    TBaseAppSettings* s = FSettings.get();
    // ApplyClick and done compare this group with the program's own before committing, and the
    // monitor is told to take over its settings only when the two differ.
    auto monitor = [s]() -> TSQLMonitorOptions& { return *s->GetTools()->GetSQLMonitor(); };
    tsSQLMonitor = AddOptionsPage(QStringLiteral("tsSQLMonitor"), Loc("sSQLMonitor", "SQL Monitor"), 4350,
                                  ciSQLMonitor, 1111404);
    gbSMOperations = AddGroup(tsSQLMonitor, QStringLiteral("gbSMOperations"), Loc("sOperations", " Operations "));
    // Each box sets or clears its own operation; those without a box keep their state.
    using Op = TSQLMonitorOptions;
    chSMConnect = AddMonitorOperation(QStringLiteral("chSMConnect"), Loc("sConnect", "Connect"), Op::sqlmConnect);
    chSMDiscnnect =
        AddMonitorOperation(QStringLiteral("chSMDiscnnect"), Loc("sDisconnect", "Disconnect"), Op::sqlmDisconnect);
    chSMTransStart = AddMonitorOperation(QStringLiteral("chSMTransStart"),
                                         Loc("sStartOfTransaction", "Start of transaction"), Op::sqlmBegin);
    chSMCommit = AddMonitorOperation(QStringLiteral("chSMCommit"), Loc("sCommit", "Commit"), Op::sqlmCommit);
    chSMRollback = AddMonitorOperation(QStringLiteral("chSMRollback"), Loc("sRollback", "Rollback"), Op::sqlmRollback);
    chSMExecute =
        AddMonitorOperation(QStringLiteral("chSMExecute"), Loc("sExecuteQuery", "Execute query"), Op::sqlmExecute);

    QGroupBox* log = AddGroup(tsSQLMonitor, QStringLiteral("gbSQLLog"), Loc("sSQLLog", " SQL log "));
    chLogSQLEvents = AddCheck(log, QStringLiteral("chLogSQLEvents"),
                              Loc("sLogSQLMonitorEvents", "Log SQL Monitor events to file"),
                              [monitor]() -> bool& { return monitor().LogSQLEvents; });
    edSQLLog = AddFileEdit(log, QStringLiteral("edSQLLog"), &LogFileChooser, true, Loc("sSQLLog", " SQL log ").trimmed(),
                           Loc("sLogFilesFilter", "Log files (*.log);;All files (*)"),
                           [monitor]() -> QByteArray& { return monitor().SQLLogFile; });
    chClearSQLLog = AddCheck(log, QStringLiteral("chClearSQLLog"),
                             Loc("sClearSQLLog", "Clear log file when it is greater than (KB)"),
                             [monitor]() -> bool& { return monitor().ClearSQLLog; });
    edSQLLogLimit = Named("edSQLLogLimit", new QSpinBox(log));
    // Runs up to the largest 32-bit signed number, so no positive limit that the option can store
    // is cut down on loading.
    edSQLLogLimit->setRange(1, std::numeric_limits<int32_t>::max());
    edSQLLogLimit->setSingleStep(10);
    AddWidget(log, edSQLLogLimit);
    Bind([this, monitor] { edSQLLogLimit->setValue(monitor().SQLLogLimit); },
         [this, monitor] { monitor().SQLLogLimit = edSQLLogLimit->value(); });
    // Both boxes are wired because the limit depends on the two together: it is enabled only while
    // logging and clearing are both ticked.
    for (QCheckBox* box : {chLogSQLEvents, chClearSQLLog})
        connect(box, &QCheckBox::toggled, this, [this] { UpdateEnabling(); });

    chSMShowTime = AddCheck(tsSQLMonitor, QStringLiteral("chSMShowTime"),
                            Loc("sShowTimeOfOperation", "Show time of operation"),
                            [monitor]() -> bool& { return monitor().ShowTime; });
    chSMOnTop = AddCheck(tsSQLMonitor, QStringLiteral("chSMOnTop"), Loc("sAlwaysShowOnTop", "Always show on top"),
                         [monitor]() -> bool& { return monitor().OnTop; });
}

// Corrects a font size while it is being typed. With 18 as the largest, "20" becomes "18" and "0"
// becomes "8". Text that is no number is returned as it is, so the field can be emptied, and a
// small number such as "1" stays too, or "12" could not be typed.
QString TfmBaseOptions::ClampTypedFontSize(const QString& text, int largest)
{
    bool number = false;
    const int size = text.trimmed().toInt(&number);
    if (!number)
        return text;
    if (size > largest)
        return QString::number(largest);
    if (size <= 0)
        return QStringLiteral("8");
    return text;
}

// Decides the size that is finally stored, more strictly than the check while typing: it must be a
// number from 6 to the largest size, and anything else turns into 8. So "12" gives 12, while "3",
// "abc" and an empty field give 8.
int TfmBaseOptions::StoredFontSize(const QString& text, int largest)
{
    bool number = false;
    const int size = text.trimmed().toInt(&number);
    return number && size >= 6 && size <= largest ? size : 8;
}

void TfmBaseOptions::BuildFontsPage()
{
    tsFonts = AddOptionsPage(QStringLiteral("tsFonts"), Loc("sFonts", "Fonts"), 5000, ciFonts, 11115);
    // Builds one row with a font box and an editable size box and hands both back through the
    // pointer arguments. It is called twice, with 18 as the largest system size and 24 as the
    // largest grid size.
    auto fontRow = [this](const QString& comboName, const QString& comboCaption, const QString& sizeName,
                          const QString& sizeCaption, const QStringList& sizes, int largest, QFontComboBox** combo,
                          QComboBox** size) {
        auto* row = new QWidget(tsFonts);
        auto* grid = Unpadded(new QHBoxLayout(row));
        auto* nameLabel = new QLabel(comboCaption, row);
        nameLabel->setObjectName(QStringLiteral("la") + comboName.mid(2));
        *combo = new QFontComboBox(row);
        (*combo)->setObjectName(comboName);
        nameLabel->setBuddy(*combo);
        auto* sizeLabel = new QLabel(sizeCaption, row);
        sizeLabel->setObjectName(QStringLiteral("la") + sizeName.mid(2));
        *size = new QComboBox(row);
        (*size)->setObjectName(sizeName);
        (*size)->setEditable(true);
        (*size)->setInsertPolicy(QComboBox::NoInsert);
        (*size)->addItems(sizes);
        sizeLabel->setBuddy(*size);
        grid->addWidget(nameLabel);
        grid->addWidget(*combo, 1);
        grid->addWidget(sizeLabel);
        grid->addWidget(*size);
        AddWidget(tsFonts, row);
        // The slot below needs the box itself. The parameter size only exists during this call, so
        // its target is copied first.
        QComboBox* box = *size;
        // Writing the corrected text emits the same signal again and enters this slot a second
        // time. That ends there, since a corrected text passes the check unchanged: "20" becomes
        // "18", and "18" stays "18".
        connect(box, &QComboBox::editTextChanged, this, [this, box, largest](const QString& text) {
            const QString kept = ClampTypedFontSize(text, largest);
            if (kept != text)
                box->setEditText(kept);
            UpdateFontSamples();
        });
        connect(*combo, &QFontComboBox::currentFontChanged, this, [this] { UpdateFontSamples(); });
    };
    fontRow(QStringLiteral("cbFonts"), Loc("sSysFontName", "System font name"), QStringLiteral("cbFontSize"),
            Loc("sSysFontSize", "System font size"), {"8", "10", "11", "12", "14", "16", "18"}, 18, &cbFonts,
            &cbFontSize);
    paSample = Named("paSample", new QLabel(Loc("sSampleText", "Sample Text 12345"), tsFonts));
    paSample->setFrameShape(QFrame::StyledPanel);
    paSample->setAlignment(Qt::AlignCenter);
    paSample->setMinimumHeight(48);
    AddWidget(tsFonts, paSample);
    fontRow(QStringLiteral("cbGridFonts"), Loc("sGridFontName", "Grid font name"), QStringLiteral("cbGridFontSize"),
            Loc("sGridFontSize", "Grid font size"),
            {"8", "10", "11", "12", "14", "16", "18", "19", "20", "21", "22", "23", "24"}, 24, &cbGridFonts,
            &cbGridFontSize);
    grSample = Named("grSample", new QTableWidget(3, 7, tsFonts));
    grSample->setHorizontalHeaderLabels(
        {"ID", "FIRST_NAME", "LAST_NAME", "GENDER", "IS_ACTIVE", "SALARY", "BIRTH_DATE"});
    // Fixed sample rows. The loops below and the table above both rely on three rows of seven
    // texts, so a change in the number of columns has to be made in all of these places.
    const QStringList rows[] = {{"1", "Robert", "Nelson", "M", "True", "105900.00", "1958-12-28"},
                                {"2", "Leslie", "Young", "F", "True", "97500.00", "1960-02-05"},
                                {"3", "Kim", "Lambert", "M", "False", "102750.00", "1962-11-13"}};
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 7; ++c)
            grSample->setItem(r, c, new QTableWidgetItem(rows[r][c]));
    grSample->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grSample->verticalHeader()->hide();
    AddWidget(tsFonts, grSample);
    Bind(
        [this] {
            TAppFonts* f = FSettings->GetFonts();
            cbFonts->setCurrentFont(QFont(QString::fromUtf8(f->SysFontName)));
            cbFontSize->setEditText(QString::number(f->SysFontSize));
            cbGridFonts->setCurrentFont(QFont(QString::fromUtf8(f->GridFontName)));
            cbGridFontSize->setEditText(QString::number(f->GridFontSize));
            // Read back from the combo boxes after they are set, not taken from the settings.
            // Saving compares against the family actually shown, so a substitute that Qt picked
            // for a missing font is not mistaken for a new choice.
            FShownSysFont = cbFonts->currentFont().family();
            FShownGridFont = cbGridFonts->currentFont().family();
            UpdateFontSamples();
        },
        [this] {
            // A stored font that is not installed shows as a substitute; unless another font
            // is chosen, the stored name stays.
            TAppFonts* f = FSettings->GetFonts();
            if (cbFonts->currentFont().family() != FShownSysFont)
                f->SysFontName = cbFonts->currentFont().family().toUtf8();
            // The field may still hold half-typed text at this moment, so it goes through
            // StoredFontSize and never reaches the settings unchecked.
            f->SysFontSize = StoredFontSize(cbFontSize->currentText(), 18);
            if (cbGridFonts->currentFont().family() != FShownGridFont)
                f->GridFontName = cbGridFonts->currentFont().family().toUtf8();
            f->GridFontSize = StoredFontSize(cbGridFontSize->currentText(), 24);
        });
}

// Shows the chosen fonts on the two samples, working from the controls alone. The settings are not
// touched, so it can run at each keystroke.
void TfmBaseOptions::UpdateFontSamples()
{
    // The first font row is wired to this method before either sample is created, so a signal that
    // comes during the building has to find its way out here.
    if (!paSample || !grSample)
        return;
    // A size that is no number leaves the sample as it was.
    bool number = false;
    QFont system = cbFonts->currentFont();
    const int systemSize = cbFontSize->currentText().trimmed().toInt(&number);
    // Qt accepts only point sizes above 0, and a failed conversion gives 0, so both conditions are
    // checked before the size is set.
    if (number && systemSize > 0)
        system.setPointSize(systemSize);
    paSample->setFont(system);
    QFont grid = cbGridFonts->currentFont();
    const int gridSize = cbGridFontSize->currentText().trimmed().toInt(&number);
    if (number && gridSize > 0)
        grid.setPointSize(gridSize);
    grSample->setFont(grid);
}

// Creates a radio button without binding it. One option is spread over several buttons, so the
// caller registers a single pair of functions for the whole set. Buttons added to the same host
// exclude one another.
QAbstractButton* TfmBaseOptions::AddRadio(QWidget* host, const QString& name, const QString& caption)
{
    auto* button = new QRadioButton(caption, host);
    button->setObjectName(name);
    AddWidget(host, button);
    return button;
}

// Builds the Grid, Data Options and Print Data pages. The last two have no reset of their own and
// go back to their defaults together with Grid.
void TfmBaseOptions::BuildGridPages()
{
    TBaseAppSettings* s = FSettings.get();
    auto grid = [s]() -> TBaseGridOptions& { return *s->GetGrid(); };

    // Grid
    tsGrid = AddOptionsPage(QStringLiteral("tsGrid"), Loc("sGrid", "Grid"), 6001, ciGrid, 11116);
    auto* general = AddGroup(tsGrid, QStringLiteral("gbGridGeneral"), Loc("sGeneralOptions", " General options "));
    chImmediateEditor = AddCheck(general, QStringLiteral("chImmediateEditor"),
                                 Loc("sImmediateEditor", "Show editor immediately"),
                                 [grid]() -> bool& { return grid().ImmediateEditor; });
    chAutoSearch = AddCheck(general, QStringLiteral("chAutoSearch"), Loc("sAutoSearch", "Enable auto-search in grid"),
                            [grid]() -> bool& { return grid().AutoSearch; });
    chAlwaysShowEditor = AddCheck(general, QStringLiteral("chAlwaysShowEditor"),
                                  Loc("sAlwaysShowEditor", "Always show editor"),
                                  [grid]() -> bool& { return grid().AlwaysShowEditor; });
    chCellAutoHeight = AddCheck(general, QStringLiteral("chCellAutoHeight"), Loc("sCellAutoHeight", "Cell auto-height"),
                                [grid]() -> bool& { return grid().CellAutoHeight; });
    edCellTextMaxLineCount = AddSpin(general, QStringLiteral("edCellTextMaxLineCount"),
                                     Loc("sCellTextMaxLineCount", "Cell max line count"), 0, 1000,
                                     [grid]() -> int32_t& { return grid().CellTextMaxLineCount; });
    chColumnAutoWidth = AddCheck(general, QStringLiteral("chColumnAutoWidth"),
                                 Loc("sColumnAutoWidth", "Column auto-width"),
                                 [grid]() -> bool& { return grid().ColumnAutoWidth; });
    chStripy = AddCheck(general, QStringLiteral("chStripy"), Loc("sStripyGrids", "Striped &grids"),
                        [grid]() -> bool& { return grid().StripyGrid; });
    // The stored default 0 (no limit) shows as it is rather than turning into 1.
    edCellTextMaxLineCount->setSpecialValueText(Loc("sNoLimit", "no limit"));
    connect(chCellAutoHeight, &QCheckBox::toggled, this, [this] { UpdateEnabling(); });
    auto* layout = AddGroup(tsGrid, QStringLiteral("gbGridLayout"), Loc("sGridLayout", " Grid layout preference "));
    rbSaveLayout = AddRadio(layout, QStringLiteral("rbSaveLayout"), Loc("sSaveLayout", "Save and restore layout"));
    rbAutoWidth = AddRadio(layout, QStringLiteral("rbAutoWidth"), Loc("sAutoWidth", "Autofit column widths"));
    Bind(
        [this, grid] {
            // Both buttons are derived from the one save-layout option on loading; the fit-widths
            // option is written on saving but not read here.
            rbSaveLayout->setChecked(grid().GetSaveGridView());
            rbAutoWidth->setChecked(!grid().GetSaveGridView());
        },
        [this, grid] {
            grid().SetSaveGridView(rbSaveLayout->isChecked());
            grid().SetFitWidths(rbAutoWidth->isChecked());
        });
    // Inverted: the option says not to restore while the caption says to restore. The box can be
    // used only while the layout is saved, and its value is still written when it is disabled.
    chRestoreSort = AddCheck(layout, QStringLiteral("chRestoreSort"),
                             Loc("sRestoreSort", "Restore sorting (except SQL sort)"),
                             [grid]() -> bool& { return grid().DontRestoreSorting; }, true);
    connect(rbSaveLayout, &QAbstractButton::toggled, this, [this] { UpdateEnabling(); });
    // The root and detail groups stand side by side in a row of their own, because the page's
    // layout can only stack widgets from top to bottom.
    auto* levels = new QWidget(tsGrid);
    auto* levelsRow = Unpadded(new QHBoxLayout(levels));
    auto* root = Named("gbRootLevel",
                       new QGroupBox(Loc("sRootLevelOptions", " Root level options "), levels));
    auto* detail =
        Named("gbDetailLevel",
              new QGroupBox(Loc("sDetailLevelOptions", " Detail level options "), levels));
    levelsRow->addWidget(root);
    levelsRow->addWidget(detail);
    AddWidget(tsGrid, levels);
    const QString groupBy = Loc("sShowGroupByBox", "Show \"Group By\" box");
    const QString indicator = Loc("sShowIndicator", "Show indicator");
    const QString navigator = Loc("sShowNavigator", "Show navigator");
    const QString newItemRow = Loc("sShowNewItemRow", "Show \"New Item Row\"");
    // The boxes of these two groups are not kept in members. Their bindings hold the pointers, and
    // other code can reach them only by object name.
    AddCheck(root, QStringLiteral("chRootGroupByBox"), groupBy, [grid]() -> bool& { return grid().RootGroupByBox; });
    AddCheck(root, QStringLiteral("chRootIndicator"), indicator, [grid]() -> bool& { return grid().RootIndicator; });
    AddCheck(root, QStringLiteral("chRootNavigator"), navigator, [grid]() -> bool& { return grid().RootNavigator; });
    AddCheck(root, QStringLiteral("chRootNewItemRow"), newItemRow,
             [grid]() -> bool& { return grid().RootNewItemRow; });
    AddCheck(detail, QStringLiteral("chDetailGroupByBox"), groupBy,
             [grid]() -> bool& { return grid().DetailGroupByBox; });
    AddCheck(detail, QStringLiteral("chDetailIndicator"), indicator,
             [grid]() -> bool& { return grid().DetailIndicator; });
    AddCheck(detail, QStringLiteral("chDetailNavigator"), navigator,
             [grid]() -> bool& { return grid().DetailNavigator; });
    AddCheck(detail, QStringLiteral("chDetailNewItemRow"), newItemRow,
             [grid]() -> bool& { return grid().DetailNewItemRow; });
    AddCheck(detail, QStringLiteral("chHideDetailTabsForOne"),
             Loc("sHideDetailTabsForOne", "Hide tabs for single detail"),
             [grid]() -> bool& { return grid().HideDetailTabsForOne; });
    auto* selection = AddGroup(tsGrid, QStringLiteral("gbSelection"), Loc("sSelection", " Selection "));
    rbSelRows = AddRadio(selection, QStringLiteral("rbSelRows"), Loc("sRowSelection", "Row selection"));
    rbSelCells = AddRadio(selection, QStringLiteral("rbSelCells"), Loc("sCellSelection", "Cell selection"));
    // One bool stands behind the two buttons. Saving looks at the cell button alone, so if neither
    // were checked the option would read as row selection.
    Bind(
        [this, grid] {
            rbSelCells->setChecked(grid().CellSelect);
            rbSelRows->setChecked(!grid().CellSelect);
        },
        [this, grid] { grid().CellSelect = rbSelCells->isChecked(); });
    chRowMultiSelect = AddCheck(selection, QStringLiteral("chRowMultiSelect"),
                                Loc("sRowMultiSelect", "Row/cell multi-selection"),
                                [grid]() -> bool& { return grid().RowMultiSelect; });
    // The layout and selection groups side by side, so that the page keeps the dialog's height.
    if (auto* box = qobject_cast<QVBoxLayout*>(tsGrid->layout())) {
        auto* pair = new QWidget(tsGrid);
        auto* pairRow = Unpadded(new QHBoxLayout(pair));
        // The layout group stands above the selection group, so its index, taken before both are
        // removed, still marks the right spot for the pair. The bindings refer to the controls and
        // not to positions, so moving the groups after binding does no harm.
        const int at = box->indexOf(layout);
        box->removeWidget(layout);
        box->removeWidget(selection);
        pairRow->addWidget(layout);
        pairRow->addWidget(selection);
        box->insertWidget(at, pair);
    }

    // Data Options
    tsDataOptions = AddOptionsPage(QStringLiteral("tsDataOptions"), Loc("sDataOptions", "Data Options"), 6100,
                                   ciDataOptions, 1111601);
    rgDefGridMode = new TcxRadioGroup(tsDataOptions, QStringLiteral("rgDefGridMode"),
                                      Loc("sDefGridMode", " Default grid mode "));
    rgDefGridMode->SetItems({Loc("sLoadAllRows", "Load all rows *"), Loc("sLoadVisibleRows", "Load visible rows *")});
    rgDefGridMode->SetColumns(2);
    AddWidget(tsDataOptions, rgDefGridMode);
    // Any index other than 1 is saved as loading all rows, so a group without a choice ends up
    // there as well.
    Bind([this, grid] { rgDefGridMode->SetItemIndex(grid().LoadAllRowsMode ? 0 : 1); },
         [this, grid] { grid().LoadAllRowsMode = rgDefGridMode->ItemIndex() != 1; });
    auto* count = AddGroup(tsDataOptions, QStringLiteral("gbRecordsCount"),
                           Loc("sRecordsCountMode", " Default records count retrieving mode"));
    rbAlwaysGetCount = AddRadio(count, QStringLiteral("rbAlwaysGetCount"), Loc("sAlwaysRetrieve", "Always retrieve"));
    rbNeverGetCount = AddRadio(count, QStringLiteral("rbNeverGetCount"), Loc("sNeverRetrieve", "Never retrieve"));
    rbSometimes = AddRadio(count, QStringLiteral("rbSometimes"),
                           Loc("sRetrieveForQuickQueries", "Retrieve for quick queries"));
    // The latency belongs to the third button and is indented under it. UpdateEnabling opens it
    // only while quick queries are chosen.
    auto* latencyRow = new QWidget(count);
    auto* latency = new QHBoxLayout(latencyRow);
    latency->setContentsMargins(18, 0, 0, 0);
    auto* laLatency =
        Named("laQuickQueryLatency",
              new QLabel(Loc("sQuickQueryLatency", "Quick query latency"), latencyRow));
    seQuickQueryLatency = Named("seQuickQueryLatency", new QSpinBox(latencyRow));
    seQuickQueryLatency->setRange(10, 100000);
    seQuickQueryLatency->setSingleStep(10);
    laLatency->setBuddy(seQuickQueryLatency);
    latency->addWidget(laLatency);
    latency->addWidget(seQuickQueryLatency);
    latency->addWidget(new QLabel(Loc("sMsec", "msec"), latencyRow));
    latency->addStretch(1);
    AddWidget(count, latencyRow);
    Bind(
        [this, grid] {
            rbAlwaysGetCount->setChecked(grid().GetRecordsCountMode == TBaseGridOptions::grcAlways);
            rbNeverGetCount->setChecked(grid().GetRecordsCountMode == TBaseGridOptions::grcNever);
            rbSometimes->setChecked(grid().GetRecordsCountMode == TBaseGridOptions::grcSometimes);
            seQuickQueryLatency->setValue(int(grid().QuickQueryLatency));
        },
        [this, grid] {
            // The mode keeps its stored value if no button is checked; the latency is written
            // whichever button it is.
            if (rbAlwaysGetCount->isChecked())
                grid().GetRecordsCountMode = TBaseGridOptions::grcAlways;
            else if (rbNeverGetCount->isChecked())
                grid().GetRecordsCountMode = TBaseGridOptions::grcNever;
            else if (rbSometimes->isChecked())
                grid().GetRecordsCountMode = TBaseGridOptions::grcSometimes;
            // The spin box does not go below 10, so the cast to an unsigned number cannot wrap
            // around.
            grid().QuickQueryLatency = uint32_t(seQuickQueryLatency->value());
        });
    for (QAbstractButton* button : {rbAlwaysGetCount, rbNeverGetCount, rbSometimes})
        connect(button, &QAbstractButton::toggled, this, [this] { UpdateEnabling(); });
    gbLimitOptions = AddGroup(tsDataOptions, QStringLiteral("gbLimitOptions"),
                              Loc("sLimitOptions", " Limit options in table and view editors "));
    raSelectAll = AddRadio(gbLimitOptions, QStringLiteral("raSelectAll"),
                           Loc("sSelectAll", "Select all records from a table *"));
    raSelectLimited = AddRadio(gbLimitOptions, QStringLiteral("raSelectLimited"), Loc("sSelectOnly", "Select only"));
    // Saved even while the field is disabled, so switching to all records does not lose the number
    // typed before. The upper bound is the largest 32-bit signed number.
    edLimit = AddSpin(gbLimitOptions, QStringLiteral("edLimit"), Loc("sRecords", "records *"), 1, 2147483647,
                      [grid]() -> int32_t& { return grid().LimitRecords; });
    Bind(
        [this, grid] {
            raSelectAll->setChecked(grid().SelectAll);
            raSelectLimited->setChecked(!grid().SelectAll);
        },
        [this, grid] { grid().SelectAll = raSelectAll->isChecked(); });
    connect(raSelectLimited, &QAbstractButton::toggled, this, [this] { UpdateEnabling(); });
    auto* advanced = AddGroup(tsDataOptions, QStringLiteral("gbDataAdvanced"), Loc("sAdvanced", " Advanced "));
    edSwitchToGridModeRecs =
        AddSpin(advanced, QStringLiteral("edSwitchToGridModeRecs"),
                Loc("sSwitchToGridModeRecs", "Load visible rows mode if records more than *"), 1, 2147483647,
                [grid]() -> int32_t& { return grid().SwitchToGridModeRecs; });
    // Inverted: a ticked box asks for separate connections and stores SharedConnection as false.
    // The code further down that reads this box has to treat a tick as "not shared".
    chSharedConnection =
        AddCheck(advanced, QStringLiteral("chSharedConnection"),
                 Loc("sSharedConnection", "Use separate connections for each data view within a database *"),
                 [grid]() -> bool& { return grid().SharedConnection; }, true);
    edStrFldWidth = AddSpin(advanced, QStringLiteral("edStrFldWidth"),
                            Loc("sStrFldWidth", "String fields width (chars)"), 0, 5000,
                            [grid]() -> int32_t& { return grid().StrFldsWidth; });
    // Inverted, like the filter box after it: ticking the work on the client stores SQLSort as
    // false.
    chSQLSort = AddCheck(advanced, QStringLiteral("chSQLSort"),
                         Loc("sSQLSort", "Perform data sorting on client in data view *"),
                         [grid]() -> bool& { return grid().SQLSort; }, true);
    cbSQLFilter = AddCheck(advanced, QStringLiteral("cbSQLFilter"),
                           Loc("sSQLFilter", "Perform data filtration on client in data view *"),
                           [grid]() -> bool& { return grid().SQLFilter; }, true);
    chAsyncExecution =
        Named("chAsyncExecution",
              new QCheckBox(Loc("sAsyncExecution", "Asynchronous query execution"), advanced));
    AddWidget(advanced, chAsyncExecution);
    // One connection for all data views runs no query asynchronously: loaded that way, the
    // box is disabled and clear, and the stored value passes through.
    Bind(
        [this, grid] {
            // Remembers that the box was cleared by the load and not by the user, which the save
            // cannot tell from the box itself.
            FAsyncLoadedDisabled = grid().SharedConnection;
            chAsyncExecution->setEnabled(!grid().SharedConnection);
            chAsyncExecution->setChecked(grid().AsyncQueryExecution && !grid().SharedConnection);
        },
        [this, grid] {
            // Say the stored value is true and the connection is shared: the box loads clear, and
            // as long as separate connections stay off, nothing is written and true survives. Once
            // the user ticks separate connections, the box is live and its state is stored. If the
            // load found separate connections, the box is stored in either case.
            if (!(FAsyncLoadedDisabled && !chSharedConnection->isChecked()))
                grid().AsyncQueryExecution = chAsyncExecution->isChecked();
        });
    // Listens to clicked and not to toggled, since clicked is not emitted by setChecked. Loading
    // the page therefore does not run this, and only the user's own click switches the
    // asynchronous box along with the connection box.
    connect(chSharedConnection, &QCheckBox::clicked, this, [this](bool separate) {
        chAsyncExecution->setEnabled(separate);
        chAsyncExecution->setChecked(separate);
    });
    // Print Data: a ticked box saves and restores its part; the options keep the clear ones.
    tsPrintData = AddOptionsPage(QStringLiteral("tsPrintData"), Loc("sPrintData", "Print Data"), 6200, ciPrintData,
                                 1111602);
    auto* parts = AddGroup(tsPrintData, QStringLiteral("gbPrintDataParts"),
                           Loc("sPrintDataParts", " Save/restore following print data properties "));
    // The order is part of the stored format: the entry at position i stands for bit i of
    // DontSavePrintDataOpts. "Expanding" is third, so it is bit 2, with the value 4. Inserting or
    // moving an entry would give the existing bits another meaning.
    const std::pair<const char*, const char*> captions[] = {
        {"sPdoCards", "Card view representation"},
        {"sPdoDetails", "Detail view representation"},
        {"sPdoExpanding", "Expanding"},
        {"sPdoFormatting", "Formatting"},
        {"sPdoLevels", "Level options"},
        {"sPdoOnEveryPage", "\"On every page\" options"},
        {"sPdoPagination", "Pagination"},
        {"sPdoPreview", "Preview options"},
        {"sPdoRefinements", "Image options (refinements)"},
        {"sPdoSelection", "Selection options"},
        {"sPdoSize", "Report size options"},
        {"sPdoView", "Showing grid elements"},
        {"sPdoPageNumberFormat", "Page number format"},
        {"sPdoPrinterPage", "Page settings"},
        {"sPdoReportTitle", "Report title"},
    };
    auto* partsGrid = new QWidget(parts);
    auto* partsLayout = Unpadded(new QGridLayout(partsGrid));
    int tag = 0;
    for (const auto& [id, text] : captions) {
        auto* box = new QCheckBox(Loc(id, text), partsGrid);
        box->setObjectName(QStringLiteral("chPrintData%1").arg(++tag));
        box->setProperty("Tag", tag);
        // Fills two columns of eight rows from top to bottom. Tag 8 lands in row 7 of column 0,
        // and tag 9 gives 8 % 8 = 0 and 8 / 8 = 1, the top of the second column.
        partsLayout->addWidget(box, (tag - 1) % 8, (tag - 1) / 8);
        PrintDataBoxes << box;
    }
    AddWidget(parts, partsGrid);
    Bind(
        [this, s] {
            // The option lists the parts that are not saved while a tick means saved, so each bit
            // is turned round: with the value 4 only the third box is clear.
            const int skipped = int(s->GetReports()->DontSavePrintDataOpts);
            for (int i = 0; i < PrintDataBoxes.size(); ++i)
                PrintDataBoxes[i]->setChecked(!(skipped & (1 << i)));
        },
        [this, s] {
            int saved = 0;
            for (int i = 0; i < PrintDataBoxes.size(); ++i)
                if (PrintDataBoxes[i]->isChecked())
                    saved |= 1 << i;
            // Turns the ticked bits round again to get the skipped ones. The mask is needed
            // because ~saved also sets the high bits that belong to no part.
            s->GetReports()->DontSavePrintDataOpts =
                TBaseReportOptions::TPrintDataParts(TBaseReportOptions::kAllPrintDataParts & ~saved);
        });

    // Added after the other groups of Data Options, so it stands at the foot of that page; it
    // explains the asterisks in their captions.
    auto* note = Named(
        "laDataOptionsNote",
        new QLabel(Loc("sDataOptionsNote", "Note: Changing the options marked with the asterisk "
                                           "(*) symbol does not influence the way data are "
                                           "viewed in currently opened windows. These options are "
                                           "used as default values for Data Options "
                                           "parameters for newly registered databases. To change "
                                           "the options for registered databases please use "
                                           "Database Registration Info dialog."),
                   tsDataOptions));
    note->setWordWrap(true);
    AddWidget(tsDataOptions, note);
}

// Builds the tree of shortcuts with its editing path: a double click or a row's button leads to
// EditShortcutRow, which changes only the row's text. The settings copy is updated from the rows
// when the controls are saved.
void TfmBaseOptions::BuildShortcutsPage()
{
    tsGlobalShortcuts = AddOptionsPage(QStringLiteral("tsGlobalShortcuts"),
                                       Loc("sGlobalShortcuts", "Global Shortcuts"), 80000, ciGlobalShortcuts, 11119);
    tlGlobalShortcuts = new TcxTreeList(tsGlobalShortcuts, QStringLiteral("tlGlobalShortcuts"));
    tlGlobalShortcuts->CreateColumn(Loc("sShortcutName", "Shortcut Name"));
    tlGlobalShortcuts->CreateColumn(Loc("sShortcut", "Shortcut"));
    tlGlobalShortcuts->SetEditing(false);
    tlGlobalShortcuts->setSortingEnabled(false);
    tlGlobalShortcuts->header()->setSectionResizeMode(0, QHeaderView::Stretch);
    tlGlobalShortcuts->header()->setSectionResizeMode(1, QHeaderView::Fixed);
    tlGlobalShortcuts->header()->resizeSection(1, 150);
    tlGlobalShortcuts->header()->setStretchLastSection(false);
    // The cast is unchecked and relies on AddOptionsPage having given the sheet a vertical layout.
    auto* box = static_cast<QVBoxLayout*>(tsGlobalShortcuts->layout());
    // The tree goes in at the top with all the stretch, and the page's closing stretch is set to
    // 0, so the tree fills the height. With AddWidget it would share the page with that empty
    // space.
    box->insertWidget(0, tlGlobalShortcuts, 1);
    box->setStretch(box->count() - 1, 0);
    tlGlobalShortcuts->OnDblClick = [this](TcxTreeList*, const TcxTreeListHitTest&) {
        EditShortcutRow(tlGlobalShortcuts->FocusedNode());
    };
    // Kept as a replaceable function, so that the key can also be supplied without opening the
    // dialog.
    ShortCutEditor = [](TShortCut& shortCut) { return EditShortCut(shortCut); };
    Bind([this] { LoadShortcuts(); }, [this] { SaveShortcuts(); });
}

// Rebuilds the tree from the settings copy, so rows edited but not saved are lost. Each row with a
// shortcut carries its index under ShortcutRole; the group rows carry none, and both saving and
// editing tell them apart by that.
void TfmBaseOptions::LoadShortcuts()
{
    TGlobalShortcuts* shortcuts = FSettings->GetPreferences()->GetGlobalShortCuts();
    tlGlobalShortcuts->BeginUpdate();
    tlGlobalShortcuts->Clear();
    // Groups are found by caption, so commands of one category share a group row even when their
    // indexes are not next to each other. The groups appear in the order in which their first
    // command comes up.
    QHash<QString, TcxTreeListNode*> groups;
    for (int i = 0; i < TGlobalShortcuts::kCount; ++i) {
        TGlobalShortCut* shortcut = shortcuts->GetShortcut(i);
        if (!shortcut)
            continue;
        const QString group = GetShortcutCategoryCaption(TGlobalShortcuts::CommandCategory(i));
        // A reference into the hash: a caption seen for the first time gets a null entry, and
        // assigning to parent below fills that same entry. It is used only until the next lookup,
        // as a later insertion could move it.
        TcxTreeListNode*& parent = groups[group];
        if (!parent) {
            parent = tlGlobalShortcuts->Add();
            parent->SetTexts(0, group);
        }
        TcxTreeListNode* row = parent->AddChild();
        row->SetTexts(0, GetShortcutCaption(i));
        row->SetTexts(1, ShortCutToText(TShortCut(shortcut->GetShortCut())));
        row->setData(0, ShortcutRole, i);
        // The widget lies over the shortcut column. The stretch in front pushes the button to the
        // right edge, which leaves room for the key text of the row.
        auto* cell = new QWidget(tlGlobalShortcuts);
        auto* cellRow = Unpadded(new QHBoxLayout(cell));
        cellRow->addStretch(1);
        auto* ellipsis = new QToolButton(cell);
        ellipsis->setObjectName(QStringLiteral("buShortcut%1").arg(i));
        ellipsis->setText(QStringLiteral("..."));
        ellipsis->setFixedSize(18, 16);
        cellRow->addWidget(ellipsis);
        tlGlobalShortcuts->setItemWidget(row, 1, cell);
        // The captured row lives until the tree is cleared by the next load. It is focused first,
        // so the row being edited is the one marked in the tree.
        connect(ellipsis, &QToolButton::clicked, this, [this, row] {
            row->SetFocused(true);
            EditShortcutRow(row);
        });
    }
    tlGlobalShortcuts->FullExpand();
    tlGlobalShortcuts->EndUpdate();
}

// Takes the keys from the texts in the tree, so what is stored is what TextToShortCut makes of the
// text shown. Display text and parser have to agree, or a key would change merely by being saved.
void TfmBaseOptions::SaveShortcuts()
{
    TGlobalShortcuts* shortcuts = FSettings->GetPreferences()->GetGlobalShortCuts();
    for (TcxTreeListNode* node = tlGlobalShortcuts->Items(0); node; node = node->GetNext()) {
        const QVariant index = node->data(0, ShortcutRole);
        if (!index.isValid())
            continue;
        if (TGlobalShortCut* shortcut = shortcuts->GetShortcut(index.toInt()))
            shortcut->SetShortCut(TextToShortCut(node->Texts(1)));
    }
}

// Lets the user change the key of one row and answers whether it was changed. A null node, a group
// row, a missing editor function and a cancelled edit all give false and leave the row alone.
bool TfmBaseOptions::EditShortcutRow(TcxTreeListNode* node)
{
    if (!node || !node->data(0, ShortcutRole).isValid() || !ShortCutEditor)
        return false;
    TShortCut shortCut = TextToShortCut(node->Texts(1));
    if (!ShortCutEditor(shortCut))
        return false;
    node->SetTexts(1, ShortCutToText(shortCut));
    // Tells ApplyToOpenWindows to hand the shortcuts to the open windows; without it they would
    // keep their old keys.
    ShortcutsChanged = true;
    return true;
}

// Called by FormCreate after the pages are built; this class has nothing to adjust.
void TfmBaseOptions::AdjustPages() {}

// Works out which controls are usable purely from the current state of the others, so it can be
// called at any time and any number of times once the pages exist. It changes no values, and
// disabled controls are still saved.
void TfmBaseOptions::UpdateEnabling()
{
    chNotRestoreIfNoRefresh->setEnabled(chSaveDesktop->isChecked());
    // Item 1 is the floating windows style; the zoom options are closed for the MDI style.
    rgZoom->setEnabled(rgEnvStyle->ItemIndex() == 1);
    edOpenNumber->setEnabled(chWinRestrict->isChecked());
    edCellTextMaxLineCount->setEnabled(chCellAutoHeight->isChecked());
    // The label is not kept in a member, so it is looked up by the name AddSpin gave it. If the
    // name no longer matches, only the greying of the label is lost.
    if (QWidget* label = tsGrid->findChild<QWidget*>(QStringLiteral("laCellTextMaxLineCount")))
        label->setEnabled(chCellAutoHeight->isChecked());
    chRestoreSort->setEnabled(rbSaveLayout->isChecked());
    seQuickQueryLatency->setEnabled(rbSometimes->isChecked());
    edLimit->setEnabled(raSelectLimited->isChecked());
    const bool logging = chLogSQLEvents->isChecked();
    edSQLLog->setEnabled(logging);
    chClearSQLLog->setEnabled(logging);
    // Depends on two boxes: with logging off the limit is closed even though the clear box may
    // still be ticked.
    edSQLLogLimit->setEnabled(logging && chClearSQLLog->isChecked());
    chAlwaysSaveFavQueries->setEnabled(!chDontSaveSQLEditor->isChecked());
    edMemoLines->setEnabled(chBigMemo->isChecked());
    if (QWidget* label = tsGridAdvanced->findChild<QWidget*>(QStringLiteral("laMemoLines")))
        label->setEnabled(chBigMemo->isChecked());
}

// Fills the controls from the settings copy and discards whatever they held, so edits that should
// survive have to be saved first.
void TfmBaseOptions::LoadControls()
{
    for (const TBinding& binding : FBindings)
        binding.Load();
    // Boxes that change during the loop already trigger this, but with other controls not yet
    // loaded. The last call settles the states, and it is also needed when no box changed and no
    // signal came.
    UpdateEnabling();
}

// Writes the controls of all pages into the settings copy, visited or not. The program's own
// settings are untouched until CommitSettings.
void TfmBaseOptions::SaveControls()
{
    for (const TBinding& binding : FBindings)
        binding.Save();
    BuildCategoryTree();
}

// Copies the whole edited set over the program's settings and stores it. The dialog keeps its own
// copy, so editing can go on after Apply.
void TfmBaseOptions::CommitSettings()
{
    TIBAppSettings* global = GetAppSettings();
    if (!global)
        return;
    global->Assign(FSettings.get());
    global->Save();
}

// Finds a sheet's position by comparing pointers; a null sheet or one that is not among the pages
// gives -1.
int TfmBaseOptions::PageIndex(TTabSheet* sheet) const
{
    for (int i = 0; i < pcPages->PageCount(); ++i)
        if (pcPages->Page(i) == sheet)
            return i;
    return -1;
}

// The find page is recognised by its pointer, the others by the id that AddOptionsPage stored on
// them.
int TfmBaseOptions::GetCategoryId() const
{
    TTabSheet* page = pcPages->ActivePage();
    if (!page)
        return ciNone;
    if (page == tsFindOption)
        return ciFindOption;
    return page->property(CategoryProperty).toInt();
}

bool TfmBaseOptions::CanResetCurrent() const
{
    // The range test relies on the numbering: the ids from ciDataOptions to ciColumnOptions, both
    // included, are taken as sub-pages of the grid. A new id placed between them would lose its
    // reset as well.
    const int id = GetCategoryId();
    // The grid's sub-pages are reset with "Grid".
    return id != ciFindOption && id != ciNone && id != ciQBStyle && (id < ciDataOptions || id > ciColumnOptions);
}

// The kind makes no difference here: each one opens the dialog at Preferences.
int TfmBaseOptions::GetPageIndexForKind(int kind) const
{
    Q_UNUSED(kind);
    return PageIndex(tsPreferences);
}

// Resets the settings copy only, for the category on show. The controls still have the old values
// afterwards, so the caller has to load them, and has to save them beforehand if edits on other
// pages are to be kept.
void TfmBaseOptions::ResetCurrentCategory()
{
    TBaseAppSettings* s = FSettings.get();
    switch (GetCategoryId()) {
    case ciPreferences:
        s->GetEnvPreferences()->SetDefaults();
        break;
    case ciConfirmations:
        s->GetConfirmations()->SetDefaults();
        break;
    case ciWindows:
        s->GetWindows()->SetDefaults();
        break;
    case ciTools: {
        // The report options keep their print-data settings; only the paper size goes back.
        TBaseReportOptions* reports = s->GetReports();
        TBaseReportOptions kept;
        // The report options are copied before the tool options are reset and put back afterwards,
        // so nothing that reset does to them remains. The default paper size is laid on top last;
        // in any other order it would be overwritten.
        kept.Assign(reports);
        s->GetTools()->SetDefaults();
        TBaseReportOptions defaults;
        defaults.SetDefaults();
        const auto paper = defaults.PaperSize;
        reports->Assign(&kept);
        reports->PaperSize = paper;
        break;
    }
    case ciDBExplorer:
        s->GetDBExplorer()->SetDefaults();
        break;
    case ciFonts:
        s->GetFonts()->SetDefaults();
        break;
    case ciGrid: {
        s->GetGrid()->SetDefaults();
        TBaseReportOptions defaults;
        defaults.SetDefaults();
        // The Print Data page hangs under Grid but stores its flags with the report options. Only
        // that one field is put back, and the paper size stays.
        s->GetReports()->DontSavePrintDataOpts = defaults.DontSavePrintDataOpts;
        break;
    }
    case ciGlobalShortcuts:
        s->GetPreferences()->GetGlobalShortCuts()->SetDefaults();
        // The defaults may differ from the keys now in use, so the open windows have to be given
        // them on the next apply.
        ShortcutsChanged = true;
        break;
    case ciTableEditor:
        s->GetTools()->GetTableEditor()->SetDefaults();
        break;
    case ciSQLMonitor:
        s->GetTools()->GetSQLMonitor()->SetDefaults();
        break;
    case ciSQLEditor:
        s->GetTools()->GetSQLEditor()->SetDefaults();
        break;
    case ciSQLScript:
        s->GetTools()->GetSQLScript()->SetDefaults();
        break;
    case ciQueryBuilder:
        s->GetTools()->GetQueryBuilder()->SetDefaults();
        break;
    case ciDataExport:
        s->GetTools()->GetDataExport()->SetDefaults();
        break;
    case ciVDD:
        s->GetTools()->GetVDD()->SetDefaults();
        break;
    // Touches the paper size alone; the print data flags in the same options belong to the grid
    // reset.
    case ciPrintMetadata: {
        TBaseReportOptions defaults;
        defaults.SetDefaults();
        s->GetReports()->PaperSize = defaults.PaperSize;
        break;
    }
    case ciDependencies:
        // Only the options of the page; the tool options' others stay.
        s->GetTools()->ResetDependencyDefaults();
        break;
    case ciLocalization:
        ResetLocalization(s->GetLocalization());
        break;
    case ciSearch: {
        // A fresh object is set to its defaults and serves as the source, so that the four search
        // fields can be copied out of it one by one. Calling SetDefaults on the real object would
        // also reset the DB Explorer page.
        TBaseDBExplorerOptions defaults;
        defaults.SetDefaults();
        TBaseDBExplorerOptions* explorer = s->GetDBExplorer();
        explorer->SearchByCategory = defaults.SearchByCategory;
        explorer->UseCaseSensitiveSearch = defaults.UseCaseSensitiveSearch;
        explorer->SearchInCollapsedNodes = defaults.SearchInCollapsedNodes;
        explorer->SearchStartWith = defaults.SearchStartWith;
        break;
    }
    // An id without a branch here is passed on to ResetExtraCategory, which is the place to handle
    // additional pages.
    default:
        ResetExtraCategory(GetCategoryId());
        break;
    }
}

// Asks first and then resets the page on show. The check at the top is repeated here, so the call
// does nothing on a page that cannot be reset, whatever state the button is in.
void TfmBaseOptions::ResetCurrentCategoryClick()
{
    if (!CanResetCurrent())
        return;
    const QString caption = GetPageCaption(pcPages->ActivePageIndex());
    const QString text =
        LocalizeMessage(QStringLiteral("sResetEnvironmentCategory"),
                        QStringLiteral("Environment options in '%s' category will be set to default values. "
                                       "Proceed anyway?"))
            .replace(QStringLiteral("%s"), caption);
    if (ShowMessageDialog(text, mtConfirmation, MsgButton(mbYes) | MsgButton(mbNo)) != mrYes)
        return;
    // Saved first because the load below refills every page from the copy; without this, unsaved
    // edits on the other pages would be lost. The page being reset is saved too and then
    // overwritten with its defaults.
    SaveControls();
    const bool languages = GetCategoryId() == ciLocalization;
    ResetCurrentCategory();
    LoadControls();
    // Done only when the localization options were reset, and after the controls show the new
    // values.
    if (languages)
        AddDefaultsClick();
}

// Unlike the reset of one category, this does not save the controls first, since LoadControls
// replaces what they hold anyway. Only the copy changes, so closing the dialog with Cancel still
// leaves the program's options as they were.
void TfmBaseOptions::ResetAllCategoriesClick()
{
    if (ShowMessageDialog(Loc("sResetEnvironmentOptions", "Environment options will be set to default values. Continue?"),
                          mtConfirmation, MsgButton(mbYes) | MsgButton(mbNo)) != mrYes)
        return;
    TBaseAppSettings* s = FSettings.get();
    s->GetEnvPreferences()->SetDefaults();
    s->GetConfirmations()->SetDefaults();
    s->GetWindows()->SetDefaults();
    s->GetFonts()->SetDefaults();
    s->GetGrid()->SetDefaults();
    s->GetInfoDirect()->SetDefaults();
    s->GetTools()->SetDefaults();
    ResetLocalization(s->GetLocalization());
    s->GetDBExplorer()->SetDefaults();
    s->GetPreferences()->GetGlobalShortCuts()->SetDefaults();
    ShortcutsChanged = true;
    LoadControls();
    AddDefaultsClick();
}

// Runs before SaveControls, so it reads the controls and uses the settings copy only as the
// earlier state to compare with. The first failed check ends it, and the caller must then neither
// save nor close.
bool TfmBaseOptions::ValidateOptions()
{
    if (!ValidateLanguageFolder())
        return false;
    const QString logFile = edSQLLog->text();
    // The folder is checked only while logging is on and the name differs from the stored one. A
    // name stored earlier whose folder has since gone does not keep the user from pressing OK on
    // unrelated changes.
    if (chLogSQLEvents->isChecked() && !logFile.isEmpty() &&
        logFile.toUtf8() != FSettings->GetTools()->GetSQLMonitor()->SQLLogFile) {
        // Only the folder has to exist, not the file. "logs/sql.log" is checked as "logs", while a
        // bare "sql.log" gives ".", the current folder, and passes.
        const QString folder = QFileInfo(logFile).path();
        if (!QDir(folder).exists()) {
            ErrorMessage(Loc("sSQLMonLogDirectoryNotExistsFmt", "The SQL monitor log file directory '%s' doesn't exist.")
                             .replace(QStringLiteral("%s"), folder));
            edSQLLog->setFocus();
            return false;
        }
    }
    return ValidateExtra();
}

void TfmBaseOptions::SelectPageAndFocus(TTabSheet* sheet, QWidget* control)
{
    // The page has to be shown before the focus is set, because a control on a hidden page cannot
    // take it at once. Without a control only the page is selected.
    SelectPage(sheet);
    if (control)
        control->setFocus();
}

// Compares the style in use with the newly chosen one in the program's settings, not in the copy,
// so it has to come after CommitSettings. The flag is set only when the note is really shown, so
// an Apply without a style change does not use it up.
void TfmBaseOptions::ShowRestartNoteOnce()
{
    if (RestartNoteShown)
        return;
    TIBAppSettings* global = GetAppSettings();
    if (!global || global->GetWindows()->MDIStyle == global->GetWindows()->NewMDIStyle)
        return;
    InformationMessage(Loc("sEnvStyleChangedRestart",
                           "Environment style has been changed. Changes will take effect after the application "
                           "is restarted."));
    RestartNoteShown = true;
}

// Brings the open windows in line with the committed settings, so it must run after
// CommitSettings. The dialog itself is left out, and the shortcuts are handed out only if some
// were edited or reset.
void TfmBaseOptions::ApplyToOpenWindows(bool monitorChanged)
{
    for (TBaseForm* form : ScreenForms()) {
        if (form == this)
            continue;
        AdjustFormToServer(form);
        form->LayoutRestored();
        if (ShortcutsChanged)
            form->ApplyGlobalShortcuts();
    }
    // The hook is tested before the call because no function may be installed.
    if (monitorChanged && MainWindowHooks().ApplySQLMonitorSettings)
        MainWindowHooks().ApplySQLMonitorSettings();
    // Frames inside the windows (data grids) read what concerns them.
    NotifySettingsApplied();
}

// Does the work of OK while the dialog stays open, and answers false when an option does not pass,
// with nothing saved in that case.
bool TfmBaseOptions::ApplyClick()
{
    if (!ValidateOptions())
        return false;
    SaveControls();
    // Has to stand between saving and committing: before the save the copy lacks the new values,
    // and after the commit both sides hold the same ones and no change would show. Without program
    // settings the result is false.
    const bool monitorChanged = GetAppSettings() && !SameOptions(FSettings->GetTools()->GetSQLMonitor(),
                                                                 GetAppSettings()->GetTools()->GetSQLMonitor());
    CommitSettings();
    // The committed languages are the program's own now.
    FLanguageKept = false;
    ApplyToOpenWindows(monitorChanged);
    ShowRestartNoteOnce();
    return true;
}

// An index that is not among the pages, such as the -1 PageIndex gives for a sheet it cannot find,
// falls back to the first page.
bool TfmBaseOptions::ShowForKind(int kind)
{
    const int index = GetPageIndexForKind(kind);
    return ExecuteAtPage(index >= 0 && index < pcPages->PageCount() ? index : 0);
}

// The controls are filled before the dialog appears, because building the pages leaves them
// without values.
bool TfmBaseOptions::Execute()
{
    LoadControls();
    return TfmDialogTree::Execute();
}

// Returning before the base class is called is what keeps the dialog open when an option does not
// pass. Any result other than accepted skips the saving, so the edits are dropped along with the
// copy.
void TfmBaseOptions::done(int result)
{
    // OK closes only once the options pass; they are then committed and applied.
    if (result == QDialog::Accepted) {
        if (!ValidateOptions())
            return;
        // Stays in force until the end of this block, so it spans the event processing as well as
        // the saving, the update of the windows and the restart note.
        const TDeferredDeleteHold hold;
        QCoreApplication::processEvents();
        StartWait();
        SaveControls();
        const bool monitorChanged = GetAppSettings() && !SameOptions(FSettings->GetTools()->GetSQLMonitor(),
                                                                     GetAppSettings()->GetTools()->GetSQLMonitor());
        CommitSettings();
        FLanguageKept = false;
        // The wait ends before the windows are updated and before the restart note, which may stop
        // for the user's answer.
        StopWait();
        ApplyToOpenWindows(monitorChanged);
        ShowRestartNoteOnce();
    } else {
        RestoreRunningLanguage();
    }
    TfmDialogTree::done(result);
}

void TfmBaseOptions::ResetToolBarsClick()
{
    buResetToolBars->setEnabled(false);
    // A small guard whose destructor enables the button again however the method is left, an
    // exception included. The button is disabled meanwhile, so a second click cannot start the
    // reset again while it runs.
    struct TEnable {
        QPushButton* Button;
        ~TEnable() { Button->setEnabled(true); }
    } enable{buResetToolBars};
    ResetToolbars();
}

} // namespace harlock
