#include "explorer/plugins/PluginsF.h"

#include "explorer/plugins/PluginManager.h"
#include "foundation/locale/LanguageSource.h"
#include "foundation/util/ShortCuts.h"
#include "metamodel/servers/ServerKind.h"
#include "shell/BaseF.h"
#include "widgets/core/Controls.h"

#include <QAction>
#include <QCheckBox>
#include <QCoreApplication>
#include <QDialogButtonBox>
#include <QDir>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QKeySequenceEdit>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace harlock {

namespace {

constexpr int GlyphRole = Qt::UserRole + 1;
constexpr int RegistrationRole = Qt::UserRole + 2;

const char* const kEditorCaptions[] = {"Domain",    "Table",    "View",        "Procedure",
                                       "Trigger",   "Generator", "Exception",  "Function",
                                       "TableColumn", "TableIndex", "TableConstraint"};

TIBPluginRegistration* FromVariant(const QVariant& v)
{
    return static_cast<TIBPluginRegistration*>(v.value<void*>());
}

} // namespace

TfmPlugins::TfmPlugins(TIBPluginManager* manager, QWidget* parent) : TfmDialog(parent), FManager(manager)
{
    setObjectName(QStringLiteral("fmPlugins"));
    setWindowTitle(Loc("sPluginsCaption", "Dunmere Plugins"));
    HelpContext = 13000;
    resize(560, 430);
    auto* outer = new QVBoxLayout(this);
    pcMain = Named("pcMain", new QTabWidget(this));
    outer->addWidget(pcMain, 1);

    // Page "Plugins"
    auto* pagePlugins = new QWidget;
    pagePlugins->setObjectName(QStringLiteral("tsPlugins"));
    auto* pv = new QVBoxLayout(pagePlugins);
    auto* row = new QHBoxLayout;
    pcPlugins = Named("pcPlugins", new QTabWidget(pagePlugins));
    tvPlugins = new QTreeWidget;
    tvPlugins->setObjectName(QStringLiteral("tvPlugins"));
    tvPlugins->setHeaderHidden(true);
    tvPlugins->setDragDropMode(QAbstractItemView::InternalMove);
    tvPlugins->setEditTriggers(QAbstractItemView::EditKeyPressed);
    clbPlugins = new QListWidget;
    clbPlugins->setObjectName(QStringLiteral("clbPlugins"));
    pcPlugins->addTab(tvPlugins, Loc("sCommonTools", "&Common tools"));
    pcPlugins->addTab(clbPlugins, Loc("sToolsForObjects", "&Tools for objects"));
    row->addWidget(pcPlugins, 1);
    auto* buttons = new QVBoxLayout;
    auto action = [&](QAction*& a, const char* name, const char* id, const char* caption,
                      const char* icon) {
        a = Named(name, new QAction(Loc(id, caption), this));
        if (icon)
            a->setIcon(QIcon::fromTheme(QString::fromLatin1(icon)));
        auto* b = new QToolButton(pagePlugins);
        b->setObjectName(QStringLiteral("bt") + QString::fromLatin1(name).mid(1));
        b->setDefaultAction(a);
        b->setToolButtonStyle(icon && !*caption ? Qt::ToolButtonIconOnly : Qt::ToolButtonTextOnly);
        b->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        buttons->addWidget(b);
    };
    action(aAdd, "aAdd", "sAddPlugin", "&Add plugin", nullptr);
    action(aRemove, "aRemove", "sRemovePluginAction", "&Remove plugin", nullptr);
    buttons->addSpacing(8);
    action(aAddMenu, "aAddMenu", "sNewSubmenu", "&New submenu", nullptr);
    action(aRename, "aRename", "sRename", "&Rename", nullptr);
    action(aDeleteMenu, "aDeleteMenu", "sDelete", "&Delete", nullptr);
    buttons->addSpacing(8);
    action(aUp, "aUp", "sUp", "", "go-up");
    action(aDown, "aDown", "sDown", "", "go-down");
    buttons->addStretch(1);
    row->addLayout(buttons);
    pv->addLayout(row, 1);
    laPath = Named("laPath", new QLabel(pagePlugins));
    laPath->setFrameShape(QFrame::StyledPanel);
    laPath->setTextInteractionFlags(Qt::TextSelectableByMouse);
    pv->addWidget(laPath);
    meDescription = Named("meDescription", new QPlainTextEdit(pagePlugins));
    meDescription->setReadOnly(true);
    meDescription->setMaximumHeight(70);
    pv->addWidget(meDescription);
    pcMain->addTab(pagePlugins, Loc("sPluginsPage", "&Plugins"));

    // Page "Plugin Options"
    auto* pageOptions = new QWidget;
    pageOptions->setObjectName(QStringLiteral("tsOptions"));
    auto* ov = new QVBoxLayout(pageOptions);
    laName = Named("laName", new QLabel(pageOptions));
    QFont bold = laName->font();
    bold.setBold(true);
    laName->setFont(bold);
    ov->addWidget(laName);
    auto* info =
        Named("gbInformation", new QGroupBox(Loc("sInformation", " Information "), pageOptions));
    info->setEnabled(false);
    auto* ig = new QGridLayout(info);
    chCommonTool = new QCheckBox(Loc("sPluginIsCommonTool", "Plugin is a common tool"), info);
    chBuildIn = new QCheckBox(Loc("sPluginIsBuildIn", "Plugin is build in object editor"), info);
    chHasOptions = new QCheckBox(Loc("sPluginHasOptions", "Plugin has options dialog"), info);
    chUnload = new QCheckBox(Loc("sUnloadPlugin", "Unload plugin after executing"), info);
    chCommonTool->setObjectName(QStringLiteral("chCommonTool"));
    chBuildIn->setObjectName(QStringLiteral("chBuildIn"));
    chHasOptions->setObjectName(QStringLiteral("chHasOptions"));
    chUnload->setObjectName(QStringLiteral("chUnload"));
    ig->addWidget(chCommonTool, 0, 0);
    ig->addWidget(chBuildIn, 1, 0);
    ig->addWidget(chHasOptions, 2, 0);
    ig->addWidget(chUnload, 3, 0);
    ig->setRowStretch(4, 1);
    auto* editorsLabel = new QLabel(Loc("sObjectEditors", "Object editors"), info);
    ig->addWidget(editorsLabel, 0, 1);
    clbEditors = Named("clbEditors", new QListWidget(info));
    for (int e = 1; e <= 11; ++e) {
        const int kind = GetObjectEditorKind(e);
        QString caption = Loc(kEditorCaptions[e - 1], kEditorCaptions[e - 1]);
        if (IServerKind* server = GetServerKind(); server && kind >= 0)
            if (const QString c = server->GetKindCaption(kind); !c.isEmpty())
                caption = c;
        auto* item = new QListWidgetItem(caption, clbEditors);
        item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsUserCheckable);
        item->setCheckState(Qt::Unchecked);
    }
    ig->addWidget(clbEditors, 1, 1, 4, 1);
    ov->addWidget(info);
    auto* opts = Named("gbOptions", new QGroupBox(Loc("sOptions", " Options "), pageOptions));
    auto* og = new QGridLayout(opts);
    laMenuCaption = new QLabel(Loc("sMenuCaption", "Menu caption"), opts);
    edMenuCaption = Named("edMenuCaption", new QLineEdit(opts));
    hkMenu = Named("hkMenu", new QKeySequenceEdit(opts));
    auto* laOptions = new QLabel(Loc("sOptionsMenuCaption", "Options menu caption"), opts);
    edOptionsCaption = Named("edOptionsCaption", new QLineEdit(opts));
    hkOptions = Named("hkOptions", new QKeySequenceEdit(opts));
    chPlaceOnToolbar =
        Named("chPlaceOnToolbar",
              new QCheckBox(Loc("sPlaceOnToolbar", "&Place button on toolbar"), opts));
    og->addWidget(laMenuCaption, 0, 0);
    og->addWidget(edMenuCaption, 1, 0);
    og->addWidget(hkMenu, 1, 1);
    og->addWidget(laOptions, 2, 0);
    og->addWidget(edOptionsCaption, 3, 0);
    og->addWidget(hkOptions, 3, 1);
    og->addWidget(chPlaceOnToolbar, 4, 0, 1, 2);
    og->setColumnStretch(0, 2);
    og->setColumnStretch(1, 1);
    ov->addWidget(opts);
    ov->addStretch(1);
    pcMain->addTab(pageOptions, Loc("sPluginOptionsPage", "Plugin &Options"));

    auto* box = Named("OkCancel",
                      new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this));
    connect(box, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(box, &QDialogButtonBox::rejected, this, &QDialog::reject);
    outer->addWidget(box);

    connect(aAdd, &QAction::triggered, this, [this] { aAddExecute(); });
    connect(aRemove, &QAction::triggered, this, [this] { aRemoveExecute(); });
    connect(aAddMenu, &QAction::triggered, this, [this] { aAddMenuExecute(); });
    connect(aRename, &QAction::triggered, this, [this] { aRenameExecute(); });
    connect(aDeleteMenu, &QAction::triggered, this, [this] { aDeleteMenuExecute(); });
    connect(aUp, &QAction::triggered, this, [this] { aUpExecute(); });
    connect(aDown, &QAction::triggered, this, [this] { aDownExecute(); });
    connect(tvPlugins, &QTreeWidget::currentItemChanged, this, [this] {
        ShowSelected();
        UpdateActions();
    });
    connect(tvPlugins, &QTreeWidget::itemDoubleClicked, this, [this](QTreeWidgetItem* node) { ToggleNode(node); });
    connect(clbPlugins, &QListWidget::currentItemChanged, this, [this] { ShowSelected(); });
    connect(clbPlugins, &QListWidget::itemChanged, this, [this](QListWidgetItem* item) { CheckListChanged(item); });
    connect(pcPlugins, &QTabWidget::currentChanged, this, [this] {
        ShowSelected();
        UpdateActions();
    });
    connect(chBuildIn, &QCheckBox::toggled, this, [this](bool tab) {
        hkMenu->setEnabled(!tab);
        laMenuCaption->setText(tab ? Loc("sTabCaption", "Tab caption") : Loc("sMenuCaption", "Menu caption"));
    });
    connect(chHasOptions, &QCheckBox::toggled, this, [this](bool has) {
        edOptionsCaption->setEnabled(has);
        hkOptions->setEnabled(has);
    });
    for (QLineEdit* edit : {edMenuCaption, edOptionsCaption})
        connect(edit, &QLineEdit::editingFinished, this, [this] { SetPluginInfo(); });
    for (QKeySequenceEdit* edit : {hkMenu, hkOptions})
        connect(edit, &QKeySequenceEdit::editingFinished, this, [this] { SetPluginInfo(); });
    connect(chPlaceOnToolbar, &QCheckBox::toggled, this, [this] { SetPluginInfo(); });

    FillTree();
    FillCheckList();
    tvPlugins->setCurrentItem(RootNode);
    ShowSelected();
    UpdateActions();
}

