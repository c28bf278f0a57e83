/*
 * Edits the declaration of an external function: entry point, library, input arguments and return
 * value. Loading copies each argument into a TIFArgument behind a tree row and the return value
 * into FReturn; the handlers and the type popup change these copies and mark the signature as
 * changed. BuildArguments() gathers the copies into one list, which serves both saving and the DDL
 * text. FResultHandlers silences the handlers of the result controls while code fills them.
 * FDescriptors, FNullReference and FSignatureEditable follow from the database and decide which
 * mechanisms are offered and whether the signature can be changed.
 */
#include "objeditors/UDFViewF.h"

#include "foundation/charsets/Charsets.h"
#include "foundation/locale/LanguageSource.h"
#include "ibmodel/IBDataTypes.h"
#include "ibmodel/IBDomains.h"
#include "ibmodel/IBExternalItems.h"
#include "ibmodel/IBMeta.h"
#include "ibmodel/IBNames.h"
#include "metamodel/servers/CreatorNames.h"
#include "metamodel/servers/NodeKinds.h"
#include "objeditors/SmallObjectEditors.h"
#include "servers/BaseServer.h"
#include "servers/DBToolWindows.h"
#include "shell/BaseDBDependF.h"
#include "shell/CommonFunx.h"
#include "shell/dialogs/dnDialogs.h"
#include "subeditors/ModalViewDomainF.h"
#include "widgets/core/Actions.h"
#include "widgets/core/Controls.h"
#include "widgets/editors/Editors.h"
#include "widgets/navbar/NavBar.h"
#include "widgets/treelist/TreeList.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QFrame>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalBlocker>
#include <QSpinBox>
#include <QTabWidget>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