TfmPlugins::~TfmPlugins() = default;

int TfmPlugins::GlyphOf(const QTreeWidgetItem* node) { return node ? node->data(0, GlyphRole).toInt() : -1; }

TIBPluginRegistration* TfmPlugins::RegistrationOf(const QTreeWidgetItem* node)
{
    return node ? FromVariant(node->data(0, RegistrationRole)) : nullptr;
}

void TfmPlugins::SetGlyph(QTreeWidgetItem* node, int glyph)
{
    node->setData(0, GlyphRole, glyph);
    if (TImageList* images = FManager->Images(); images && glyph < images->Count())
        node->setIcon(0, QIcon(images->Pixmap(glyph)));
    // An inactive plug-in shows disabled.
    node->setForeground(0, glyph == GlyphInactive ? palette().brush(QPalette::Disabled, QPalette::Text)
                                                  : palette().brush(QPalette::Active, QPalette::Text));
}

QTreeWidgetItem* TfmPlugins::AddNode(QTreeWidgetItem* parent, const QString& caption, int glyph,
                                     TIBPluginRegistration* registration)
{
    auto* node = new QTreeWidgetItem(parent, QStringList{caption});
    SetGlyph(node, glyph);
    node->setData(0, RegistrationRole, QVariant::fromValue<void*>(registration));
    Qt::ItemFlags flags = Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsDragEnabled;
    if (glyph == GlyphSubmenu || glyph == GlyphRoot)
        flags |= Qt::ItemIsDropEnabled;
    if (glyph == GlyphSubmenu)
        flags |= Qt::ItemIsEditable;
    node->setFlags(glyph == GlyphRoot ? (Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsDropEnabled) : flags);
    return node;
}

void TfmPlugins::FillLevel(QTreeWidgetItem* parent, const TIBPluginTree& level)
{
    for (int i = 0; i < level.Count(); ++i) {
        TIBPluginTreeItem* item = level.Child(i);
        if (item->IsFolder) {
            FillLevel(AddNode(parent, QString::fromUtf8(item->Caption), GlyphSubmenu, nullptr), *item);
        } else if (item->Registration) {
            AddNode(parent, QString::fromUtf8(item->Caption),
                    item->Registration->Active ? GlyphActive : GlyphInactive, item->Registration);
        }
    }
}

void TfmPlugins::FillTree()
{
    tvPlugins->clear();
    RootNode = new QTreeWidgetItem(tvPlugins, QStringList{Loc("sPlugins", "Plugins")});
    SetGlyph(RootNode, GlyphRoot);
    RootNode->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsDropEnabled);
    FillLevel(RootNode, FManager->MenuTree());
    tvPlugins->expandAll();
}

void TfmPlugins::FillCheckList()
{
    FChecking = true;
    clbPlugins->clear();
    for (int i = 0; i < FManager->Count(); ++i) {
        TIBPluginRegistration* r = FManager->Item(i);
        if (!r->IsTabPlugin() && r->IsCommonTool)
            continue;
        auto* item = new QListWidgetItem(QString::fromUtf8(r->PluginName), clbPlugins);
        item->setData(RegistrationRole, QVariant::fromValue<void*>(r));
        Qt::ItemFlags flags = Qt::ItemIsSelectable | Qt::ItemIsUserCheckable;
        if (!(r->IsTabPlugin() && r->DeleteOnRestart))
            flags |= Qt::ItemIsEnabled;
        item->setFlags(flags);
        item->setCheckState(r->Active ? Qt::Checked : Qt::Unchecked);
    }
    FChecking = false;
}