namespace harlock {

namespace {

// These captions also serve as keys: FillMechanisms() finds the earlier choice again by its text,
// so the captions of one list have to differ from each other.
QString ByValueText()
{
    return Loc("sByValue", "By Value");
}
QString ByReferenceText()
{
    return Loc("sByReference", "By Reference");
}
QString ByDescriptorText()
{
    return Loc("sByDescriptor", "By Descriptor");
}

bool IsCharType(int type)
{
    return type == ibftChar || type == ibftVarchar || type == ibftCString;
}

bool IsFixedPoint(int type)
{
    return type == ibftNumeric || type == ibftDecimal;
}

// Returns the code stored with the chosen entry, or -100 when nothing is chosen, which callers
// test for.
int ComboCode(const QComboBox* box)
{
    return box->currentIndex() < 0 ? -100 : box->currentData().toInt();
}

// findData() gives -1 for a code that is not in the list, so an unknown code clears the choice.
void SelectCode(QComboBox* box, int code)
{
    box->setCurrentIndex(box->findData(code));
}

// Refills a list of mechanisms, keeping the chosen one while it is still offered.
void FillMechanisms(QComboBox* box, const QList<QPair<QString, int>>& items)
{
    // Signals stay blocked, because clearing and refilling would otherwise run the mechanism
    // handler with half-filled lists. A choice no longer offered leaves the box empty, and the
    // caller decides on a replacement.
    const QSignalBlocker block(box);
    const QString remembered = box->currentText();
    box->clear();
    for (const auto& [text, code] : items)
        box->addItem(text, code);
    box->setCurrentIndex(box->findText(remembered));
}

// Labels and ranges of the size and scale boxes of a type.
struct TSizeLayout {
    // Len and Scale tell whether each box is used for the type; an unused box is disabled and gets
    // the range 0 to 0 in SizeBoxes().
    bool Len = false;
    bool Scale = false;
    QString LenCaption;
    QString ScaleCaption;
    int LenMin = 0, LenMax = 0, ScaleMin = 0, ScaleMax = 0;
};

// The two boxes change meaning with the type. With a maximum precision of 18, NUMERIC gives
// precision 1 to 18 and scale 0 to 18; PARAMETER with 3 rows gives position 1 to 3. Types not
// named here use neither box.
TSizeLayout SizeLayoutOf(int type, int maxPrecision, int rows)
{
    TSizeLayout layout;
    layout.LenCaption = Loc("sSize", "&Size");
    layout.ScaleCaption = Loc("sScale", "Scale");
    if (IsCharType(type)) {
        layout = {true, false, Loc("sLength", "Length"), Loc("sScale", "Scale"), 1, 100000, 0, 0};
    } else if (type == ibftBlob) {
        // For a BLOB the length box holds the segment size and the scale box the subtype, which
        // may be negative.
        layout = {true, true, Loc("sSegmentSize", "Segment size"), Loc("sSubtype", "Subtype"), 1, 32762, -16, 6};
    } else if (IsFixedPoint(type)) {
        layout = {true, true, Loc("sPrecision", "Precision"), Loc("sScale", "Scale"), 1, maxPrecision, 0,
                  maxPrecision};
    } else if (type == TfmViewUDF::ParameterType) {
        // The lower bound of 1 keeps the range valid while there are no rows.
        layout = {true, false, Loc("sPosition", "Position"), Loc("sScale", "Scale"), 1, std::max(1, rows), 0, 0};
    }
    return layout;
}

} // namespace

TfmViewUDF::TfmViewUDF(QWidget* parent) : TfmDBObject(parent), FReturn(std::make_unique<TIFArgument>())
{
    setObjectName(QStringLiteral("fmViewUDF"));
    setWindowTitle(Loc("sUDFCaption", "User Defined Function"));
    Pages->setTabText(Pages->indexOf(tsObject), Loc("sUDFTab", "&External Function"));
    Pages->setTabText(Pages->indexOf(tsDescription), Loc("sUDFDescriptionTab", "Descr&iption"));
    if (cbSchema)
        cbSchema->setEnabled(false);
    // The position of FReturn tells how the function returns: 0 is a value of its own, -1 a return
    // through one of the input arguments.
    FReturn->SetIsInput(false);
    FReturn->SetMechanism(TIFArgument::mchByValue);
    FReturn->SetPos(0);
    // Both builders create the combo boxes that the fill calls below work on, so they come first.
    BuildObjectTab();
    BuildTypePopup();
    setProperty("HelpContext", 5531);
    tsObject->setProperty("HelpContext", 5533);
    FillTypes(cbOutput, true);
    FillTypes(cbInput, false);
    FillResultMechanisms();
    UpdateArgumentActions();
}

TfmViewUDF::~TfmViewUDF()
{
    // The tree is a child widget and is destroyed after this destructor, so its focus handler must
    // not call back into this form any more.
    tlInput->OnFocusedNodeChanged = nullptr;
}

void TfmViewUDF::BuildObjectTab()
{
    auto* layout = qobject_cast<QVBoxLayout*>(tsObject->layout());
    // Counting down keeps the remaining indexes right while items are taken out. takeAt() hands
    // the item over, so it has to be deleted here.
    for (int i = layout->count() - 1; i >= 0; --i)
        if (layout->itemAt(i)->spacerItem())
            delete layout->takeAt(i);
    auto* top = Named("paTop", new QWidget(tsObject));
    auto* rows = Unpadded(new QFormLayout(top));
    layout->insertWidget(1, top);
    edEntry = new QLineEdit;
    edEntry->setObjectName(QStringLiteral("edEntry"));
    auto* laEntry = Named("laEntry", new QLabel(Loc("sEntryPoint", "Entry point")));
    laEntry->setBuddy(edEntry);
    rows->addRow(laEntry, edEntry);

    QWidget* library = MakeLibraryRow();
    auto* laLibName = Named("laLibName", new QLabel(Loc("sLibraryName", "Library name")));
    laLibName->setBuddy(edLibName);
    rows->addRow(laLibName, library);
    connect(beLibNameButton, &QToolButton::clicked, this, [this] { BrowseLibrary(); });
    for (QLineEdit* edit : {edEntry, edLibName, beLibNameEdit})
        connect(edit, &QLineEdit::textChanged, this, [this] { ControlChanged(); });

    // Input arguments
    gbInput =
        Named("gbInput", new QGroupBox(Loc("sInputArguments", " Input arguments: "), tsObject));
    auto* inputLayout = new QVBoxLayout(gbInput);
    tlInput = new TcxTreeList(gbInput, QStringLiteral("tlInput"));
    tlInput->setRootIsDecorated(false);
    tlInput->SetEditing(true);
    tlInputPos = tlInput->CreateColumn(Loc("sPosition", "Position"), QStringLiteral("tlInputPos"));
    tlInputPos->Properties.ReadOnly = true;
    tlInputPos->SetWidth(70);
    tlInputType = tlInput->CreateColumn(Loc("sArgumentType", "Argument Type"), QStringLiteral("tlInputType"));
    tlInputType->SetWidth(260);
    tlInputMechanism = tlInput->CreateColumn(ByDescriptorText(), QStringLiteral("tlInputMechanism"));
    tlInputMechanism->Properties.Kind = ekCheckBox;
    tlInputMechanism->Properties.ReadOnly = true;
    tlInputMechanism->SetVisible(false);
    tlInput->setDragDropMode(QAbstractItemView::InternalMove);
    tlInput->setContextMenuPolicy(Qt::ActionsContextMenu);
    inputLayout->addWidget(tlInput);
    layout->addWidget(gbInput, 1);
    tlInput->OnEditing = [this](TcxTreeList* tree, TcxTreeListNode* node, TcxTreeListColumn* column,
                                bool& allow) {
        // The cell never opens an editor of its own. A request to edit the type column of an
        // editable signature moves the focus there and opens the type popup instead.
        allow = false;
        if (node && column == tlInputType && FSignatureEditable) {
            tree->setCurrentItem(node, column->ItemIndex());
            ShowTypePopup();
        }
    };
    tlInput->OnFocusedNodeChanged = [this](TcxTreeList* tree, TcxTreeListNode*, TcxTreeListNode*) {
        if (!tree->Destroying())
            UpdateArgumentActions();
    };
    tlInput->OnDragOverNodes = [this](TcxTreeList*, const QList<TcxTreeListNode*>& nodes, TcxTreeListNode* target,
                                      bool& accept) {
        // One row at a time can be moved, and only onto another row.
        accept = FSignatureEditable && nodes.size() == 1 && target && target != nodes.first();
    };
    tlInput->OnMoveTo = [this](TcxTreeList*, const QList<TcxTreeListNode*>& nodes, TcxTreeListNode* target) {
        if (nodes.size() != 1 || !target || target == nodes.first())
            return;
        TcxTreeListNode* node = nodes.first();
        // The target index is read before the row is taken out. Dragging A onto C in A, B, C gives
        // index 2, and after the removal A lands behind C: B, C, A. Dragging C onto A gives index
        // 0 and C, A, B.
        const int to = target->Index();
        tlInput->BeginUpdate();
        auto* item = tlInput->takeTopLevelItem(node->Index());
        tlInput->insertTopLevelItem(to, item);
        tlInput->EndUpdate();
        tlInput->SetFocusedNode(node);
        Renumber();
        UpdateArgumentActions();
    };

    struct TActionDef {
        TAction** Slot;
        const char* Name;
        const char* Caption;
        int Tag;
    };
    // One table drives the action, the navigation bar item and the tool button of each command.
    // The names skip the leading letter, so "aUp" gives "nbiUp" and "buUp", and the tag tells
    // aInsertExecute() what to do.
    const TActionDef defs[] = {{&aUp, "aUp", "Move Up", aaUp},
                               {&aDown, "aDown", "Move Down", aaDown},
                               {&aAppend, "aAppend", "Append", aaAppend},
                               {&aInsert, "aInsert", "Insert", aaInsert},
                               {&aDelete, "aDelete", "Delete", aaDelete}};
    auto* tools = new QWidget(gbInput);
    auto* toolsLayout = Unpadded(new QHBoxLayout(tools));
    for (const TActionDef& def : defs) {
        TAction* action = ObjectActions()->Add(QString::fromLatin1(def.Name), Loc(def.Name, def.Caption),
                                               def.Tag == aaInsert ? TShortCut(Qt::Key_Insert) : scNone);
        action->SetTag(def.Tag);
        action->SetCategory(QStringLiteral("Messages"));
        action->OnExecute = [this](TAction* a) { aInsertExecute(a->Tag()); };
        *def.Slot = action;
        tlInput->addAction(action);
        TNavBarItem* item = NavBar()->AddItem(QStringLiteral("nbi") + QString::fromLatin1(def.Name + 1),
                                              Loc(def.Name, def.Caption));
        SetNavBarItemAction(item, action);
        FArgumentItems.append(item);
        auto* button = new QToolButton(tools);
        button->setObjectName(QStringLiteral("bu") + QString::fromLatin1(def.Name + 1));
        button->setDefaultAction(action);
        toolsLayout->addWidget(button);
        FArgumentButtons.append(button);
    }
    toolsLayout->addStretch(1);
    // The tools go in at index 0, above the tree that was added earlier.
    inputLayout->insertWidget(0, tools);

    // Returns
    gbReturns = Named("gbReturns", new QGroupBox(Loc("sReturns", "Returns"), tsObject));
    auto* returnsLayout = new QVBoxLayout(gbReturns);
    gbReturnsBasedOn = new TcxRadioGroup(gbReturns, QStringLiteral("gbReturnsBasedOn"),
                                         Loc("sReturnsBasedOn", "Returns value based on "));
    // Item 0 is the domain and item 1 the standard type; ReturnsBasedOnChanged() compares with
    // these positions, so the order must stay.
    gbReturnsBasedOn->SetItems({Loc("sDomainItem", " Domain"), Loc("sStandardItem", " Standard data type")});
    gbReturnsBasedOn->SetColumns(2);
    gbReturnsBasedOn->SetItemIndex(1);
    returnsLayout->addWidget(gbReturnsBasedOn);

    paOutputDomain = Named("paOutputDomain", new QWidget(gbReturns));
    auto* outputDomain = Unpadded(new QGridLayout(paOutputDomain));
    tlcOutputDomain = Named("tlcOutputDomain", new QComboBox(paOutputDomain));
    buEditOutputDomain = Named("buEditOutputDomain",
                               new QPushButton(Loc("sEditDomain", "Edit Domain"), paOutputDomain));
    laOutputDomainInfo = Named("laOutputDomainInfo", new QLabel(paOutputDomain));
    outputDomain->addWidget(new QLabel(Loc("sDomainName", "Domain name")), 0, 0);
    outputDomain->addWidget(tlcOutputDomain, 0, 1);
    outputDomain->addWidget(buEditOutputDomain, 0, 2);
    outputDomain->addWidget(laOutputDomainInfo, 1, 0, 1, 3);
    paOutputDomain->hide();
    returnsLayout->addWidget(paOutputDomain);

    paOutput = Named("paOutput", new QGroupBox(Loc("sReturnsGroup", " Returns: "), gbReturns));
    auto* output = new QGridLayout(paOutput);
    laOutput = Named("laOutput", new QLabel(Loc("sType", "Type")));
    cbOutput = new QComboBox;
    cbOutput->setObjectName(QStringLiteral("cbOutput"));
    laLen = Named("laLen", new QLabel(Loc("sSize", "&Size")));
    edLen = new QSpinBox;
    edLen->setObjectName(QStringLiteral("edLen"));
    laScale = Named("laScale", new QLabel(Loc("sScale", "Scale")));
    edScale = new QSpinBox;
    edScale->setObjectName(QStringLiteral("edScale"));
    cbCharSet = new QComboBox;
    cbCharSet->setObjectName(QStringLiteral("cbCharSet"));
    output->addWidget(laOutput, 0, 0);
    output->addWidget(cbOutput, 1, 0);
    output->addWidget(laLen, 0, 1);
    output->addWidget(edLen, 1, 1);
    output->addWidget(laScale, 0, 2);
    output->addWidget(edScale, 1, 2);
    output->addWidget(new QLabel(Loc("sCharset", "Charset")), 0, 3);
    output->addWidget(cbCharSet, 1, 3);
    output->setColumnStretch(0, 2);
    output->setColumnStretch(3, 2);
    laOutput->setBuddy(cbOutput);
    laLen->setBuddy(edLen);
    laScale->setBuddy(edScale);
    returnsLayout->addWidget(paOutput);

    paFree = Named("paFree", new QWidget(gbReturns));
    auto* free = Unpadded(new QHBoxLayout(paFree));
    laMechanism = new QLabel(Loc("sMechanism", "Mechanism"));
    cbMechanism = new QComboBox;
    cbMechanism->setObjectName(QStringLiteral("cbMechanism"));
    chFreeIt = Named("chFreeIt", new QCheckBox(Loc("sFreeIt", "Free it")));
    free->addWidget(laMechanism);
    free->addWidget(cbMechanism, 1);
    free->addWidget(chFreeIt);
    free->addStretch(1);
    returnsLayout->addWidget(paFree);
    layout->addWidget(gbReturns);

    // The result controls report changes only while FResultHandlers is set, so that filling them
    // in code neither overwrites FReturn nor marks the form as changed.
    connect(cbOutput, &QComboBox::currentIndexChanged, this, [this] {
        if (FResultHandlers)
            OutputTypeChanged();
    });
    connect(edLen, &QSpinBox::valueChanged, this, [this] {
        if (FResultHandlers)
            OutputSizeChanged();
    });
    connect(edScale, &QSpinBox::valueChanged, this, [this] {
        if (FResultHandlers)
            ResultChanged();
    });
    connect(cbCharSet, &QComboBox::currentIndexChanged, this, [this] {
        if (FResultHandlers)
            ResultChanged();
    });
    connect(cbMechanism, &QComboBox::currentIndexChanged, this, [this] {
        if (FResultHandlers)
            MechanismChanged();
    });
    connect(chFreeIt, &QCheckBox::toggled, this, [this] {
        if (FResultHandlers)
            MechanismChanged();
    });
    gbReturnsBasedOn->OnChange = [this](TcxRadioGroup*) { ReturnsBasedOnChanged(); };
    connect(tlcOutputDomain, &QComboBox::currentIndexChanged, this, [this] {
        if (FResultHandlers)
            DomainChanged(true);
    });
    connect(buEditOutputDomain, &QPushButton::clicked, this, [this] { EditDomain(true); });
}

void TfmViewUDF::BuildTypePopup()
{
    paType = Named("paType", new QFrame(this, Qt::Popup));
    paType->setFrameShape(QFrame::Box);
    auto* box = new QVBoxLayout(paType);
    box->setContentsMargins(4, 4, 4, 4);
    gbBasedOn = new TcxRadioGroup(paType, QStringLiteral("gbBasedOn"), Loc("sBasedOn", " Parameter based on "));
    // The order is the same as in the group for the return value: item 0 is the domain, item 1 the
    // standard type.
    gbBasedOn->SetItems({Loc("sDomainItem", " Domain"), Loc("sStandardItem", " Standard data type")});
    gbBasedOn->SetColumns(2);
    gbBasedOn->SetItemIndex(1);
    box->addWidget(gbBasedOn);

    pDomain = Named("pDomain", new QWidget(paType));
    auto* domain = Unpadded(new QGridLayout(pDomain));
    tlcDomain = Named("tlcDomain", new QComboBox(pDomain));
    buEditDomain =
        Named("buEditDomain", new QPushButton(Loc("sEditDomain", "Edit Domain"), pDomain));
    auto* info = new QGroupBox(Loc("sDomainInfo", " Domain info "), pDomain);
    laDomainInfo = Named("laDomainInfo", new QLabel(info));
    (new QVBoxLayout(info))->addWidget(laDomainInfo);
    domain->addWidget(new QLabel(Loc("sDomainName", "Domain name")), 0, 0);
    domain->addWidget(tlcDomain, 0, 1);
    domain->addWidget(buEditDomain, 0, 2);
    domain->addWidget(info, 1, 0, 1, 3);
    pDomain->hide();
    box->addWidget(pDomain);

    paArgument = Named("paArgument", new QGroupBox(Loc("sArgumentGroup", " Argument "), paType));
    auto* argument = new QGridLayout(paArgument);
    auto* laInput = Named("laInput", new QLabel(Loc("sType", "Type")));
    cbInput = new QComboBox;
    cbInput->setObjectName(QStringLiteral("cbInput"));
    laInpLen = new QLabel(Loc("sSize", "&Size"));
    edInpLen = new QSpinBox;
    edInpLen->setObjectName(QStringLiteral("edInpLen"));
    laInpScale = new QLabel(Loc("sScale", "Scale"));
    edInpScale = new QSpinBox;
    edInpScale->setObjectName(QStringLiteral("edInpScale"));
    cbInpCharSet = new QComboBox;
    cbInpCharSet->setObjectName(QStringLiteral("cbInpCharSet"));
    laInput->setBuddy(cbInput);
    laInpLen->setBuddy(edInpLen);
    laInpScale->setBuddy(edInpScale);
    argument->addWidget(laInput, 0, 0);
    argument->addWidget(cbInput, 1, 0);
    argument->addWidget(laInpLen, 0, 1);
    argument->addWidget(edInpLen, 1, 1);
    argument->addWidget(laInpScale, 0, 2);
    argument->addWidget(edInpScale, 1, 2);
    argument->addWidget(new QLabel(Loc("sCharset", "Charset")), 0, 3);
    argument->addWidget(cbInpCharSet, 1, 3);
    box->addWidget(paArgument);

    paMechanism = Named("paMechanism", new QWidget(paType));
    auto* mechanism = Unpadded(new QHBoxLayout(paMechanism));
    edInpBy = Named("edInpBy", new QComboBox(paMechanism));
    mechanism->addWidget(new QLabel(Loc("sMechanism", "Mechanism")));
    mechanism->addWidget(edInpBy, 1);
    box->addWidget(paMechanism);

    auto* buttons = new QHBoxLayout;
    buOK = Named("buOK", new QPushButton(Loc("sOK", "&OK"), paType));
    buCancel = Named("buCancel", new QPushButton(Loc("sCancel", "&Cancel"), paType));
    for (QPushButton* button : {buOK, buCancel})
        button->setCursor(Qt::PointingHandCursor);
    buttons->addStretch(1);
    buttons->addWidget(buOK);
    buttons->addWidget(buCancel);
    box->addLayout(buttons);

    // The popup controls have no switch like FResultHandlers. They change nothing in the row until
    // OK is pressed, and the code that fills them blocks their signals where needed.
    connect(buOK, &QPushButton::clicked, this, [this] { tlInputTypePropertiesCloseQuery(true); });
    connect(buCancel, &QPushButton::clicked, this, [this] { tlInputTypePropertiesCloseQuery(false); });
    connect(cbInput, &QComboBox::currentIndexChanged, this, [this] { InputTypeChanged(); });
    // The scale of NUMERIC and DECIMAL may not exceed the precision: lowering the precision from 9
    // to 4 with scale 6 pulls the scale down to 4.
    connect(edInpLen, &QSpinBox::valueChanged, this, [this] {
        const int type = ComboCode(cbInput);
        if (IsFixedPoint(type) && edInpScale->value() > edInpLen->value())
            edInpScale->setValue(edInpLen->value());
    });
    connect(edInpScale, &QSpinBox::valueChanged, this, [this] {
        const int type = ComboCode(cbInput);
        if (IsFixedPoint(type) && edInpScale->value() > edInpLen->value())
            edInpScale->setValue(edInpLen->value());
        // For a BLOB the scale box holds the subtype, and only subtype 1, text, has a character
        // set.
        cbInpCharSet->setEnabled(IsCharType(type) || (type == ibftBlob && edInpScale->value() == 1));
    });
    gbBasedOn->OnChange = [this](TcxRadioGroup*) { BasedOnChanged(); };
    connect(tlcDomain, &QComboBox::currentIndexChanged, this, [this] { DomainChanged(false); });
    connect(buEditDomain, &QPushButton::clicked, this, [this] { EditDomain(false); });
    paType->hide();
}

const TEditedKind* TfmViewUDF::EditedKind() const
{
    static const TEditedKind kind{
        ogUDFs, ifobUDF, "sUDFKindCaption", "External Function", nkUDF, "external functions"};
    return &kind;
}

// The result is a bit mask with one bit per object type; domains are added because the type
// choices list them.
uint32_t TfmViewUDF::GetRelatedObjectTypes() const
{
    return TfmDBObject::GetRelatedObjectTypes() | (1u << ifobDomain);
}

// Returns null without a target database, and the callers check for that.
TMetaItemsCollection* TfmViewUDF::DomainCollection() const
{
    TIFDatabase* db = GetTargetDatabase();
    return db ? qobject_cast<TMetaItemsCollection*>(db->GetObjectCollection(ifobDomain)) : nullptr;
}

void TfmViewUDF::FillDomains(QComboBox* box) const
{
    box->clear();
    TMetaItemsCollection* domains = DomainCollection();
    if (!domains)
        return;
    // The names are read in a worker when they never were.
    TIFDatabase* db = GetTargetDatabase();
    if (db->GetConnected() && !domains->IsNamesRefreshed())
        RunServerWork([domains] { domains->RefreshNames(); });
    // System domains are left out, and ChosenDomain() refuses them too.
    for (int32_t i = 0; i < domains->Count(); ++i)
        if (auto* item = qobject_cast<TIFDomain*>(domains->GetItem(i)); item && !item->GetSystem())
            box->addItem(QString::fromUtf8(item->GetName()));
}

// Returns null when nothing is chosen, the name is unknown or the domain is a system one. The
// lookup goes by the text of the box, so that text has to match the current name of the domain.
TIFDomain* TfmViewUDF::ChosenDomain(QComboBox* box) const
{
    TMetaItemsCollection* domains = DomainCollection();
    auto* domain = domains && box->currentIndex() >= 0
                       ? qobject_cast<TIFDomain*>(domains->FindByName(box->currentText().toUtf8(), -1))
                       : nullptr;
    if (!domain || domain->GetSystem())
        return nullptr;
    // A stored, unchanged domain is read again when outdated, in a worker.
    TIFDatabase* db = GetTargetDatabase();
    if (db->GetConnected() && !domain->IsNew() && !domain->IsModified() && domain->NeedsRefresh())
        RunServerWork([domain] { domain->RefreshIfOutdated(); });
    return domain;
}

// The lists are rebuilt only when the database really changes and there is a target database.
void TfmViewUDF::SetDatabase(TMetaDatabase* database)
{
    const bool changed = database != GetDatabase();
    TfmDBObject::SetDatabase(database);
    TIFDatabase* db = GetTargetDatabase();
    if (!changed || !db)
        return;
    // These flags must be set before the mechanism lists are filled, as FillResultMechanisms()
    // reads FDescriptors.
    FDescriptors = db->IsFirebird1OrLater();
    FNullReference = db->IsFirebird2OrLater();
    tlInputMechanism->SetVisible(FDescriptors);
    ShowLibraryBoxFor(db, findChild<QLabel*>(QStringLiteral("laLibName")));
    // Remembers whether the handlers were already off, so a call during a load does not switch
    // them on too early.
    const bool locked = !FResultHandlers;
    FResultHandlers = false;
    // The types come before FillResultMechanisms(), which looks at the type chosen in cbOutput.
    FillTypes(cbOutput, true);
    FillTypes(cbInput, false);
    FillCharsets(cbCharSet);
    FillCharsets(cbInpCharSet);
    FillResultMechanisms();
    FResultHandlers = !locked;
    UpdateSignatureEditable();
}

// Without a database every type is offered. Otherwise the 64-bit integer needs dialect 3 and the
// boolean a server with the Firebird 3 abilities. PARAMETER is added only to the result list,
// since it means returning an input argument.
void TfmViewUDF::FillTypes(QComboBox* box, bool result)
{
    const QSignalBlocker block(box);
    // The code is read before the list is cleared and chosen again afterwards; a type the new
    // database lacks leaves the box empty.
    const int current = ComboCode(box);
    TIFDatabase* db = GetTargetDatabase();
    QList<int> types = {ibftSmallint, ibftInteger};
    if (!db || db->IsDialect3())
        types << ibftInt64;
    if (!db || db->IsFirebird3Capable())
        types << ibftBoolean;
    types << ibftFloat << ibftDouble << ibftNumeric << ibftDecimal << ibftDate << ibftTime << ibftTimeStamp
          << ibftChar << ibftVarchar << ibftBlob << ibftCString;
    box->clear();
    for (int type : types)
        box->addItem(DataTypeName(TIFFieldType(type)), type);
    if (result)
        box->addItem(QStringLiteral("PARAMETER"), ParameterType);
    SelectCode(box, current);
}

void TfmViewUDF::FillCharsets(QComboBox* box)
{
    const QSignalBlocker block(box);
    box->clear();
    TIFDatabase* db = GetTargetDatabase();
    QStringList names = db ? db->GetCharsets() : QStringList();
    // An offline database offers the server kind's list.
    if (db && names.isEmpty())
        names = FillCharSetNames(db->GetServerKind());
    for (const QString& name : names)
        box->addItem(name);
    // Entry 0 means that no character set is given, and ApplyCharset() relies on that position. A
    // list without names stays wholly empty.
    if (box->count() > 0)
        box->insertItem(0, Loc("sUndefined", "not defined"));
}

// Shows the character set of an argument. The box is in use only for character types and text
// BLOBs; for other types it is disabled and empty.
void TfmViewUDF::SelectCharset(QComboBox* box, TIFArgument* argument)
{
    const QSignalBlocker block(box);
    TIFFieldData* data = argument->FieldData();
    const int type = data->DataType();
    box->setEnabled(IsCharType(type) || (type == ibftBlob && data->SubType() == 1));
    if (!box->isEnabled()) {
        box->setCurrentIndex(-1);
        return;
    }
    TIFDatabase* db = GetTargetDatabase();
    const int id = data->CharacterSetID();
    // A missing id and the database's default set both show as "not defined", so the default is
    // not written out in the declaration.
    if (id < 0 || (db && id == DatabaseDefaultCharsetId(db))) {
        box->setCurrentIndex(box->count() > 0 ? 0 : -1);
        return;
    }
    QString name = data->CharacterSet();
    // The database's own name for the id takes precedence over the name stored with the field.
    if (db && !db->GetCharsetName(id).isEmpty())
        name = db->GetCharsetName(id);
    const int index = box->findText(name, Qt::MatchFixedString);
    // An index of 0 would be the "not defined" entry and -1 an unknown name, so both end on entry
    // 0 when there is one.
    box->setCurrentIndex(index > 0 ? index : (box->count() > 0 ? 0 : -1));
}

void TfmViewUDF::ApplyCharset(QComboBox* box, TIFArgument* argument)
{
    TIFFieldData* data = argument->FieldData();
    TIFDatabase* db = GetTargetDatabase();
    // A disabled box, entry 0 and no choice all remove the character set. ResultChanged()
    // therefore sets the enabled state of the box before it calls this method.
    if (!box->isEnabled() || box->currentIndex() <= 0) {
        data->SetCharacterSetID(-1);
        data->SetCharacterSet({});
        data->SetCharsetRequiredFlag(false);
        return;
    }
    const QString name = box->currentText();
    // When the database gives no id for the name, or there is no database, the id is derived from
    // the name alone.
    int id = db ? db->GetCharsetServerId(name) : -1;
    if (id < 0)
        id = IBCharsetToServerId(IBCharsetFromName(name), !db || db->GetServerKind() != skInterBase);
    data->SetCharacterSetID(id);
    data->SetCharacterSet(name);
    data->SetCharsetRequiredFlag(true);
}

// By Value is left out for character types and BLOBs, and By Descriptor needs a server that has it
// and a type other than boolean. Switching from INTEGER by value to VARCHAR therefore empties the
// choice, and OutputTypeChanged() picks By Reference, the first entry left.
void TfmViewUDF::FillResultMechanisms()
{
    const int type = OutputType();
    QList<QPair<QString, int>> items;
    if (!IsCharType(type) && type != ibftBlob)
        items.append({ByValueText(), TIFArgument::mchByValue});
    items.append({ByReferenceText(), TIFArgument::mchByReference});
    if (FDescriptors && type != ibftBoolean)
        items.append({ByDescriptorText(), TIFArgument::mchByDescriptor});
    FillMechanisms(cbMechanism, items);
}

// By Reference is always the first entry, so index 0 is a valid fallback for every type. By Value
// is not offered for input arguments.
void TfmViewUDF::FillArgumentMechanisms(int type)
{
    QList<QPair<QString, int>> items = {{ByReferenceText(), TIFArgument::mchByReference}};
    if (FNullReference)
        items.append({Loc("sByRefWithNull", "By Reference With NULL"), TIFArgument::mchNull});
    if (FDescriptors && type != ibftBoolean) {
        items.append({ByDescriptorText(), TIFArgument::mchByDescriptor});
        items.append({Loc("sBySADDescriptor", "By Scalar Array"), TIFArgument::mchByScalarArray});
    }
    FillMechanisms(edInpBy, items);
}

// Sets captions, ranges and enabled states, but no values. It has to run before values are set,
// because a spin box clamps them to its range: with 0 to 0 left over from INTEGER, a length of 20
// would become 0.
void TfmViewUDF::SizeBoxes(int type, QLabel* lenLabel, QSpinBox* len, QLabel* scaleLabel, QSpinBox* scale,
                           bool result)
{
    TIFDatabase* db = GetTargetDatabase();
    // InterBase servers without dialects stop at precision 15; all others, and a form without a
    // database, go up to 18.
    const int maxPrecision = db && db->GetServerKind() == skInterBase && !db->SupportsDialects() ? 15 : 18;
    const TSizeLayout layout = SizeLayoutOf(type, maxPrecision, tlInput->Count());
    const QSignalBlocker blockLen(len);
    const QSignalBlocker blockScale(scale);
    lenLabel->setText(layout.LenCaption);
    scaleLabel->setText(layout.ScaleCaption);
    len->setEnabled(layout.Len);
    scale->setEnabled(layout.Scale);
    len->setRange(layout.Len ? layout.LenMin : 0, layout.Len ? layout.LenMax : 0);
    scale->setRange(layout.Scale ? layout.ScaleMin : 0, layout.Scale ? layout.ScaleMax : 0);
    lenLabel->setEnabled(layout.Len);
    scaleLabel->setEnabled(layout.Scale);
    Q_UNUSED(result);
}

// Shows the stored sizes of an argument in the two boxes; StoreSizes() does the reverse.
// SizeBoxes() must have set the ranges for the same type before.
void TfmViewUDF::LoadSizes(TIFArgument* argument, QSpinBox* len, QSpinBox* scale)
{
    const QSignalBlocker blockLen(len);
    const QSignalBlocker blockScale(scale);
    TIFFieldData* data = argument->FieldData();
    TIFDatabase* db = GetTargetDatabase();
    const int type = data->DataType();
    if (IsCharType(type)) {
        // The length in characters is used when it is known and the server has dialects, otherwise
        // the stored size.
        len->setValue(data->CharacterLen() >= 0 && (!db || db->SupportsDialects()) ? data->CharacterLen()
                                                                                   : data->Size());
        scale->setValue(0);
    } else if (type == ibftBlob) {
        len->setValue(int(data->SegmentSize()));
        scale->setValue(data->SubType());
    } else if (IsFixedPoint(type)) {
        int precision = data->Precision();
        if (precision <= 0) {
            // Without a stored precision it is estimated from the storage size: 2 bytes give 4, 4
            // bytes give 9, and 8 bytes give 18 in dialect 3 or 15 otherwise.
            const int size = data->Size() * 2;
            precision = size < 7 ? 4 : size < 15 ? 9 : (db && db->IsDialect3() ? 18 : 15);
        }
        len->setValue(precision);
        // The scale is stored as a negative number and shown as a positive one: -2 appears as 2.
        scale->setValue(-data->Scale());
    } else {
        len->setValue(len->minimum());
        scale->setValue(0);
    }
}

// Writes the box values into the field data. Types with a fixed size are left as they are, so the
// caller has to clear old sizes and set the type before.
void TfmViewUDF::StoreSizes(TIFArgument* argument, int type, int len, int scale)
{
    TIFFieldData* data = argument->FieldData();
    TIFDatabase* db = GetTargetDatabase();
    const bool dialects = !db || db->SupportsDialects();
    if (IsCharType(type)) {
        if (dialects)
            data->SetCharacterLen(len);
        data->SetSize(len);
    } else if (type == ibftBlob) {
        data->SetSegmentSize(uint(len));
        data->SetSubType(scale);
    } else if (IsFixedPoint(type)) {
        data->SetPrecision(len);
        // The storage size follows from the precision: NUMERIC(12,3) is stored with precision 12,
        // size 8 and scale -3, NUMERIC(9,2) with size 4 and NUMERIC(4,1) with size 2.
        data->SetSize(len > 9 ? 8 : len > 4 ? 4 : 2);
        data->SetScale(-scale);
    }
}

// Gives the text of the type cell. The character set is added after a space only when it was set
// explicitly, not when it is the default. Without a database the text follows dialect 3.
QString TfmViewUDF::TypeText(TIFArgument* argument) const
{
    TIFFieldData* data = argument->FieldData();
    TIFDatabase* db = GetTargetDatabase();
    QString text = FormatDataType(data->DataType(), data->SubType(), data->Size(), data->Precision(), data->Scale(),
                                  data->CharacterLen(), int(data->SegmentSize()), db ? db->GetSQLDialect() : 3,
                                  true, false);
    if (IsCharType(data->DataType()) && data->GetCharsetRequired() && !data->CharacterSet().isEmpty())
        text += QLatin1Char(' ') + data->CharacterSet();
    return text;
}

// Turns "nothing chosen" into ibftUnknown, which the handlers of the result treat as nothing to
// do.
int TfmViewUDF::OutputType() const
{
    const int code = ComboCode(cbOutput);
    return code == -100 ? ibftUnknown : code;
}

// Each row carries its TIFArgument as node data; a row number without a node gives null.
TIFArgument* TfmViewUDF::RowArgument(int row) const
{
    TcxTreeListNode* node = tlInput->Items(row);
    return node ? qobject_cast<TIFArgument*>(node->Data()) : nullptr;
}

// Adds a row for an argument at the index, or at the end when the index is negative or past the
// last row. The position shown is the one in the argument, so Renumber() must follow when rows
// were inserted or moved.
TcxTreeListNode* TfmViewUDF::AddRow(TIFArgument* argument, int index)
{
    auto* node = new TcxTreeListNode;
    if (index < 0 || index >= tlInput->Count())
        tlInput->addTopLevelItem(node);
    else
        tlInput->insertTopLevelItem(index, node);
    node->SetData(argument);
    node->SetValues(tlInputPos->ItemIndex(), argument->GetPos());
    node->SetTexts(tlInputType->ItemIndex(), TypeText(argument));
    const int mechanism = argument->GetMechanism();
    // The hidden or visible descriptor column is ticked for both descriptor forms, the plain one
    // and the scalar array.
    node->SetValues(tlInputMechanism->ItemIndex(),
                    FDescriptors && (mechanism == TIFArgument::mchByDescriptor ||
                                     mechanism == TIFArgument::mchByScalarArray));
    node->SetImageIndex(126);
    return node;
}

// Makes the positions follow the order of the rows, from 1 on, in the arguments as well as in the
// cells. Position 0 stays reserved for the return value.
void TfmViewUDF::Renumber()
{
    for (int i = 0; i < tlInput->Count(); ++i) {
        if (TIFArgument* argument = RowArgument(i))
            argument->SetPos(i + 1);
        tlInput->Items(i)->SetValues(tlInputPos->ItemIndex(), i + 1);
    }
    // A position of -1 marks a return through an argument and has to survive the renumbering.
    if (FReturn->GetPos() != -1)
        FReturn->SetPos(0);
    FSignatureChanged = true;
    ControlChanged();
}

void TfmViewUDF::NewObject(const QString& name, TMetaDatabase* database)
{
    TfmDBObject::NewObject(name, database);
    // The first type is chosen silently and the handler called by hand below. The box would send
    // no signal if the first entry was chosen already, and the defaults would then be missing.
    FResultHandlers = false;
    cbOutput->setCurrentIndex(0);
    FResultHandlers = true;
    OutputTypeChanged();
    // The first type is a number, so its first mechanism is By Value. MechanismChanged() is called
    // directly to bring it into FReturn.
    cbMechanism->setCurrentIndex(0);
    MechanismChanged();
    UpdateSignatureEditable();
    UpdateArgumentActions();
}

// Fills the form from a stored function. An object that is not a TIFUDF skips the special part and
// goes straight to the base class.
void TfmViewUDF::LoadFromObject(TMetaObject* object)
{
    auto* udf = qobject_cast<TIFUDF*>(object);
    if (udf) {
        // The state is put back at the end instead of simply set, so that a load inside
        // BeginLoad() and EndLoad() keeps the handlers off until EndLoad().
        const bool handlers = FResultHandlers;
        FResultHandlers = false;
        FReturn->FieldData()->Clear();
        edEntry->setText(udf->GetEntryPoint());
        LibraryBox()->setText(udf->GetLibName());
        tlInput->BeginUpdate();
        tlInput->Clear();
        TIFArguments* arguments = udf->Arguments();
        for (int32_t i = 0; i < arguments->Count(); ++i) {
            TIFArgument* source = arguments->GetItem(i);
            // Positions of 0 and below belong to the return value and get no row.
            if (source->GetPos() <= 0)
                continue;
            auto* copy = new TIFArgument;
            // The row works on its own copy, so edits do not reach the stored function. Position
            // and character set flag are set explicitly and do not depend on what LoadFrom()
            // carries over.
            copy->LoadFrom(source);
            copy->SetPos(source->GetPos());
            copy->FieldData()->SetCharsetRequiredFlag(source->FieldData()->GetCharsetRequired());
            AddRow(copy, -1);
        }
        tlInput->EndUpdate();
        if (tlInput->Count() > 0)
            tlInput->SetFocusedNode(tlInput->Items(0));
        const int retArg = udf->GetRetArg();
        TIFArgument* result = nullptr;
        // The search runs only when no return argument is given. With a return argument, the
        // function has no return value at position 0 that would matter here.
        for (int32_t i = 0; i < arguments->Count() && retArg == 0; ++i)
            if (arguments->GetItem(i)->GetPos() == 0)
                result = arguments->GetItem(i);
        int type = ibftSmallint;
        if (retArg != 0) {
            // A return through an argument is marked by position -1, and the result type becomes
            // PARAMETER.
            FReturn->SetPos(-1);
            FReturn->SetMechanism(3);
            type = ParameterType;
        } else if (result) {
            FReturn->LoadFrom(result);
            FReturn->SetPos(0);
            FReturn->SetIsInput(false);
            FReturn->FieldData()->SetCharsetRequiredFlag(result->FieldData()->GetCharsetRequired());
            type = FReturn->FieldData()->DataType();
        }
        // A loaded result is always shown as a standard type, even when it was once picked from a
        // domain.
        gbReturnsBasedOn->SetItemIndex(1);
        ReturnsBasedOnChanged();
        SelectCode(cbOutput, type);
        SelectCharset(cbCharSet, FReturn.get());
        // The ranges depend on the type and on the number of rows, so the tree is filled first and
        // the values follow.
        SizeBoxes(type, laLen, edLen, laScale, edScale, true);
        if (type == ParameterType) {
            const QSignalBlocker block(edLen);
            // The length box holds the number of the returned argument: with 3 arguments and 2 as
            // the returned one, the range is 1 to 3 and the value 2.
            edLen->setValue(retArg);
        } else {
            LoadSizes(FReturn.get(), edLen, edScale);
        }
        // Comes after cbOutput has its type, since the list depends on it, and before a mechanism
        // is chosen from that list.
        FillResultMechanisms();
        {
            const QSignalBlocker blockMechanism(cbMechanism);
            const QSignalBlocker blockFree(chFreeIt);
            chFreeIt->setChecked(false);
            chFreeIt->setEnabled(false);
            cbMechanism->setEnabled(type != ParameterType && FSignatureEditable);
            const int mechanism = FReturn->GetMechanism();
            if (type == ParameterType || mechanism == 3) {
                cbMechanism->setCurrentIndex(-1);
                cbMechanism->setEnabled(false);
            } else if (mechanism == TIFArgument::mchByValue) {
                SelectCode(cbMechanism, TIFArgument::mchByValue);
            } else if (mechanism == TIFArgument::mchByDescriptor) {
                SelectCode(cbMechanism, TIFArgument::mchByDescriptor);
            } else {
                // "Free it" is not an entry of its own: it shows as By Reference with the box
                // ticked. Any mechanism without a case above also ends here.
                SelectCode(cbMechanism, TIFArgument::mchByReference);
                chFreeIt->setEnabled(cbMechanism->isEnabled());
                chFreeIt->setChecked(mechanism == TIFArgument::mchFreeIt);
            }
            laMechanism->setEnabled(cbMechanism->isEnabled());
        }
        FResultHandlers = handlers;
        // Filling the form was no edit. With the flag off, ApplyToMetaItem() leaves the stored
        // arguments of an existing function alone.
        FSignatureChanged = false;
        edName->setEnabled(!IsExistingObject() || !GetTargetDatabase());
    }
    // The base class runs last, and the two updates after it refresh the enabled states and
    // actions once everything is loaded.
    TfmDBObject::LoadFromObject(object);
    UpdateSignatureEditable();
    UpdateArgumentActions();
}

void TfmViewUDF::UpdateSignatureEditable()
{
    TIFDatabase* db = GetTargetDatabase();
    // On servers with the Firebird 3 abilities the arguments and the result of a stored function
    // are locked. New functions, other servers and a form without a database stay editable.
    FSignatureEditable = !(db && db->IsFirebird3Capable() && IsExistingObject());
    for (QWidget* w : std::initializer_list<QWidget*>{gbReturnsBasedOn, paOutputDomain, paOutput, cbMechanism,
                                                      cbOutput})
        w->setEnabled(FSignatureEditable);
    if (!FSignatureEditable)
        chFreeIt->setEnabled(false);
    else
        chFreeIt->setEnabled(cbMechanism->isEnabled() && ComboCode(cbMechanism) == TIFArgument::mchByReference);
    laMechanism->setEnabled(cbMechanism->isEnabled());
    tlInputType->Properties.ReadOnly = !FSignatureEditable;
    UpdateArgumentActions();
}

void TfmViewUDF::UpdateArgumentActions()
{
    // The tree gets its focus handler before the actions are created, so a call may come while
    // there are none yet.
    if (!aUp)
        return;
    TcxTreeListNode* focused = tlInput->FocusedNode();
    const int index = focused ? focused->Index() : -1;
    const int count = tlInput->Count();
    aAppend->setEnabled(FSignatureEditable);
    // With three rows and the first one focused, Up is off and Down is on; without a focused row
    // both are off.
    aUp->setEnabled(FSignatureEditable && index > 0);
    aDown->setEnabled(FSignatureEditable && index >= 0 && index < count - 1);
    aDelete->setEnabled(FSignatureEditable && count > 0);
    // Insert needs a row to insert before, so an empty list offers only Append.
    aInsert->setEnabled(aDelete->isEnabled() && aAppend->isEnabled());
    UpdateActionsAndNavBar();
}

// Carries out all five commands, told apart by the tag of the action. A locked signature refuses
// every one, whatever state the actions are in.
void TfmViewUDF::aInsertExecute(int tag)
{
    if (!FSignatureEditable)
        return;
    TcxTreeListNode* focused = tlInput->FocusedNode();
    const int index = focused ? focused->Index() : -1;
    switch (tag) {
    case aaUp:
    case aaDown: {
        const int to = tag == aaUp ? index - 1 : index + 1;
        // Stops at both ends of the list and when no row is focused.
        if (index < 0 || to < 0 || to >= tlInput->Count())
            return;
        tlInput->BeginUpdate();
        QTreeWidgetItem* item = tlInput->takeTopLevelItem(index);
        tlInput->insertTopLevelItem(to, item);
        tlInput->EndUpdate();
        tlInput->SetFocusedNode(static_cast<TcxTreeListNode*>(item));
        Renumber();
        break;
    }
    case aaAppend:
    case aaInsert: {
        // The limit is checked before anything is created, so a refused command leaves the list as
        // it was.
        if (tlInput->Count() >= MaxArguments) {
            WarningMessage(Loc("sMaxArgCount", "Number of input arguments can't exceed 10."));
            return;
        }
        auto* argument = new TIFArgument;
        argument->SetIsInput(true);
        argument->SetMechanism(TIFArgument::mchByReference);
        argument->FieldData()->SetDataType(ibftSmallint);
        // Append passes -1 for the end of the list. Insert puts the new row before the focused
        // one, or at the end without a focus.
        TcxTreeListNode* node = AddRow(argument, tag == aaAppend || index < 0 ? -1 : index);
        Renumber();
        tlInput->SetFocusedNode(node);
        break;
    }
    case aaDelete:
        if (!focused)
            return;
        focused->Delete();
        Renumber();
        break;
    default:
        return;
    }
    // The number of the returned argument must stay within the rows. When the third of three
    // arguments was returned and one is deleted, the box drops to 2.
    if (OutputType() == ParameterType) {
        const QSignalBlocker block(edLen);
        edLen->setRange(1, std::max(1, tlInput->Count()));
    }
    UpdateArgumentActions();
}

bool TfmViewUDF::ChooseOutputType(int type)
{
    // PARAMETER names one of the input arguments, so it needs at least one. ValidateInput() checks
    // the same rule.
    if (type == ParameterType && tlInput->Count() == 0) {
        WarningMessage(Loc("sCantUseFiledType", "You can't use this type without input arguments."));
        return false;
    }
    SelectCode(cbOutput, type);
    return true;
}

// Sets up everything that depends on the result type. The steps build on each other: first the
// mechanism list and ranges, then the mechanism, then default sizes, then the cleared field data,
// and at the end the handlers that copy the boxes into FReturn.
void TfmViewUDF::OutputTypeChanged()
{
    const int type = OutputType();
    if (type == ibftUnknown)
        return;
    FillResultMechanisms();
    SizeBoxes(type, laLen, edLen, laScale, edScale, true);
    {
        const QSignalBlocker block(cbMechanism);
        if (type == ParameterType) {
            FReturn->SetPos(-1);
            cbMechanism->setCurrentIndex(-1);
            cbMechanism->setEnabled(false);
        } else if (!FDescriptors && type == ibftBlob) {
            // Leaving PARAMETER brings the return value back to position 0. A BLOB without
            // descriptors has By Reference as its only mechanism, so there is nothing to choose.
            if (FReturn->GetPos() == -1)
                FReturn->SetPos(0);
            cbMechanism->setEnabled(false);
        } else {
            if (FReturn->GetPos() == -1)
                FReturn->SetPos(0);
            cbMechanism->setEnabled(FSignatureEditable);
            // A new function goes back to the first mechanism with each change of type. An
            // existing one keeps its mechanism as long as the new type still offers it.
            if ((!IsExistingObject() || cbMechanism->currentIndex() < 0) && cbMechanism->count() > 0)
                cbMechanism->setCurrentIndex(0);
        }
    }
    {
        const QSignalBlocker blockLen(edLen);
        const QSignalBlocker blockScale(edScale);
        // PARAMETER starts with the last argument; other types start with their default length.
        edLen->setValue(type == ParameterType ? std::max(1, tlInput->Count())
                                              : DefaultDataTypeLength(TIFFieldType(type)));
        edScale->setValue(type == ParameterType ? 0 : DefaultDataTypeScale(TIFFieldType(type)));
    }
    cbCharSet->setEnabled(IsCharType(type));
    if (IsCharType(type) && !IsExistingObject() && cbCharSet->count() > 0) {
        const QSignalBlocker block(cbCharSet);
        cbCharSet->setCurrentIndex(0);
    }
    // Old sizes and character sets are dropped before the new type is set. PARAMETER leaves the
    // field data alone, as the type then comes from the argument.
    if (type != ParameterType) {
        FReturn->FieldData()->Clear();
        FReturn->FieldData()->SetDataType(TIFFieldType(type));
    }
    MechanismChanged();
    // Comes last because it ends in ResultChanged(), which writes the sizes into the field data
    // that was cleared above.
    OutputSizeChanged();
}

// Keeps the scale of fixed-point types within the precision. Lowering the precision of
// NUMERIC(9,4) to 3 sets the scale to 3 and its range to 0 to 3; raising it again widens the
// range.
void TfmViewUDF::OutputSizeChanged()
{
    const int type = OutputType();
    if (IsFixedPoint(type) && edScale->value() > edLen->value()) {
        const QSignalBlocker block(edScale);
        edScale->setValue(edLen->value());
    }
    if (IsFixedPoint(type)) {
        const QSignalBlocker block(edScale);
        edScale->setRange(0, edLen->value());
    }
    // With a single argument the only possible position is 1.
    if (type == ParameterType && tlInput->Count() == 1) {
        const QSignalBlocker block(edLen);
        edLen->setValue(1);
    }
    ResultChanged();
}

// Brings the mechanism box and "Free it" together into one mechanism in FReturn.
void TfmViewUDF::MechanismChanged()
{
    const bool byReference = cbMechanism->isEnabled() && ComboCode(cbMechanism) == TIFArgument::mchByReference;
    {
        const QSignalBlocker block(chFreeIt);
        chFreeIt->setEnabled(byReference && FSignatureEditable);
        // The tick is removed and not just disabled, so it does not come back when By Reference is
        // chosen again.
        if (!byReference)
            chFreeIt->setChecked(false);
    }
    laMechanism->setEnabled(cbMechanism->isEnabled());
    const int code = ComboCode(cbMechanism);
    // PARAMETER and an empty choice store 3, the value LoadFromObject() answers with an empty box.
    // A box that is disabled but still holds an entry stores the code of that entry.
    if (cbMechanism->currentIndex() < 0 || !cbMechanism->isEnabled())
        FReturn->SetMechanism(OutputType() == ParameterType || cbMechanism->currentIndex() < 0 ? 3 : code);
    else if (code == TIFArgument::mchByReference)
        FReturn->SetMechanism(chFreeIt->isChecked() ? TIFArgument::mchFreeIt : TIFArgument::mchByReference);
    else
        FReturn->SetMechanism(code);
    FSignatureChanged = true;
    ControlChanged();
}

// Copies sizes and character set of the result into FReturn. PARAMETER and an unknown type have
// none, so only the change is noted.
void TfmViewUDF::ResultChanged()
{
    const int type = OutputType();
    if (type != ParameterType && type != ibftUnknown) {
        StoreSizes(FReturn.get(), type, edLen->value(), edScale->value());
        // Must come before ApplyCharset(), which drops the character set when the box is disabled.
        if (type == ibftBlob)
            cbCharSet->setEnabled(edScale->value() == 1);
        ApplyCharset(cbCharSet, FReturn.get());
    }
    FSignatureChanged = true;
    ControlChanged();
}

void TfmViewUDF::ReturnsBasedOnChanged()
{
    const bool domain = gbReturnsBasedOn->ItemIndex() == 0;
    paOutputDomain->setVisible(domain);
    paOutput->setVisible(!domain);
    // The domains are read when the choice is first shown. Signals are blocked and the choice is
    // cleared, so no domain replaces the result type before the user picks one.
    if (domain && tlcOutputDomain->count() == 0) {
        const QSignalBlocker block(tlcOutputDomain);
        FillDomains(tlcOutputDomain);
        tlcOutputDomain->setCurrentIndex(-1);
    }
}

// The popup is a window of its own, so it has to be resized by hand when one of its parts is shown
// or hidden.
void TfmViewUDF::BasedOnChanged()
{
    const bool domain = gbBasedOn->ItemIndex() == 0;
    pDomain->setVisible(domain);
    paArgument->setVisible(!domain);
    paType->adjustSize();
}

// Serves both domain boxes. For the return value the type of the domain goes into FReturn at once;
// for an argument only the description and the mechanisms change, and the row is written when the
// popup is confirmed.
void TfmViewUDF::DomainChanged(bool result)
{
    QComboBox* box = result ? tlcOutputDomain : tlcDomain;
    QLabel* info = result ? laOutputDomainInfo : laDomainInfo;
    QPushButton* edit = result ? buEditOutputDomain : buEditDomain;
    TIFDomain* domain = ChosenDomain(box);
    const bool usable = domain != nullptr;
    edit->setEnabled(usable);
    info->setEnabled(usable);
    if (!usable) {
        info->clear();
        return;
    }
    TIFFieldData* data = domain->GetDataType();
    info->setText(QStringLiteral("    ") + data->GetTypeDefinition());
    if (!result) {
        FillArgumentMechanisms(data->DataType());
        return;
    }
    FReturn->FieldData()->Assign(data);
    FillResultMechanisms();
    FSignatureChanged = true;
    ControlChanged();
}

void TfmViewUDF::EditDomain(bool result)
{
    QComboBox* box = result ? tlcOutputDomain : tlcDomain;
    TIFDatabase* db = GetTargetDatabase();
    if (!db || box->currentIndex() < 0)
        return;
    QString name = box->currentText();
    if (!EditDomainModal(name, db, nullptr, false))
        return;
    // The editor may have renamed the domain. The entry gets the new name first, because
    // DomainChanged() looks the domain up by that text, and it is called directly since a changed
    // text sends no index signal.
    if (name != box->currentText())
        box->setItemText(box->currentIndex(), name);
    DomainChanged(result);
}

// Prepares the popup for a newly picked type: mechanisms, ranges, default sizes and character set.
// The row itself stays unchanged until OK.
void TfmViewUDF::InputTypeChanged()
{
    const int type = ComboCode(cbInput);
    if (type == -100)
        return;
    FillArgumentMechanisms(type);
    if (edInpBy->currentIndex() < 0)
        edInpBy->setCurrentIndex(0);
    SizeBoxes(type, laInpLen, edInpLen, laInpScale, edInpScale, false);
    {
        const QSignalBlocker blockLen(edInpLen);
        const QSignalBlocker blockScale(edInpScale);
        // Read after SizeBoxes(), which decides whether the boxes are in use; an unused box shows
        // 0.
        edInpLen->setValue(edInpLen->isEnabled() ? DefaultDataTypeLength(TIFFieldType(type)) : 0);
        edInpScale->setValue(edInpScale->isEnabled() ? DefaultDataTypeScale(TIFFieldType(type)) : 0);
    }
    cbInpCharSet->setEnabled(IsCharType(type) || (type == ibftBlob && edInpScale->value() == 1));
    if (cbInpCharSet->isEnabled() && cbInpCharSet->currentIndex() < 0 && cbInpCharSet->count() > 0)
        cbInpCharSet->setCurrentIndex(0);
    const bool mechanism = FDescriptors && type != ibftBoolean;
    // With neither descriptors nor NULL references only By Reference is left, so the row with the
    // mechanism is hidden.
    paMechanism->setVisible(mechanism || FNullReference);
}

bool TfmViewUDF::IsTypePopupShown() const
{
    return paType->isVisible();
}

// Opens the popup for the focused row, just below its type cell. The content is filled before the
// size is adjusted, since parts shown or hidden change the height.
void TfmViewUDF::ShowTypePopup()
{
    TcxTreeListNode* node = tlInput->FocusedNode();
    if (!node || !FSignatureEditable)
        return;
    FPopupNode = node;
    tlInputTypePropertiesInitPopup();
    const QRect cell = tlInput->visualItemRect(node);
    const int left = tlInput->header()->sectionViewportPosition(tlInputType->ItemIndex());
    paType->adjustSize();
    paType->move(tlInput->viewport()->mapToGlobal(QPoint(left, cell.bottom() + 1)));
    paType->show();
}

// Loads the row's argument into the popup. Without a remembered row it takes the focused one, so
// it also works when it is not called through ShowTypePopup().
void TfmViewUDF::tlInputTypePropertiesInitPopup()
{
    TcxTreeListNode* node = FPopupNode ? FPopupNode : tlInput->FocusedNode();
    auto* argument = node ? qobject_cast<TIFArgument*>(node->Data()) : nullptr;
    if (!argument)
        return;
    FPopupNode = node;
    {
        const QSignalBlocker block(tlcDomain);
        FillDomains(tlcDomain);
        // The domain picked earlier is remembered in the cell under its own role. An empty name
        // means a standard type was used.
        const QString domain = node->data(tlInputType->ItemIndex(), Qt::UserRole + 50).toString();
        tlcDomain->setCurrentIndex(domain.isEmpty() ? -1 : tlcDomain->findText(domain));
        gbBasedOn->SetItemIndex(domain.isEmpty() ? 1 : 0);
    }
    BasedOnChanged();
    // Called by hand because the signals of the box were blocked. It may fill the mechanisms by
    // the domain's type; the calls below fill them again by the argument's type.
    DomainChanged(false);
    TIFFieldData* data = argument->FieldData();
    {
        const QSignalBlocker block(cbInput);
        SelectCode(cbInput, data->DataType());
    }
    const int type = data->DataType();
    FillArgumentMechanisms(type);
    SizeBoxes(type, laInpLen, edInpLen, laInpScale, edInpScale, false);
    // Follows SizeBoxes(), whose ranges would otherwise cut off the stored values.
    LoadSizes(argument, edInpLen, edInpScale);
    SelectCharset(cbInpCharSet, argument);
    paMechanism->setVisible((FDescriptors && type != ibftBoolean) || FNullReference);
    SelectCode(edInpBy, argument->GetMechanism());
    // A mechanism the list lacks, such as By Value, falls back to the first entry, By Reference.
    if (edInpBy->currentIndex() < 0)
        edInpBy->setCurrentIndex(0);
}

// Ends the popup. Cancel closes it and leaves the argument alone; OK with an incomplete choice
// returns false and keeps it open; otherwise the argument and its row are updated and the
// signature is marked as changed.
bool TfmViewUDF::tlInputTypePropertiesCloseQuery(bool ok)
{
    TcxTreeListNode* node = FPopupNode;
    auto* argument = node ? qobject_cast<TIFArgument*>(node->Data()) : nullptr;
    auto close = [this] {
        FPopupClosing = true;
        paType->hide();
        FPopupClosing = false;
        FPopupNode = nullptr;
    };
    if (!ok || !argument) {
        close();
        return true;
    }
    const bool domain = gbBasedOn->ItemIndex() == 0;
    if (!domain && (cbInput->currentIndex() < 0 || edInpLen->value() < 0))
        return false;
    if (domain && tlcDomain->currentText().isEmpty())
        return false;
    argument->SetMechanism(edInpBy->currentIndex() < 0 ? TIFArgument::mchByReference : ComboCode(edInpBy));
    QString text;
    if (!domain) {
        const int type = ComboCode(cbInput);
        // Clearing removes the sizes and character set of the former type. Type, sizes and
        // character set are then set in this order, and TypeText() reads the finished data.
        argument->FieldData()->Clear();
        argument->FieldData()->SetDataType(TIFFieldType(type));
        StoreSizes(argument, type, edInpLen->value(), edInpScale->value());
        ApplyCharset(cbInpCharSet, argument);
        text = TypeText(argument);
        // Forgets a domain picked earlier, so the popup opens on the standard type next time.
        node->setData(tlInputType->ItemIndex(), Qt::UserRole + 50, QVariant());
    } else {
        TIFDomain* item = ChosenDomain(tlcDomain);
        if (!item)
            return false;
        // The argument gets the type of the domain, while the cell shows its name and remembers it
        // for the next opening.
        argument->FieldData()->Assign(item->GetDataType());
        text = tlcDomain->currentText();
        node->setData(tlInputType->ItemIndex(), Qt::UserRole + 50, text);
    }
    node->SetTexts(tlInputType->ItemIndex(), text);
    const int mechanism = argument->GetMechanism();
    node->SetValues(tlInputMechanism->ItemIndex(),
                    FDescriptors && (mechanism == TIFArgument::mchByDescriptor ||
                                     mechanism == TIFArgument::mchByScalarArray));
    close();
    FSignatureChanged = true;
    ControlChanged();
    return true;
}

// The base checks come first, then the first failing control is named in fieldCaption and passed
// to EntryValid(). Blanks alone count as empty, and PARAMETER without input arguments is refused.
bool TfmViewUDF::ValidateInput(QString& fieldCaption, bool focus)
{
    if (!TfmDBObject::ValidateInput(fieldCaption, focus))
        return false;
    QWidget* failed = nullptr;
    if (edEntry->text().trimmed().isEmpty()) {
        failed = edEntry;
        fieldCaption = Loc("sEntryPoint", "Entry point");
    } else if (LibraryBox()->text().trimmed().isEmpty()) {
        failed = LibraryBox();
        fieldCaption = Loc("sLibraryName", "Library name");
    } else if (edLen->isEnabled() && edLen->value() < 0) {
        failed = edLen;
        fieldCaption = laLen->text();
    } else if (edScale->isEnabled() && edScale->value() < 0) {
        failed = edScale;
        fieldCaption = laScale->text();
    } else if (OutputType() == ParameterType && tlInput->Count() == 0) {
        failed = cbOutput;
        fieldCaption = laOutput->text();
    }
    return EntryValid(failed, focus);
}

// Builds a new list from the rows and FReturn and leaves both unchanged; the caller owns it.
// retArg receives the number of the returned argument, or 0 when the function returns a value of
// its own.
std::unique_ptr<TIFArguments> TfmViewUDF::BuildArguments(int& retArg) const
{
    auto arguments = std::make_unique<TIFArguments>(nullptr);
    for (int i = 0; i < tlInput->Count(); ++i)
        if (TIFArgument* row = RowArgument(i)) {
            // Each copy gets its position from the row order and not from the row's argument, so
            // the numbers run from 1 without gaps.
            TIFArgument* copy = arguments->Add();
            copy->LoadFrom(row);
            copy->SetPos(i + 1);
            copy->FieldData()->SetCharsetRequiredFlag(row->FieldData()->GetCharsetRequired());
        }
    const bool parameter = OutputType() == ParameterType || FReturn->GetPos() == -1;
    retArg = parameter ? edLen->value() : 0;
    if (!parameter) {
        TIFArgument* copy = arguments->Add();
        copy->LoadFrom(FReturn.get());
        copy->SetIsInput(false);
        copy->SetPos(0);
        copy->FieldData()->SetCharsetRequiredFlag(FReturn->FieldData()->GetCharsetRequired());
        // The return value is added last but moved to the front of the list.
        copy->SetIndex(0);
    } else if (retArg > 0 && retArg <= arguments->Count()) {
        // The returned argument stays in its place and is only marked as no input. With three rows
        // and retArg 2, the second one is marked, which GetDDLText() recognises by its position
        // other than 0.
        arguments->GetItem(retArg - 1)->SetIsInput(false);
    }
    return arguments;
}

// Entry point and library are written every time, also for a locked signature; the arguments only
// when they may and need to be.
void TfmViewUDF::ApplyToMetaItem(TMetaObject* object)
{
    auto* udf = qobject_cast<TIFUDF*>(object);
    if (!udf)
        return;
    udf->SetEntryPoint(edEntry->text().trimmed());
    udf->SetLibName(LibraryBox()->text().trimmed());
    // A locked signature, or one left as loaded, stays as stored.
    if (!FSignatureEditable || (IsExistingObject() && !FSignatureChanged))
        return;
    int retArg = 0;
    std::unique_ptr<TIFArguments> arguments = BuildArguments(retArg);
    // The list is owned here and freed when the method ends.
    udf->SetArguments(arguments.get());
    udf->SetRetArg(retArg);
}

// Builds the statement from the present state of the form, so it also shows edits that are not
// saved. The list comes from BuildArguments(), the same source as for saving.
QString TfmViewUDF::GetDDLText() const
{
    int retArg = 0;
    std::unique_ptr<TIFArguments> arguments = BuildArguments(retArg);
    QStringList list;
    QString returns;
    int returned = 0;
    for (int32_t i = 0; i < arguments->Count(); ++i) {
        TIFArgument* argument = arguments->GetItem(i);
        QString part;
        argument->GetCreateSQL(part);
        if (argument->GetIsInput()) {
            list.append(part);
        } else if (argument->GetPos() != 0) {
            list.append(part);
            returned = argument->GetPos();
        } else {
            returns = part;
        }
    }
    // No return value at position 0 means a return through an argument: with the second argument
    // marked, the clause reads RETURNS PARAMETER 2.
    if (returns.isEmpty())
        returns = QStringLiteral("PARAMETER %1").arg(returned ? returned : retArg);
    const QString argumentText =
        list.isEmpty() ? QString() : QStringLiteral("\r\n  ") + list.join(QStringLiteral(",\r\n  "));
    TIFDatabase* db = GetTargetDatabase();
    const QString name = QuoteName(db, edName->text().trimmed());
    // All values go into one arg() call, which replaces the places in a single pass, so a percent
    // sign in a name or path is not taken for a place.
    QString text = QStringLiteral("DECLARE EXTERNAL FUNCTION %1%2\r\nRETURNS %3\r\nENTRY_POINT %4 MODULE_NAME %5;")
                       .arg(name, argumentText, returns, SqlStringLiteral(edEntry->text().trimmed()),
                            SqlStringLiteral(LibraryBox()->text().trimmed()));
    if (db && (db->DefinitionOptions() & odoShowDescriptions)) {
        // Servers from Firebird 2.1 on have COMMENT ON; older ones get an update of the system
        // table. There the name is a value to compare with and not an identifier, so it is written
        // as a string literal.
        text += QStringLiteral("\r\n\r\n") +
                (db->IsFirebird21Capable()
                     ? QStringLiteral("COMMENT ON EXTERNAL FUNCTION %1 IS %2;")
                           .arg(name, SqlStringLiteral(DescriptionText()))
                     : QStringLiteral("UPDATE RDB$FUNCTIONS SET\r\nRDB$DESCRIPTION = %1\r\nWHERE "
                                      "RDB$FUNCTION_NAME = %2;")
                           .arg(SqlStringLiteral(DescriptionText()), SqlStringLiteral(edName->text().trimmed())));
    }
    return text;
}

// Switches the result handlers off until EndLoad(), so the two calls have to come in pairs.
void TfmViewUDF::BeginLoad()
{
    TfmDBObject::BeginLoad();
    FResultHandlers = false;
}

void TfmViewUDF::EndLoad()
{
    TfmDBObject::EndLoad();
    // Switched on only after the base class has finished, so changes it makes to the controls are
    // not taken for edits.
    FResultHandlers = true;
}

// Shows the argument commands in the navigation bar and the tool buttons while the object tab is
// open. On other tabs the buttons are hidden and the base class fills the group.
void TfmViewUDF::UpdateNavBarGroup()
{
    const bool objectTab = Pages->currentWidget() == tsObject;
    for (QToolButton* button : FArgumentButtons)
        button->setVisible(objectTab);
    if (!objectTab) {
        TfmDBObject::UpdateNavBarGroup();
        return;
    }
    // The links are held in a copy, because the loop removes them from the group while it runs.
    const auto links = ngObject->Links();
    for (TNavBarItem* item : links)
        ngObject->RemoveLink(item);
    ngObject->SetCaption(Loc("sInputArgs", "Input Arguments"));
    for (TNavBarItem* item : FArgumentItems)
        ngObject->AddLink(item);
    UpdateNavBarGroupItems(ngObject, false);
}

void TfmViewUDF::AfterObjectSaved(const QString& oldName)
{
    TfmDBObject::AfterObjectSaved(oldName);
    // A new function counts as existing once it is saved, so on servers with the Firebird 3
    // abilities its signature locks at this point.
    UpdateSignatureEditable();
}

// ---- the openers

TfmDBObject* EditUDF(const QString& name, TMetaDatabase* database)
{
    return EditWindowOf<TfmViewUDF>(ogUDFs, ifobUDF, name, database);
}

TfmDBObject* NewUDF(TMetaDatabase* database)
{
    return NewObjectWindow(MakeEditorWindow<TfmViewUDF>, ogUDFs, ifobUDF, "NEW_UDF", database);
}

void InstallUDFEditors()
{
    // Registers the opener for editing and the one for new functions together; RemoveUDFEditors()
    // takes out the same two.
    InstallObjectOpeners(creators::kEditUDF, creators::kNewUDF, ogUDFs, EditUDF, NewUDF);
}

void RemoveUDFEditors()
{
    RemoveObjectOpeners(creators::kEditUDF, creators::kNewUDF);
}

} // namespace harlock