bool TfmPlugins::CommonPageShown() const { return pcPlugins->currentIndex() == 0; }

QTreeWidgetItem* TfmPlugins::Selected() const { return tvPlugins->currentItem(); }

TIBPluginRegistration* TfmPlugins::SelectedRegistration() const
{
    if (CommonPageShown())
        return RegistrationOf(Selected());
    QListWidgetItem* item = clbPlugins->currentItem();
    return item ? FromVariant(item->data(RegistrationRole)) : nullptr;
}

void TfmPlugins::ClearOptions()
{
    laPath->clear();
    meDescription->clear();
    laName->clear();
    for (QCheckBox* c : {chCommonTool, chBuildIn, chHasOptions, chUnload, chPlaceOnToolbar})
        c->setChecked(false);
    for (int i = 0; i < clbEditors->count(); ++i)
        clbEditors->item(i)->setCheckState(Qt::Unchecked);
    edMenuCaption->clear();
    edOptionsCaption->clear();
    hkMenu->clear();
    hkOptions->clear();
}

void TfmPlugins::ShowSelected()
{
    FShowing = true;
    ClearOptions();
    if (TIBPluginRegistration* r = SelectedRegistration()) {
        laPath->setText(QString::fromUtf8(r->PathTo));
        meDescription->setPlainText(r->Description);
        laName->setText(QLatin1Char(' ') + QString::fromUtf8(r->PluginName));
        chCommonTool->setChecked(r->IsCommonTool);
        chBuildIn->setChecked(r->IsTabPlugin());
        chHasOptions->setChecked(r->HasOptions);
        chUnload->setChecked(r->UnloadAfterExecute);
        for (int e = 1; e <= clbEditors->count(); ++e)
            clbEditors->item(e - 1)->setCheckState(r->HasEditor(e) ? Qt::Checked : Qt::Unchecked);
        edMenuCaption->setText(QString::fromUtf8(r->MenuCaption));
        hkMenu->setKeySequence(ShortCutToKeySequence(TShortCut(r->MenuShortCut)));
        edOptionsCaption->setText(QString::fromUtf8(r->OptionsMenuCaption));
        hkOptions->setKeySequence(ShortCutToKeySequence(TShortCut(r->OptionsMenuShortCut)));
        chPlaceOnToolbar->setChecked(r->PlaceOnToolbar);
    }
    // The dependent fields follow the shown plug-in even when a box kept its state.
    hkMenu->setEnabled(!chBuildIn->isChecked());
    laMenuCaption->setText(chBuildIn->isChecked() ? Loc("sTabCaption", "Tab caption")
                                                  : Loc("sMenuCaption", "Menu caption"));
    edOptionsCaption->setEnabled(chHasOptions->isChecked());
    hkOptions->setEnabled(chHasOptions->isChecked());
    FShowing = false;
}

void TfmPlugins::SetPluginInfo()
{
    if (FShowing)
        return;
    TIBPluginRegistration* r = SelectedRegistration();
    if (!r)
        return;
    r->MenuCaption = edMenuCaption->text().toUtf8();
    r->MenuShortCut = KeySequenceToShortCut(hkMenu->keySequence());
    r->OptionsMenuCaption = edOptionsCaption->text().toUtf8();
    r->OptionsMenuShortCut = KeySequenceToShortCut(hkOptions->keySequence());
    r->PlaceOnToolbar = chPlaceOnToolbar->isChecked();
}

void TfmPlugins::aAddExecute()
{
    QString folder = QCoreApplication::applicationDirPath();
    folder = folder.isEmpty() ? QDir::currentPath() : folder + QDir::separator();
    if (!PluginDialogs().OpenFiles)
        return;
    AddFiles(PluginDialogs().OpenFiles(this, folder,
                                       Loc("sPluginFilter", "Dunmere Plugins (*.so);;Shared Libraries (*.so)")));
}

void TfmPlugins::AddFiles(const QStringList& files)
{
    for (const QString& file : files) {
        if (FManager->IsRegistered(file) || !FManager->RegisterLibrary(file))
            continue;
        TIBPluginRegistration* r = FManager->Item(FManager->Count() - 1);
        if (r->IsTabPlugin() || !r->IsCommonTool) {
            FChecking = true;
            auto* item = new QListWidgetItem(QString::fromUtf8(r->PluginName), clbPlugins);
            item->setData(RegistrationRole, QVariant::fromValue<void*>(r));
            item->setFlags(Qt::ItemIsSelectable | Qt::ItemIsUserCheckable | Qt::ItemIsEnabled);
            item->setCheckState(Qt::Checked);
            FChecking = false;
            clbPlugins->setCurrentItem(item);
            if (CommonPageShown())
                pcPlugins->setCurrentIndex(1);
        } else {
            QTreeWidgetItem* parent = Selected() ? Selected() : RootNode;
            if (GlyphOf(parent) == GlyphActive || GlyphOf(parent) == GlyphInactive)
                parent = parent->parent();
            QTreeWidgetItem* node = AddNode(parent, QString::fromUtf8(r->PluginName), GlyphActive, r);
            if (!CommonPageShown())
                pcPlugins->setCurrentIndex(0);
            parent->setExpanded(true);
            tvPlugins->setCurrentItem(node);
        }
    }
    ShowSelected();
    UpdateActions();
}

void TfmPlugins::aRemoveExecute()
{
    TIBPluginRegistration* r = SelectedRegistration();
    if (!r)
        return;
    const QString question =
        Loc("sRemovePlugin", "Remove plugin \"%s\"?").replace(QStringLiteral("%s"), QString::fromUtf8(r->PluginName));
    if (!PluginDialogs().Confirm || !PluginDialogs().Confirm(question))
        return;
    if (!r->IsTabPlugin() && r->UnloadAfterExecute) {
        const bool common = r->IsCommonTool;
        QTreeWidgetItem* node = common ? Selected() : nullptr;
        QListWidgetItem* entry = common ? nullptr : clbPlugins->currentItem();
        FManager->RemoveRegistrationItem(r);
        delete node;
        delete entry;
    } else {
        if (PluginDialogs().Information)
            PluginDialogs().Information(Loc("sPluginIsUnloadable",
                                            "Plugin is an unloadable tool. It will be removed after Dunmere restart."));
        FManager->RemoveRegistrationItem(r);
        if (!CommonPageShown())
            if (QListWidgetItem* entry = clbPlugins->currentItem()) {
                FChecking = true;
                entry->setCheckState(Qt::Unchecked);
                entry->setFlags(entry->flags() & ~Qt::ItemIsEnabled);
                FChecking = false;
            }
    }
    ShowSelected();
    UpdateActions();
}

void TfmPlugins::CheckListChanged(QListWidgetItem* item)
{
    if (FChecking || !item)
        return;
    TIBPluginRegistration* r = FromVariant(item->data(RegistrationRole));
    if (!r || !r->IsTabPlugin())
        return;
    const QString question = Loc("sPluginIsNotCommonTool", "Plugin is not a common tool.\r\nDo you want remove it "
                                                           "after Dunmere restart?");
    FChecking = true;
    if (PluginDialogs().Confirm && PluginDialogs().Confirm(question)) {
        r->DeleteOnRestart = true;
        item->setFlags(item->flags() & ~Qt::ItemIsEnabled);
    } else {
        // Declined: the tab plug-in stays active.
        item->setCheckState(Qt::Checked);
    }
    FChecking = false;
}

void TfmPlugins::ToggleNode(QTreeWidgetItem* node)
{
    const int glyph = GlyphOf(node);
    if (glyph != GlyphActive && glyph != GlyphInactive)
        return;
    SetGlyph(node, glyph == GlyphActive ? GlyphInactive : GlyphActive);
    if (TIBPluginRegistration* r = RegistrationOf(node))
        r->Active = GlyphOf(node) == GlyphActive;
}

void TfmPlugins::aAddMenuExecute()
{
    QTreeWidgetItem* parent = Selected();
    if (!CommonPageShown() || !parent || (GlyphOf(parent) != GlyphRoot && GlyphOf(parent) != GlyphSubmenu))
        return;
    QTreeWidgetItem* node = AddNode(parent, Loc("sSubmenu", "Submenu"), GlyphSubmenu, nullptr);
    parent->setExpanded(true);
    tvPlugins->setCurrentItem(node);
}

void TfmPlugins::aRenameExecute()
{
    QTreeWidgetItem* node = Selected();
    if (CommonPageShown() && GlyphOf(node) == GlyphSubmenu)
        tvPlugins->editItem(node);
}

void TfmPlugins::aDeleteMenuExecute()
{
    QTreeWidgetItem* node = Selected();
    if (!CommonPageShown() || GlyphOf(node) != GlyphSubmenu)
        return;
    if (!PluginDialogs().Confirm ||
        !PluginDialogs().Confirm(Loc("sSureDeleteSubmenu", "Are you sure you want to delete selected submenu?")))
        return;
    QTreeWidgetItem* parent = node->parent();
    while (node->childCount() > 0)
        parent->addChild(node->takeChild(0));
    delete node;
    UpdateActions();
}

QTreeWidgetItem* TfmPlugins::Above(QTreeWidgetItem* node) const { return tvPlugins->itemAbove(node); }

QTreeWidgetItem* TfmPlugins::Below(QTreeWidgetItem* node) const { return tvPlugins->itemBelow(node); }

void TfmPlugins::Move(QTreeWidgetItem* node, QTreeWidgetItem* parent, int index)
{
    const bool expanded = node->isExpanded();
    node->parent()->removeChild(node);
    parent->insertChild(index, node);
    node->setExpanded(expanded);
}

void TfmPlugins::aUpExecute()
{
    QTreeWidgetItem* node = Selected();
    QTreeWidgetItem* above = node && node != RootNode ? Above(node) : nullptr;
    if (!CommonPageShown() || !above || above == RootNode)
        return;
    // Insert before the node shown just above.
    QTreeWidgetItem* parent = above->parent();
    Move(node, parent, parent->indexOfChild(above));
    tvPlugins->setCurrentItem(node);
    UpdateActions();
}

void TfmPlugins::aDownExecute()
{
    QTreeWidgetItem* node = Selected();
    QTreeWidgetItem* below = node && node != RootNode ? Below(node) : nullptr;
    if (!CommonPageShown() || !below)
        return;
    // The node shown just below goes before the selected one.
    QTreeWidgetItem* parent = node->parent();
    Move(below, parent, parent->indexOfChild(node));
    tvPlugins->setCurrentItem(node);
    UpdateActions();
}

void TfmPlugins::UpdateActions()
{
    const bool common = CommonPageShown();
    QTreeWidgetItem* node = Selected();
    const int glyph = GlyphOf(node);
    aRemove->setEnabled(SelectedRegistration() != nullptr);
    aAddMenu->setEnabled(common && (glyph == GlyphRoot || glyph == GlyphSubmenu));
    aRename->setEnabled(common && glyph == GlyphSubmenu);
    aDeleteMenu->setEnabled(common && glyph == GlyphSubmenu);
    const bool movable = common && node && node != RootNode;
    aUp->setEnabled(movable && Above(node) && Above(node) != RootNode);
    aDown->setEnabled(movable && Below(node));
}

void TfmPlugins::BuildTree(QTreeWidgetItem* node, TIBPluginTree& level)
{
    for (int i = 0; i < node->childCount(); ++i) {
        QTreeWidgetItem* child = node->child(i);
        const bool folder = GlyphOf(child) == GlyphSubmenu;
        TIBPluginRegistration* r = RegistrationOf(child);
        if (!folder && !r)
            continue;
        TIBPluginTreeItem* item = level.Add(
            std::make_unique<TIBPluginTreeItem>(folder, child->text(0).toUtf8(), folder ? nullptr : r));
        if (folder)
            BuildTree(child, *item);
        else
            r->MenuPath = TIBPluginManager::GetMenuPath(item);
    }
}

void TfmPlugins::done(int result)
{
    if (result == QDialog::Accepted) {
        SetPluginInfo();
        FManager->MenuTree().Clear();
        BuildTree(RootNode, FManager->MenuTree());
        FManager->SaveList();
    }
    TfmDialog::done(result);
}

bool ShowPluginsDialog(QWidget* parent)
{
    TfmPlugins dialog(PluginManager(), parent);
    return dialog.exec() == QDialog::Accepted;
}

} // namespace harlock
