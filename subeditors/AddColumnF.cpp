#include "subeditors/AddColumnF.h"

#include "explorer/DBExplorerF.h"
#include "foundation/locale/LanguageSource.h"
#include "ibmodel/IBCollations.h"
#include "ibmodel/IBDataTypes.h"
#include "ibmodel/IBDomains.h"
#include "ibmodel/IBFieldData.h"
#include "ibmodel/IBFields.h"
#include "ibmodel/IBLightLists.h"
#include "ibmodel/IBMeta.h"
#include "ibmodel/IBMetaItems.h"
#include "ibmodel/IBNames.h"
#include "ibmodel/IBProcedureParsing.h"
#include "ibmodel/IBProcedures.h"
#include "ibmodel/IBProject.h"
#include "ibmodel/IBSmallObjects.h"
#include "ibmodel/IBTables.h"
#include "ibmodel/IBTriggerParsing.h"
#include "ibmodel/IBTriggers.h"
#include "metamodel/project/MetaProject.h"
#include "metamodel/servers/CreatorNames.h"
#include "metamodel/servers/NodeKinds.h"
#include "platform/Exception.h"
#include "servers/IFEditorHelpers.h"
#include "servers/IFObjectPaths.h"
#include "shell/BaseDBDependF.h"
#include "shell/GlobalDm.h"
#include "shell/ImagesDm.h"
#include "shell/PageHelp.h"
#include "shell/controls/cxTreeListComboBox.h"
#include "sqleditor/EditFm.h"
#include "subeditors/DimensionEditF.h"
#include "subeditors/DomainTypeFm.h"
#include "subeditors/FieldDefValueFm.h"
#include "subeditors/ModalViewDomainF.h"
#include "widgets/core/Controls.h"
#include "widgets/editors/Editors.h"
#include "widgets/pages/PageControl.h"
#include "widgets/treelist/TreeList.h"

#include <QAbstractButton>
#include <QAction>
#include <QCheckBox>
#include <QCoreApplication>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QSignalBlocker>
#include <QSpinBox>
#include <QToolButton>
#include <QVBoxLayout>

#include <memory>
#include <utility>

namespace harlock {

namespace {

constexpr int DomainImage = 64;

bool IsSystemDomain(TMetaObject* domain)
{
    return domain && (domain->GetSystem() || IsSystemObjectName(domain->GetName()));
}

// The text without one pair of parentheses around all of it.
QString WithoutOuterParentheses(const QString& text)
{
    const QString t = text.trimmed();
    if (!t.startsWith(QLatin1Char('(')) || !t.endsWith(QLatin1Char(')')))
        return t;
    int depth = 0;
    bool quoted = false;
    QChar quote;
    for (qsizetype i = 0; i < t.size(); ++i) {
        const QChar c = t[i];
        if (quoted) {
            if (c == quote)
                quoted = false;
            continue;
        }
        if (c == QLatin1Char('\'') || c == QLatin1Char('"')) {
            quoted = true;
            quote = c;
        } else if (c == QLatin1Char('(')) {
            ++depth;
        } else if (c == QLatin1Char(')')) {
            if (--depth == 0 && i != t.size() - 1)
                return t; // the first parenthesis closes before the end
        }
    }
    return t.mid(1, t.size() - 2).trimmed();
}

// The expression a stored COMPUTED BY source shows: without the wrapping the editor adds.
QString ComputedExpressionOf(const QString& source)
{
    QString text = WithoutOuterParentheses(WithoutLeadingComments(source));
    const QString inner = WithoutOuterParentheses(text);
    if (inner != text && inner.startsWith(QLatin1String("SELECT"), Qt::CaseInsensitive))
        text = inner;
    return text;
}

QStringList TextLines(const QString& text)
{
    QString unified = text;
    unified.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    return unified.split(QLatin1Char('\n'));
}

TIFDataMetaItem* AsDomain(TMetaObject* object)
{
    return qobject_cast<TIFDataMetaItem*>(object);
}

} // namespace

TfmAddColumn::TfmAddColumn(QWidget* parent) : TfmIBSubObjEditor(parent)
{
    setObjectName(QStringLiteral("fmAddColumn"));
    setWindowTitle(Loc("sAddNewField", "Add New Field"));
    resize(640, 480);
}

TfmAddColumn::~TfmAddColumn()
{
    // A focused edit ends its editing when QDialog's destructor hides the window, after this
    // part of the object is gone: the controls tell it nothing more.
    for (QWidget* control : findChildren<QWidget*>())
        control->disconnect(this);
}

void TfmAddColumn::InitHelpContext()
{
    TfmIBSubObjEditor::InitHelpContext();
    HelpContext = 5441;
    SetPageHelpContexts({
        {tsObject, 5442},
        {tsArray, 54441},
        {tsAutoincrement, 5447},
        {tsAutoincrementGenerator, 54471},
        {tsAutoincrementTrigger, 54472},
        {tsAutoincrementProcedure, 54473},
        {tsAutoincrementDisable, 5447},
        {tsCheck, 5448},
        {frmFieldDefault, 5446},
    });
}

// ---------------------------------------------------------------------------------------
// Controls

void TfmAddColumn::CreateEditorControls()
{
    tsObject->SetCaption(Loc("sField", "Field"));
    tsObject->SetTag(1000);
    tsDescription->SetTag(10000);
    tsDDL->SetTag(11000);
    BuildFieldPage();
    BuildOtherPages();
    setMinimumSize(600, 460);

    // Always attached.
    connect(chAutoincrement, &QCheckBox::toggled, this, [this] { chAutoincrementPropertiesChange(); });
    connect(chIdentity, &QCheckBox::toggled, this, [this] { chIdentityPropertiesChange(); });
    connect(chPrimKey, &QCheckBox::clicked, this, [this] { Refresh(); });
    connect(chProcedure, &QCheckBox::clicked, this, [this] { chProcedureClick(true); });
    connect(edRestartWith, &QSpinBox::valueChanged, this, [this] { ObjectChanged(); });
    connect(tlArray, &QTreeWidget::currentItemChanged, this, [this] { BaseActionsUpdate(); });
    connect(aAddDimension, &QAction::triggered, this, [this] { aAddDimensionExecute(); });
    connect(aEditDimension, &QAction::triggered, this, [this] { aEditDimensionExecute(); });
    connect(aDeleteDimension, &QAction::triggered, this, [this] { aDeleteDimensionExecute(); });
    connect(btnEditDomain, &QPushButton::clicked, this, [this] { btnEditDomainClick(); });
    connect(btnNewDomain, &QPushButton::clicked, this, [this] { btnNewDomainClick(); });
    InitHelpContext();
}

void TfmAddColumn::BuildFieldPage()
{
    auto* box = qobject_cast<QVBoxLayout*>(tsObject->layout());
    chNotNull = new TcxCheckBox(paObject, QStringLiteral("chNotNull"), QStringLiteral("&Not Null "));
    edName->setGeometry(8, 20, 200, 21);
    chNotNull->setGeometry(220, 20, 96, 20);
    chPrimKey = new TcxCheckBox(paObject, QStringLiteral("chPrimKey"), Loc("sPrimaryKey", "Primary key"));
    chPrimKey->setGeometry(320, 20, 150, 20);

    auto* body = Named("paField", new QWidget(tsObject));
    auto* lines = new QVBoxLayout(body);
    lines->setContentsMargins(8, 0, 8, 4);
    lines->setSpacing(4);
    gbBasedOn = new TcxRadioGroup(body, QStringLiteral("gbBasedOn"), QStringLiteral(" Field based on "));
    gbBasedOn->SetColumns(3);
    gbBasedOn->SetItems({QStringLiteral(" Domain"), QStringLiteral(" Standard data type"),
                         QStringLiteral(" 'COMPUTED BY' expression")});
    gbBasedOn->SetItemIndex(cboStandard);
    gbBasedOn->setMinimumHeight(44);
    lines->addWidget(gbBasedOn);

    // The domain sheet.
    paDomainSheet = Named("paDomainSheet", new QWidget(body));
    auto* domainBox = Unpadded(new QVBoxLayout(paDomainSheet));
    gbDomain = Named("gbDomain", new QGroupBox(paDomainSheet));
    auto* domainGrid = new QGridLayout(gbDomain);
    laDomain = Named("laDomain", new QLabel(QStringLiteral("Domain name"), gbDomain));
    tlcDomain = new TcxTreeListComboBox(gbDomain, QStringLiteral("tlcDomain"));
    tlcDomain->Properties()->SetDropDownListStyle(lsFixedList);
    tlcDomain->Properties()->SetDropDownRows(15);
    if (TdmImages* images = dmImages())
        tlcDomain->Properties()->SetImages(images->ImageList);
    laDomain->setBuddy(tlcDomain);
    btnEditDomain =
        Named("btnEditDomain", new QPushButton(QStringLiteral("Edit Domain"), gbDomain));
    btnNewDomain = Named("btnNewDomain", new QPushButton(QStringLiteral("New Domain"), gbDomain));
    laDomCollate = Named("laDomCollate", new QLabel(QStringLiteral("Collation"), gbDomain));
    cbDomCollate = new TcxComboBox(gbDomain, QStringLiteral("cbDomCollate"));
    laDomCollate->setBuddy(cbDomCollate);
    laDomainInfo = Named("laDomainInfo", new QLabel(gbDomain));
    laDomainInfo->setToolTip(QStringLiteral("Domain info"));
    domainGrid->addWidget(laDomain, 0, 0);
    domainGrid->addWidget(tlcDomain, 0, 1);
    domainGrid->addWidget(btnEditDomain, 0, 2);
    domainGrid->addWidget(btnNewDomain, 0, 3);
    domainGrid->addWidget(laDomCollate, 1, 0);
    domainGrid->addWidget(cbDomCollate, 1, 1);
    domainGrid->addWidget(laDomainInfo, 2, 0, 1, 4);
    domainGrid->setColumnStretch(1, 1);
    domainBox->addWidget(gbDomain);
    lines->addWidget(paDomainSheet);

    // The standard-type sheet.
    paTypeSheet = Named("paTypeSheet", new QWidget(body));
    auto* typeGrid = Unpadded(new QGridLayout(paTypeSheet));
    laType = Named("laType", new QLabel(QStringLiteral("Field type"), paTypeSheet));
    cbType = new TcxComboBox(paTypeSheet, QStringLiteral("cbType"));
    laType->setBuddy(cbType);
    auto* typeRow = new QHBoxLayout;
    typeRow->addWidget(laType);
    typeRow->addWidget(cbType, 1);
    typeGrid->addLayout(typeRow, 0, 0, 1, 2);
    gbFieldCharset = Named("gbFieldCharset",
                           new QGroupBox(QStringLiteral(" Field character set "), paTypeSheet));
    auto* charsetGrid = new QGridLayout(gbFieldCharset);
    laCharSet = Named("laCharSet", new QLabel(QStringLiteral("Charset"), gbFieldCharset));
    cbCharSet = new TcxComboBox(gbFieldCharset, QStringLiteral("cbCharSet"));
    laCollate = Named("laCollate", new QLabel(QStringLiteral("Collation"), gbFieldCharset));
    cbCollate = new TcxComboBox(gbFieldCharset, QStringLiteral("cbCollate"));
    laCharSet->setBuddy(cbCharSet);
    laCollate->setBuddy(cbCollate);
    charsetGrid->addWidget(laCharSet, 0, 0);
    charsetGrid->addWidget(cbCharSet, 0, 1);
    charsetGrid->addWidget(laCollate, 1, 0);
    charsetGrid->addWidget(cbCollate, 1, 1);
    charsetGrid->setColumnStretch(1, 1);
    gbFieldDim =
        Named("gbFieldDim", new QGroupBox(QStringLiteral(" Field dimension "), paTypeSheet));
    auto* dimGrid = new QGridLayout(gbFieldDim);
    laLen = Named("laLen", new QLabel(QStringLiteral("Length"), gbFieldDim));
    edLen = Named("edLen", new QSpinBox(gbFieldDim));
    edLen->setRange(0, 100000);
    edLen->setValue(1);
    laScale = Named("laScale", new QLabel(QStringLiteral("Scale"), gbFieldDim));
    edScale = Named("edScale", new QSpinBox(gbFieldDim));
    edScale->setRange(-10000, 100000);
    edScale->setValue(2);
    laLen->setBuddy(edLen);
    laScale->setBuddy(edScale);
    dimGrid->addWidget(laLen, 0, 0);
    dimGrid->addWidget(edLen, 0, 1);
    dimGrid->addWidget(laScale, 1, 0);
    dimGrid->addWidget(edScale, 1, 1);
    typeGrid->addWidget(gbFieldCharset, 1, 0);
    typeGrid->addWidget(gbFieldDim, 1, 1);
    typeGrid->setColumnStretch(0, 3);
    typeGrid->setColumnStretch(1, 2);
    lines->addWidget(paTypeSheet);

    // The computed sheet.
    frmComputed = Named("frmComputed", CreateForm<TEditFrame>(body));
    frmComputed->setMinimumHeight(120);
    lines->addWidget(frmComputed, 1);

    // The default value and the autoincrement group.
    paDefault = Named("paDefault", new QWidget(body));
    auto* defaultBox = Unpadded(new QHBoxLayout(paDefault));
    frmFieldDefault = Named("frmFieldDefault", CreateForm<TFieldDefValueFrame>(paDefault));
    defaultBox->addWidget(frmFieldDefault, 1);
    gbAutoinc = Named("gbAutoinc", new QGroupBox(QStringLiteral(" Autoincrement "), paDefault));
    auto* autoBox = new QGridLayout(gbAutoinc);
    chAutoincrement = new TcxCheckBox(gbAutoinc, QStringLiteral("chAutoincrement"),
                                      QStringLiteral("&Autoincrement value"));
    chIdentity = new TcxCheckBox(gbAutoinc, QStringLiteral("chIdentity"), QStringLiteral("Identity"));
    laRestartWith = Named("laRestartWith", new QLabel(QStringLiteral("Restart with"), gbAutoinc));
    edRestartWith = Named("edRestartWith", new QSpinBox(gbAutoinc));
    edRestartWith->setRange(1, 65535);
    edRestartWith->setValue(1);
    laRestartWith->setBuddy(edRestartWith);
    autoBox->addWidget(chAutoincrement, 0, 0, 1, 2);
    autoBox->addWidget(chIdentity, 1, 0, 1, 2);
    autoBox->addWidget(laRestartWith, 2, 0);
    autoBox->addWidget(edRestartWith, 2, 1);
    autoBox->setRowStretch(3, 1);
    defaultBox->addWidget(gbAutoinc);
    lines->addWidget(paDefault);
    lines->addStretch(0);
    if (box)
        box->addWidget(body, 1);
    gbDomain->setMinimumHeight(paTypeSheet->sizeHint().height());
}

void TfmAddColumn::BuildOtherPages()
{
    auto fill = [](TTabSheet* page) {
        auto* layout = Unpadded(new QVBoxLayout(page));
        return layout;
    };
    tsArray = AddPage(QStringLiteral("tsArray"), QStringLiteral("Array"), 2001);
    {
        QVBoxLayout* layout = fill(tsArray);
        auto* bar = new QHBoxLayout;
        bar->setContentsMargins(4, 4, 4, 0);
        aAddDimension = Named("aAddDimension", new QAction(QStringLiteral("Add Dimension"), this));
        aEditDimension =
            Named("aEditDimension", new QAction(QStringLiteral("Edit Dimension"), this));
        aDeleteDimension =
            Named("aDeleteDimension", new QAction(QStringLiteral("Delete Dimension"), this));
        for (QAction* action : {aAddDimension, aEditDimension, aDeleteDimension}) {
            auto* button = new QToolButton(tsArray);
            button->setDefaultAction(action);
            button->setToolButtonStyle(Qt::ToolButtonTextOnly);
            bar->addWidget(button);
        }
        bar->addStretch(1);
        layout->addLayout(bar);
        tlArray = Named("tlArray", new TcxTreeList(tsArray));
        tlArray->CreateColumn(QStringLiteral("Lower Bound"), QStringLiteral("tlArrayLower"));
        tlArray->CreateColumn(QStringLiteral("Upper Bound"), QStringLiteral("tlArrayUpper"));
        tlArray->setRootIsDecorated(false);
        tlArray->SetEditing(false);
        connect(tlArray, &QTreeWidget::itemDoubleClicked, this, [this] {
            if (aEditDimension->isEnabled())
                aEditDimensionExecute();
        });
        layout->addWidget(tlArray);
    }
    tsAutoincrement = AddPage(QStringLiteral("tsAutoincrement"), QStringLiteral("Autoincrement"), 3001);
    fill(tsAutoincrement)->addStretch(1);
    tsAutoincrementGenerator =
        AddPage(QStringLiteral("tsAutoincrementGenerator"), QStringLiteral("Generator"), 3002);
    {
        auto* grid = new QGridLayout(tsAutoincrementGenerator);
        auto* laGenName = Named(
            "laGenName", new QLabel(QStringLiteral("Generator name"), tsAutoincrementGenerator));
        edGenName = Named("edGenName", new QLineEdit(tsAutoincrementGenerator));
        edGenName->setMaxLength(31);
        laGenName->setBuddy(edGenName);
        auto* laGenValue = Named(
            "laGenValue", new QLabel(QStringLiteral("Initial value"), tsAutoincrementGenerator));
        edGenValue =
            Named("edGenValue", new QLineEdit(QStringLiteral("0"), tsAutoincrementGenerator));
        // A 64-bit integer, kept as exact text.
        edGenValue->setValidator(new QRegularExpressionValidator(
            QRegularExpression(QStringLiteral("-?[0-9]{0,19}")), edGenValue));
        laGenValue->setBuddy(edGenValue);
        grid->addWidget(laGenName, 0, 0);
        grid->addWidget(edGenName, 0, 1);
        grid->addWidget(laGenValue, 1, 0);
        grid->addWidget(edGenValue, 1, 1);
        grid->setRowStretch(2, 1);
        grid->setColumnStretch(1, 1);
        connect(edGenName, &QLineEdit::textEdited, this, [this] {
            TIFDatabase* db = Database();
            if (db && db->IsCapitalizingNames() && edGenName->text() != edGenName->text().toUpper()) {
                const int at = edGenName->cursorPosition();
                edGenName->setText(edGenName->text().toUpper());
                edGenName->setCursorPosition(at);
            }
        });
    }
    tsAutoincrementTrigger =
        AddPage(QStringLiteral("tsAutoincrementTrigger"), QStringLiteral("Trigger"), 4002);
    frmTriggerBody = Named("frmTriggerBody", CreateForm<TEditFrame>(tsAutoincrementTrigger));
    fill(tsAutoincrementTrigger)->addWidget(frmTriggerBody);
    tsAutoincrementProcedure =
        AddPage(QStringLiteral("tsAutoincrementProcedure"), QStringLiteral("Procedure"), 5002);
    {
        QVBoxLayout* layout = fill(tsAutoincrementProcedure);
        paProcWrapper = Named("paProcWrapper", new QWidget(tsAutoincrementProcedure));
        auto* row = new QHBoxLayout(paProcWrapper);
        row->setContentsMargins(4, 4, 4, 4);
        chProcedure = new TcxCheckBox(paProcWrapper, QStringLiteral("chProcedure"),
                                      QStringLiteral("Create &procedure wrapper"));
        row->addWidget(chProcedure);
        layout->addWidget(paProcWrapper);
        frmProcedureBody =
            Named("frmProcedureBody", CreateForm<TEditFrame>(tsAutoincrementProcedure));
        layout->addWidget(frmProcedureBody, 1);
    }
    tsAutoincrementDisable =
        AddPage(QStringLiteral("tsAutoincrementDisable"), QStringLiteral("Disable"), 6002);
    {
        QVBoxLayout* layout = fill(tsAutoincrementDisable);
        layout->setContentsMargins(8, 8, 8, 8);
        cbDropAIGen = new TcxCheckBox(tsAutoincrementDisable, QStringLiteral("cbDropAIGen"),
                                      QStringLiteral("Drop &generator"));
        cbDropAITrig = new TcxCheckBox(tsAutoincrementDisable, QStringLiteral("cbDropAITrig"),
                                       QStringLiteral("Drop &trigger"));
        cbDropAIProc = new TcxCheckBox(tsAutoincrementDisable, QStringLiteral("cbDropAIProc"),
                                       QStringLiteral("Drop &procedure wrapper"));
        for (QCheckBox* check : {cbDropAIGen, cbDropAITrig, cbDropAIProc})
            layout->addWidget(check);
        layout->addStretch(1);
    }
    tsCheck = AddPage(QStringLiteral("tsCheck"), QStringLiteral("Check"), 8001);
    frmCheck = Named("frmCheck", CreateForm<TEditFrame>(tsCheck));
    fill(tsCheck)->addWidget(frmCheck);
    for (TTabSheet* page : {tsArray, tsAutoincrement, tsAutoincrementGenerator, tsAutoincrementTrigger,
                            tsAutoincrementProcedure, tsAutoincrementDisable})
        page->SetTabVisible(false);
}

void TfmAddColumn::BuildCategoryTree()
{
    // Depth is a page tag's last digit: a page hangs under the nearest page before it that
    // is shallower.
    const int activeIndex = pcPages->ActivePageIndex();
    auto depthOf = [this](TcxTreeListNode* node) {
        TTabSheet* sheet = pcPages->Page(node->data(0, NodePageRole).toInt());
        return sheet ? sheet->Tag() % 10 : 0;
    };
    tlCategories->RefillExpanded([&](TcxTreeListNode*&) {
        TcxTreeListNode* last = nullptr;
        TcxTreeListNode* focus = nullptr;
        for (const int best : pcPages->VisiblePagesByTag()) {
            const int depth = pcPages->Page(best)->Tag() % 10;
            TcxTreeListNode* parent = nullptr;
            if (depth > 0) {
                parent = last;
                while (parent && depthOf(parent) >= depth)
                    parent = parent->Parent();
            }
            TcxTreeListNode* node = AddPageNode(parent, best);
            if (best == activeIndex)
                focus = node;
            last = node;
        }
        return focus;
    });
}

// ---------------------------------------------------------------------------------------
// Kind

TMetaItemsCollection* TfmAddColumn::GetSubCollection(QObject* table) const
{
    auto* relation = qobject_cast<TIFTable*>(table);
    return relation ? relation->GetFields() : nullptr;
}

TMetaObject* TfmAddColumn::AddSubItem(TMetaItemsCollection* collection, const QString& name)
{
    auto* table = collection ? qobject_cast<TIFTable*>(collection->GetOwner()) : nullptr;
    return table ? table->NewField(name.toUtf8()) : nullptr;
}

const TEditedKind* TfmAddColumn::EditedKind() const
{
    static const TEditedKind kind{ogFields, ifobField, "sField", "Field"};
    return &kind;
}

uint32_t TfmAddColumn::GetRefreshKinds() const
{
    // A new table lives only in the model of its window: its tables are not read again.
    const uint32_t tables = FNewTableMode ? 0 : 1u << ifobTable;
    return (1u << ifobDomain) | tables | (1u << ifobGenerator) | (1u << ifobCollation);
}

uint32_t TfmAddColumn::GetRefreshNameKinds() const
{
    const uint32_t tables = FNewTableMode ? 0 : 1u << ifobTable;
    return tables | (1u << ifobGenerator);
}

TMetaObject* TfmAddColumn::NewScratchObject()
{
    auto* field = new TIFField;
    field->SetStandaloneDatabase(Database());
    field->SetStandaloneOwnerName(OwnerName.toUtf8());
    return field;
}

void TfmAddColumn::GetItemChangesText(TMetaObject* item, QString& text)
{
    ChangesTextOf(item, text, &TIFField::GetAddSQL);
}

TIFTable* TfmAddColumn::ContainerTable() const
{
    TIFDatabase* db = Database();
    return db && !OwnerName.isEmpty() ? db->FindTable(OwnerName.toUtf8(), false) : nullptr;
}

TIFField* TfmAddColumn::EditedField() const
{
    if (!EditingExisting())
        return nullptr;
    TIFTable* table = ContainerTable();
    QString name = ObjectCaption();
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    if (dot >= 0)
        name = name.mid(dot + 1);
    return table ? table->FindField(name.toUtf8()) : nullptr;
}

QString TfmAddColumn::CurrentColumnName() const
{
    return edName->text().trimmed();
}

// ---------------------------------------------------------------------------------------
// Database and preparing

void TfmAddColumn::SetDatabase(TIFDatabase* database)
{
    if (OwnerName.trimmed().isEmpty())
        throw Exception(QStringLiteral("Unassigned container name"));
    TfmIBSubObjEditor::SetDatabase(database);
    TIFDatabase* db = Database();
    if (!db)
        return;
    const QSignalBlocker blockType(cbType);
    const QSignalBlocker blockCharset(cbCharSet);
    QList<QPair<QString, int32_t>> types;
    FillDataTypeList(types, GetSourceDatabase(), nkField);
    cbType->clear();
    for (const auto& [name, type] : types)
        cbType->addItem(name, type);
    cbType->setMaxVisibleItems(qMax(1, cbType->count()));
    FillCharsetCombo(cbCharSet, db);
    if (!qobject_cast<TIFProject*>(db) && db->GetConnected())
        RunModelWork(db, [db] { db->RefreshObjects(1u << ifobCollation, 0, true); });
    FillDomainList();
    // The text frames read names for highlighting and completion: from the database, never
    // into a project whose model holds what is not created yet (a new table's own).
    TIFDatabase* names = GetSourceDatabase();
    if (auto* project = qobject_cast<TIFProject*>(names); project && project->Source())
        names = project->Source();
    for (TEditFrame* frame : {frmComputed, frmCheck, frmTriggerBody, frmProcedureBody})
        frame->SetDatabase(names);
    frmFieldDefault->SetDatabase(db);
}

void TfmAddColumn::FillDomainList()
{
    TcxTreeList* tree = tlcDomain->Tree();
    tlcDomain->SetItemNode(nullptr);
    tree->Clear();
    tree->setRootIsDecorated(false);
    TIFDatabase* db = Database();
    auto* domains = db ? qobject_cast<TMetaItemsCollection*>(db->GetObjectCollection(ifobDomain)) : nullptr;
    if (!domains)
        return;
    for (int32_t i = 0; i < domains->Count(); ++i) {
        TMetaObject* domain = domains->GetItem(i);
        if (!domain)
            continue;
        TcxTreeListNode* node = tree->Add();
        node->SetTexts(0, QString::fromUtf8(domain->GetName()));
        node->SetImageIndex(DomainImage);
    }
}

void TfmAddColumn::PrepareEditing()
{
    frmFieldDefault->OnGetDataType = [this](TDefaultValueFrame*, TIFFieldData* fieldData) {
        return GetDefaultDataType(fieldData);
    };
    FNewColumn = true;
    tlcDomain->Properties()->SetDropDownRows(15);
    if (EditingExisting()) {
        QString name = ObjectCaption();
        GetDisplayName(name);
        setWindowTitle(Loc("sEditField", "Edit Field") + QStringLiteral(" ") + name);
    } else {
        BeginUpdate();
        chPrimKey->setText(Loc("sAddToPrimaryKey", "Add to primary key"));
        gbBasedOn->SetItemIndex(cboStandard);
        BasedOnGChange(false);
        if (cbType->count() > 0) {
            const QSignalBlocker block(cbType);
            cbType->setCurrentIndex(0);
        }
        cbTypeChange(false);
        UpdateControls();
        LoadAutoincrement();
        EndUpdate();
    }
    FHadDimensions = false;
    TfmIBSubObjEditor::PrepareEditing();
}

// ---------------------------------------------------------------------------------------
// Change events

void TfmAddColumn::DisableChangeEvents()
{
    TfmIBSubObjEditor::DisableChangeEvents();
    for (QObject* sender : std::initializer_list<QObject*>{
             edGenName, cbType, edLen, edScale, chNotNull, cbCharSet, cbCollate, cbDomCollate,
             edGenValue, cbDropAIGen, cbDropAITrig, cbDropAIProc})
        disconnect(sender, nullptr, this, nullptr);
    gbBasedOn->OnChange = nullptr;
    tlcDomain->OnEditValueChanged = nullptr;
    frmFieldDefault->OnChange = nullptr;
    for (TEditFrame* frame : {frmCheck, frmComputed, frmTriggerBody, frmProcedureBody})
        frame->OnChange = nullptr;
}

void TfmAddColumn::EnableChangeEvents()
{
    DisableChangeEvents();
    TfmIBSubObjEditor::EnableChangeEvents();
    gbBasedOn->OnChange = [this](TcxRadioGroup*) { BasedOnGChange(true); };
    tlcDomain->OnEditValueChanged = [this](TcxCustomTreeListComboBox*) { cbDomainChange(true); };
    connect(cbType, &QComboBox::currentIndexChanged, this, [this] { cbTypeChange(true); });
    connect(edLen, &QSpinBox::valueChanged, this, [this] {
        edLenChange(true);
        if (IsCharacterType(TIFFieldType(cbType->currentData().toInt())))
            frmFieldDefault->SetMaxLength(edLen->value());
    });
    connect(edScale, &QSpinBox::valueChanged, this, [this] {
        Refresh();
        if (TIFFieldType(cbType->currentData().toInt()) == ibftBlob)
            frmFieldDefault->RebuildEditors();
    });
    frmFieldDefault->OnChange = [this](QObject*) { ObjectChanged(); };
    connect(chNotNull, &QCheckBox::toggled, this, [this] {
        frmFieldDefault->RefreshEnabled();
        Refresh();
    });
    connect(cbCharSet, &QComboBox::currentIndexChanged, this, [this] { cbCharSetChange(true); });
    connect(edGenName, &QLineEdit::editingFinished, this,
            [this] { edGenNamePropertiesEditValueChanged(); });
    for (QComboBox* combo : {static_cast<QComboBox*>(cbCollate), static_cast<QComboBox*>(cbDomCollate)})
        connect(combo, &QComboBox::currentIndexChanged, this, [this] { ObjectChanged(); });
    connect(edGenValue, &QLineEdit::textEdited, this, [this] { ObjectChanged(); });
    for (QCheckBox* check : {cbDropAIGen, cbDropAITrig, cbDropAIProc})
        connect(check, &QCheckBox::toggled, this, [this] { ObjectChanged(); });
    for (TEditFrame* frame : {frmCheck, frmComputed, frmTriggerBody, frmProcedureBody})
        frame->OnChange = [this](TBaseEditFrame*) { ObjectChanged(); };
}

void TfmAddColumn::Refresh()
{
    UpdateControls();
    ObjectChanged();
}

// ---------------------------------------------------------------------------------------
// Handlers

void TfmAddColumn::cbTypeChange(bool fromUser)
{
    const auto type = TIFFieldType(cbType->currentIndex() >= 0 ? cbType->currentData().toInt() : ibftUnknown);
    TIFDatabase* db = Database();
    const TColumnTypeRanges ranges = ColumnTypeRanges(type, db ? db->GetMaxPrecision() : 18);
    {
        const QSignalBlocker blockLen(edLen);
        const QSignalBlocker blockScale(edScale);
        if (ranges.ChangesLenCaption)
            laLen->setText(ranges.LenCaption);
        if (ranges.ChangesScaleCaption)
            laScale->setText(ranges.ScaleCaption);
        if (ranges.ChangesLenRange)
            edLen->setRange(ranges.LenMin, ranges.LenMax);
        if (ranges.ChangesScaleRange)
            edScale->setRange(ranges.ScaleMin, ranges.ScaleMax);
        edLen->setValue(ranges.InitialLen);
        edScale->setValue(ranges.InitialScale);
    }
    if (IsFixedPointType(type))
        edLenChange(false);
    if (IsCharacterType(type))
        frmFieldDefault->SetMaxLength(edLen->value());
    if (!fromUser) {
        if (IsCharacterType(type))
            cbCharSetChange(false);
        return;
    }
    UpdateControls();
    if (IsCharacterType(type) && cbCharSet->count() > 0) {
        const QSignalBlocker block(cbCharSet);
        cbCharSet->setCurrentIndex(0);
    }
    if (IsCharacterType(type))
        cbCharSetChange(false);
    ObjectChanged();
}

void TfmAddColumn::cbCharSetChange(bool fromUser)
{
    TIFDatabase* db = Database();
    int id = cbCharSet->currentIndex() > 0 ? cbCharSet->currentData().toInt() : -1;
    if (id < 0)
        id = DatabaseDefaultCharsetId(db);
    FillCollationCombo(db, cbCollate, id);
    {
        const QSignalBlocker block(cbCollate);
        cbCollate->setCurrentIndex(cbCollate->count() > 0 ? 0 : -1);
    }
    if (fromUser)
        ObjectChanged();
}

void TfmAddColumn::cbDomainChange(bool fromUser)
{
    TIFDatabase* db = Database();
    const QString name = tlcDomain->Text();
    FDomain = db && !name.isEmpty() ? db->FindDomain(name.toUtf8(), false) : nullptr;
    TIFDataMetaItem* domain = AsDomain(FDomain.data());
    if (!domain || IsSystemDomain(domain)) {
        laDomainInfo->clear();
    } else {
        if (!qobject_cast<TIFProject*>(db) && db->GetConnected() && !domain->IsNew() &&
            !domain->IsModified() && domain->NeedsRefresh())
            RunModelWork(db, [domain] { domain->CheckRefresh(); });
        QString info = domain->GetDataType()->GetTypeDefinition();
        const QString collation = domain->HasCollation() ? domain->GetCollationName() : QString();
        if (!collation.isEmpty())
            info += QStringLiteral(" ") + QStringLiteral("COLLATE %1").arg(collation);
        else
            info = QStringLiteral("    ") + info;
        laDomainInfo->setText(info);
        const TIFFieldType type = domain->GetDataType()->DataType();
        if (IsCharacterType(type) || type == ibftCString) {
            FillCollationCombo(db, cbDomCollate, domain->GetDataType()->CharacterSetID());
            const QSignalBlocker block(cbDomCollate);
            int index = 0;
            if (TIFField* field = EditedField(); field && field->CollateID() >= 0)
                index = qMax(0, cbDomCollate->findData(field->CollateID()));
            cbDomCollate->setCurrentIndex(cbDomCollate->count() > 0 ? index : -1);
        }
    }
    frmFieldDefault->RebuildEditors();
    if (fromUser)
        Refresh();
}

void TfmAddColumn::edLenChange(bool fromUser)
{
    const auto type = TIFFieldType(cbType->currentData().toInt());
    if (IsFixedPointType(type)) {
        const QSignalBlocker block(edScale);
        if (edScale->value() > edLen->value())
            edScale->setValue(edLen->value());
        edScale->setRange(0, edLen->value());
    }
    if (fromUser) {
        UpdateControls();
        ObjectChanged();
    }
}

void TfmAddColumn::BasedOnGChange(bool fromUser)
{
    const int basedOn = gbBasedOn->ItemIndex();
    paDefault->setVisible(basedOn != cboComputed);
    paDomainSheet->setVisible(basedOn == cboDomain);
    paTypeSheet->setVisible(basedOn == cboStandard);
    frmComputed->setVisible(basedOn == cboComputed);
    tsArray->SetTabVisible(basedOn == cboStandard);
    tsCheck->SetTabVisible(basedOn != cboComputed);
    frmFieldDefault->RebuildEditors();
    if (fromUser)
        Refresh();
    else
        BuildCategoryTree();
}

void TfmAddColumn::chIdentityPropertiesChange()
{
    UpdateControls();
    laRestartWith->setEnabled(chIdentity->isChecked());
    edRestartWith->setEnabled(chIdentity->isChecked());
    if (chIdentity->isChecked() && chIdentity->isEnabled() && chAutoincrement->isChecked())
        chAutoincrement->setChecked(false);
    ObjectChanged();
}

void TfmAddColumn::chAutoincrementPropertiesChange()
{
    if (chAutoincrement->isChecked() && (!EditingExisting() || !FGenerator || !FTrigger))
        FillAutoincTexts(true);
    chProcedureClick(false);
    UpdateControls();
    if (tsAutoincrementDisable->TabVisible())
        for (QCheckBox* check : {cbDropAIGen, cbDropAITrig, cbDropAIProc})
            if (check->isEnabled())
                check->setChecked(true);
    if (chAutoincrement->isChecked() && chAutoincrement->isEnabled() && chIdentity->isChecked())
        chIdentity->setChecked(false);
    ObjectChanged();
}

void TfmAddColumn::chProcedureClick(bool fromUser)
{
    if (chProcedure->isEnabled() && chProcedure->isChecked() && (!EditingExisting() || !FProcedure)) {
        TIFDatabase* db = Database();
        QString name;
        RunModelWork(GetSourceDatabase(), [&] {
            name = MakeAutoIncProcName(OwnerName, CurrentColumnName(), db);
        });
        frmProcedureBody->SetText(AutoincProcedureText(db, name, edGenName->text().trimmed()));
    }
    if (fromUser)
        Refresh();
}

void TfmAddColumn::edGenNamePropertiesEditValueChanged()
{
    if (!edGenName->isModified())
        return;
    edGenName->setModified(false);
    FillAutoincTexts(false);
    ObjectChanged();
}

void TfmAddColumn::FillAutoincTexts(bool newGeneratorName)
{
    TIFDatabase* db = Database();
    const QString column = CurrentColumnName();
    const QString table = OwnerName;
    QString generator;
    QString trigger;
    QString procedure;
    RunModelWork(GetSourceDatabase(), [&] {
        if (newGeneratorName)
            generator = MakeAutoIncGeneratorName(table, column, db);
        trigger = MakeAutoIncTriggerName(table, column, db);
        procedure = MakeAutoIncProcName(table, column, db);
    });
    if (newGeneratorName) {
        if (db && db->IsCapitalizingNames() && !EditingExisting())
            generator = generator.toUpper();
        edGenName->setText(generator);
    } else {
        generator = edGenName->text().trimmed();
    }
    frmTriggerBody->SetText(AutoincTriggerText(db, trigger, table, column, generator));
    frmProcedureBody->SetText(AutoincProcedureText(db, procedure, generator));
}

void TfmAddColumn::btnEditDomainClick()
{
    QString name = tlcDomain->Text();
    if (name.isEmpty())
        return;
    const QString before = name;
    if (!EditDomainModal(name, Database(), nullptr, false))
        return;
    if (name != before) {
        if (TcxTreeListNode* node = tlcDomain->ItemNode()) {
            node->SetTexts(0, name);
            tlcDomain->SetItemNode(nullptr);
            tlcDomain->SelectNode(node);
        }
    }
    cbDomainChange(false);
    FChangedKinds |= 1u << ifobDomain;
    Refresh();
}

void TfmAddColumn::btnNewDomainClick()
{
    QString name;
    if (!NewDomainModal(Database(), name, false))
        return;
    TcxTreeListNode* node = tlcDomain->Tree()->Add();
    node->SetTexts(0, name);
    node->SetImageIndex(DomainImage);
    tlcDomain->SelectNode(node);
    cbDomainChange(false);
    FChangedKinds |= 1u << ifobDomain;
    Refresh();
}

// ---------------------------------------------------------------------------------------
// Array dimensions

QList<TColumnDimension> TfmAddColumn::ArrayRows() const
{
    QList<TColumnDimension> rows;
    for (int i = 0; i < tlArray->Count(); ++i) {
        TcxTreeListNode* node = tlArray->Items(i);
        rows.append({node->text(0).toInt(), node->text(1).toInt()});
    }
    return rows;
}

void TfmAddColumn::SetArrayRows(const QList<TColumnDimension>& rows)
{
    tlArray->Clear();
    for (const TColumnDimension& row : rows) {
        TcxTreeListNode* node = tlArray->Add();
        node->SetTexts(0, QString::number(row.first));
        node->SetTexts(1, QString::number(row.second));
    }
    if (tlArray->Count() > 0)
        tlArray->SetFocusedNode(tlArray->Items(0));
}

void TfmAddColumn::aAddDimensionExecute()
{
    int lower = 1;
    int upper = 2;
    if (!ShowDimensionEdit(lower, upper))
        return;
    TcxTreeListNode* node = tlArray->Add();
    node->SetTexts(0, QString::number(lower));
    node->SetTexts(1, QString::number(upper));
    tlArray->SetFocusedNode(node);
    node->setSelected(true);
    Refresh();
    BaseActionsUpdate();
}

void TfmAddColumn::aEditDimensionExecute()
{
    TcxTreeListNode* node = tlArray->FocusedNode();
    if (!node)
        return;
    int lower = node->text(0).toInt();
    int upper = node->text(1).toInt();
    if (!ShowDimensionEdit(lower, upper))
        return;
    node->SetTexts(0, QString::number(lower));
    node->SetTexts(1, QString::number(upper));
    ObjectChanged();
}

void TfmAddColumn::aDeleteDimensionExecute()
{
    TcxTreeListNode* node = tlArray->FocusedNode();
    if (!node)
        return;
    delete node;
    if (tlArray->Count() > 0) {
        tlArray->SetFocusedNode(tlArray->Items(0));
        tlArray->Items(0)->setSelected(true);
    }
    Refresh();
    BaseActionsUpdate();
}

void TfmAddColumn::BaseActionsUpdate()
{
    const bool add = pcPages->ActivePage() == tsArray && tlArray->isEnabled();
    aAddDimension->setEnabled(add);
    aDeleteDimension->setEnabled(add && tlArray->FocusedNode());
    aEditDimension->setEnabled(aDeleteDimension->isEnabled());
}

// ---------------------------------------------------------------------------------------
// Control rules

TColumnStateInput TfmAddColumn::StateInput()
{
    TColumnStateInput in;
    in.BasedOn = TColumnBasedOn(qBound(0, gbBasedOn->ItemIndex(), 2));
    in.StandardType = cbType->currentIndex() >= 0 ? TIFFieldType(cbType->currentData().toInt()) : ibftUnknown;
    in.Scale = edScale->value();
    if (TIFDataMetaItem* domain = AsDomain(FDomain.data())) {
        in.DomainSelected = true;
        in.SystemDomain = IsSystemDomain(domain);
        in.DomainType = domain->GetDataType()->DataType();
        in.DomainScale = -domain->GetDataType()->Scale();
        in.DomainSubType = domain->GetDataType()->SubType();
    }
    in.Editing = EditingExisting();
    in.NewColumnFlag = FNewColumn;
    TIFField* field = EditedField();
    in.ColumnExists = field && !field->IsNew();
    in.NewTableMode = FNewTableMode;
    TIFTable* table = ContainerTable();
    in.TableIsNew = FNewTableMode || (table && table->IsNew());
    in.HadDimensions = FHadDimensions;
    in.ArrayRows = tlArray->Count();
    in.CheckPageWasVisible = tsCheck->TabVisible();
    in.IdentityChecked = chIdentity->isChecked();
    in.AutoincChecked = chAutoincrement->isChecked();
    in.HasGenerator = FGenerator;
    in.HasTrigger = FTrigger;
    in.HasProcedure = FProcedure;
    in.ProcedureChecked = chProcedure->isChecked();
    in.PrimaryKeyChecked = chPrimKey->isChecked();
    if (TIFPrimary* key = table ? table->GetPrimaryKey() : nullptr) {
        in.TableHasPrimaryKey = true;
        in.LoadedNameInKey = !FLoadedName.isEmpty() && key->KeyFields().contains(FLoadedName);
    }
    if (TIFDatabase* db = Database()) {
        in.Server.Firebird3 = db->IsFirebird3Capable();
        in.Server.Firebird25 = db->IsFirebird25Capable();
        in.Server.MaxPrecision = db->GetMaxPrecision();
    }
    return in;
}

void TfmAddColumn::UpdateControls()
{
    if (FUpdating || !ContainerTable())
        return;
    FUpdating = true;
    const QString remembered = pcPages->ActivePage() ? pcPages->ActivePage()->Caption() : QString();
    const TColumnControlStates s = ComputeColumnControlStates(StateInput());
    FStates = s;
    const int basedOn = gbBasedOn->ItemIndex();
    tsCheck->SetTabVisible(s.CheckPage);
    if (basedOn == cboDomain) {
        btnEditDomain->setEnabled(s.EditDomainEnabled);
        cbDomCollate->setEnabled(s.DomCollateEnabled);
        laDomCollate->setEnabled(s.DomCollateEnabled);
    } else if (basedOn == cboStandard) {
        tsArray->SetTabVisible(s.ArrayPage);
        tlArray->setEnabled(s.ArrayGridEnabled);
        edLen->setEnabled(s.LenEnabled);
        laLen->setEnabled(s.LenEnabled);
        edScale->setEnabled(s.ScaleEnabled);
        laScale->setEnabled(s.ScaleEnabled);
        gbFieldDim->setEnabled(s.FieldDimEnabled);
        cbCharSet->setEnabled(s.CharSetEnabled);
        laCharSet->setEnabled(s.CharSetEnabled);
        cbCollate->setEnabled(s.CollateEnabled);
        laCollate->setEnabled(s.CollateEnabled);
        gbFieldCharset->setEnabled(s.FieldCharsetEnabled);
    } else {
        frmComputed->SetReadOnly(s.ComputedReadOnly);
    }
    if (s.NotNullCleared)
        chNotNull->setChecked(false);
    if (s.PrimKeyCleared)
        chPrimKey->setChecked(false);
    // Identity.
    chIdentity->setEnabled(s.IdentityEnabled);
    laRestartWith->setEnabled(s.RestartWithEnabled);
    edRestartWith->setEnabled(s.RestartWithEnabled);
    // Autoincrement.
    chAutoincrement->setEnabled(s.AutoincEnabled);
    for (TTabSheet* page : {tsAutoincrement, tsAutoincrementGenerator, tsAutoincrementTrigger,
                            tsAutoincrementProcedure})
        page->SetTabVisible(s.AutoincPages);
    for (QWidget* control : std::initializer_list<QWidget*>{edGenName, edGenValue, frmTriggerBody,
                                                            chProcedure, frmProcedureBody})
        control->setEnabled(s.AutoincControlsEnabled);
    tsAutoincrementDisable->SetTabVisible(s.DisablePage);
    const std::pair<QCheckBox*, bool> drops[] = {
        {cbDropAIGen, s.DropGenEnabled}, {cbDropAITrig, s.DropTrigEnabled}, {cbDropAIProc, s.DropProcEnabled}};
    for (const auto& [check, enabled] : drops) {
        check->setEnabled(enabled);
        if (!enabled)
            check->setChecked(false);
    }
    frmProcedureBody->SetReadOnly(!s.ProcedureTextEditable);
    // The default value.
    if (s.UseDefaultEnabled) {
        frmFieldDefault->RebuildEditors();
    } else {
        frmFieldDefault->chUseDefault->setChecked(false);
        frmFieldDefault->chUseDefault->setEnabled(false);
        frmFieldDefault->RefreshEnabled();
    }
    // The primary key and NOT NULL.
    chPrimKey->setEnabled(s.PrimKeyEnabled);
    if (s.NotNullForced)
        chNotNull->setChecked(true);
    chNotNull->setEnabled(s.NotNullEnabled);
    gbBasedOn->setEnabled(s.BasedOnEnabled);
    if (QAbstractButton* computed = gbBasedOn->ItemButton(cboComputed))
        computed->setVisible(s.ComputedChoiceOffered);
    edName->setEnabled(true);
    cbType->setEnabled(true);
    BuildCategoryTree();
    for (int i = 0; i < pcPages->PageCount(); ++i) {
        TTabSheet* sheet = pcPages->Page(i);
        if (sheet->TabVisible() && sheet->Caption() == remembered && sheet != pcPages->ActivePage()) {
            if (TcxTreeListNode* node = FindPageNode(i))
                node->SetFocused(true);
            break;
        }
    }
    BaseActionsUpdate();
    FUpdating = false;
}

int TfmAddColumn::GetDefaultDataType(TIFFieldData* fieldData)
{
    const int basedOn = gbBasedOn->ItemIndex();
    if (!fieldData)
        return basedOn;
    switch (basedOn) {
    case cboDomain:
        if (TIFDataMetaItem* domain = AsDomain(FDomain.data()))
            fieldData->Assign(domain->GetDataType());
        break;
    case cboStandard:
        StoreDataType(fieldData);
        break;
    default:
        fieldData->SetDataType(ibftUnknown);
        break;
    }
    return basedOn;
}

// ---------------------------------------------------------------------------------------
// Loading

void TfmAddColumn::LoadFromObject(TMetaObject* item)
{
    auto* field = qobject_cast<TIFField*>(item);
    if (!field)
        return;
    FNewColumn = FNewTableMode ? true : field->IsNew();
    FGenerator = nullptr;
    FTrigger = nullptr;
    FProcedure = nullptr;
    if (IsAutoincType(field->FieldType()->DataType()))
        FindAutoincObjects(field, false);
    LoadFieldControls(field);
    if (FNewTableMode && FInfo) {
        chAutoincrement->setChecked(FInfo->Autoincrement);
        if (FInfo->Autoincrement) {
            edGenName->setText(FInfo->GeneratorName);
            edGenValue->setText(QString::number(FInfo->StartValue));
            frmTriggerBody->SetText(FInfo->TriggerText);
            chProcedure->setChecked(FInfo->CreateProcedure);
            if (FInfo->CreateProcedure)
                frmProcedureBody->SetText(FInfo->ProcedureText);
        }
        chPrimKey->setChecked(FInfo->PrimaryKeyFields.contains(FLoadedName));
    } else {
        LoadAutoincrement();
        paProcWrapper->setVisible(!chProcedure->isChecked());
    }
    UpdateControls();
}

void TfmAddColumn::SelectCharset(int serverId, bool blob)
{
    TIFDatabase* db = Database();
    const QSignalBlocker block(cbCharSet);
    const int defaultId = DatabaseDefaultCharsetId(db);
    if (serverId < 0 || serverId == defaultId) {
        cbCharSet->setCurrentIndex(0);
    } else if (serverId == 0 && !blob) {
        cbCharSet->setCurrentIndex(cbCharSet->count() > 1 ? 1 : 0);
    } else {
        const int index = cbCharSet->findData(serverId);
        cbCharSet->setCurrentIndex(index >= 0 ? index : 0);
    }
}

void TfmAddColumn::SelectCollation(TcxComboBox* combo, int collateId)
{
    const QSignalBlocker block(combo);
    const int index = collateId >= 0 ? combo->findData(collateId) : 0;
    combo->setCurrentIndex(combo->count() > 0 ? qMax(0, index) : -1);
}

void TfmAddColumn::LoadFieldControls(TIFField* field)
{
    if (FUpdating || !qobject_cast<TIFTable*>(field->GetCollection() ? field->GetCollection()->GetOwner() : nullptr))
        return;
    FUpdating = true;
    TIFDatabase* db = Database();
    FLoadedName = QString::fromUtf8(field->GetName());
    chNotNull->setChecked(field->NotNull());
    TIFTable* table = ContainerTable();
    TIFPrimary* key = table ? table->GetPrimaryKey() : nullptr;
    chPrimKey->setChecked(key && key->KeyFields().contains(FLoadedName));
    FDomain = db && !field->Domain().isEmpty() ? db->FindDomain(field->Domain(), false) : nullptr;
    int basedOn = cboStandard;
    if (!field->ComputedBy().isEmpty())
        basedOn = cboComputed;
    else if (FDomain && !IsSystemDomain(FDomain) && !field->HasImplicitDomain())
        basedOn = cboDomain;
    gbBasedOn->SetItemIndex(basedOn);
    BasedOnGChange(false);
    TIFFieldData* type = field->FieldType();
    if (basedOn == cboDomain) {
        const QString name = QString::fromUtf8(field->Domain());
        TcxTreeListNode* found = nullptr;
        for (int i = 0; i < tlcDomain->Tree()->Count() && !found; ++i)
            if (tlcDomain->Tree()->Items(i)->text(0) == name)
                found = tlcDomain->Tree()->Items(i);
        if (!found) {
            found = tlcDomain->Tree()->Add();
            found->SetTexts(0, name);
            found->SetImageIndex(DomainImage);
        }
        tlcDomain->SelectNode(found);
        cbDomainChange(false);
    } else if (basedOn == cboStandard) {
        const TIFFieldType t = type->DataType();
        {
            const QSignalBlocker block(cbType);
            const int index = cbType->findData(int(t));
            cbType->setCurrentIndex(index >= 0 ? index : cbType->findText(DataTypeName(t), Qt::MatchFixedString));
        }
        cbTypeChange(false);
        const QSignalBlocker blockLen(edLen);
        const QSignalBlocker blockScale(edScale);
        if (IsCharacterType(t)) {
            const int length = type->CharacterLen() >= 0 && db && db->SupportsDialects() && type->CharacterLen() > 0
                                   ? type->CharacterLen()
                                   : type->Size();
            edLen->setMinimum(FNewColumn ? 1 : qMax(1, length));
            edLen->setValue(length);
            edScale->setValue(0);
            SelectCharset(type->CharacterSetID(), false);
            cbCharSetChange(false);
            SelectCollation(cbCollate, field->HasExplicitCollation() ? field->CollateID() : -1);
        } else if (t == ibftBlob) {
            edLen->setValue(int(type->SegmentSize()));
            edScale->setValue(type->SubType());
            if (type->SubType() == 1)
                SelectCharset(type->CharacterSetID(), true);
        } else if (IsFixedPointType(t)) {
            int precision = type->Precision();
            if (precision <= 0)
                precision = ColumnPrecisionOfSize(type->Size(), db ? db->GetSQLDialect() : 3,
                                                  db && db->GetServerKind() == skInterBase);
            edLen->setValue(precision);
            edScale->setRange(0, precision);
            edScale->setValue(-type->Scale());
        }
        edLenChange(false);
        FHadDimensions = !type->Dimensions().isEmpty();
        SetArrayRows(FHadDimensions ? ParseColumnDimensions(type->Dimensions()) : QList<TColumnDimension>());
    } else {
        frmComputed->SetText(ComputedExpressionOf(field->ComputedBy()));
        frmComputed->SetModified(false);
    }
    frmFieldDefault->LoadFrom(field);
    frmCheck->SetText(field->GetCheckSource());
    frmCheck->SetModified(false);
    chIdentity->setChecked(field->Identity());
    edRestartWith->setValue(qMax(1, field->StartWith()));
    FUpdating = false;
}

// ---------------------------------------------------------------------------------------
// Autoincrement objects

bool TfmAddColumn::HasAutoincrement() const
{
    return FTrigger && (FGenerator || FProcedure);
}

void TfmAddColumn::SetAutoincObjects(TMetaObject* generator, TMetaObject* trigger,
                                     TMetaObject* procedure)
{
    FGenerator = generator;
    FTrigger = trigger;
    FProcedure = procedure;
    BeginUpdate();
    LoadAutoincrement();
    EndUpdate();
    UpdateControls();
}

void TfmAddColumn::FindAutoincObjects(TIFField* field, bool reload)
{
    FGenerator = nullptr;
    FTrigger = nullptr;
    FProcedure = nullptr;
    TIFTable* table = ContainerTable();
    TIFDatabase* db = Database();
    if (!field || !table || !db || field->IsNew())
        return;
    RunModelWork(GetSourceDatabase(), [&] {
        TIFAutoincrement description(table);
        table->FindAutoincrement(field, description);
        // A project reads nothing of its own: the names come from the database behind it.
        TIFDatabase* source = GetSourceDatabase();
        if (description.TriggerName.isEmpty() && source && source != db) {
            if (TIFTable* real = source->FindTable(table->GetName(), false)) {
                if (real->GetFields()->Count() == 0)
                    real->Refresh();
                if (TIFField* column = real->FindField(field->GetName())) {
                    TIFAutoincrement found(real);
                    real->FindAutoincrement(column, found);
                    description.Assign(&found);
                }
            }
        }
        TIFGenerator* generator = description.GetGenerator(false, false);
        if (generator && (reload || (IsStandalone() || !generator->IsModified())) && !generator->IsNew())
            generator->CheckRefresh();
        FGenerator = generator;
        FTrigger = description.GetTrigger(false, reload);
        FProcedure = description.GetProcedure(false, reload);
    });
}

QString TfmAddColumn::DefinitionText(TMetaObject* object)
{
    QString text;
    TIFDatabase* db = Database();
    if (!object || !db)
        return text;
    db->PushDefinitionOptions();
    try {
        db->DisableSetTerm();
        RunModelWork(GetSourceDatabase(), [&] { object->GetDefinitionText(text); });
    } catch (...) {
        db->PopDefinitionOptions();
        throw;
    }
    db->PopDefinitionOptions();
    return text.trimmed();
}

void TfmAddColumn::LoadAutoincrement()
{
    const bool has = HasAutoincrement();
    {
        const QSignalBlocker block(chAutoincrement);
        chAutoincrement->setChecked(has);
    }
    if (!has)
        return;
    if (auto* generator = qobject_cast<TIFGenerator*>(FGenerator.data())) {
        edGenName->setText(QString::fromUtf8(generator->GetName()));
        edGenValue->setText(QString::number(generator->GetGenValue()));
    }
    frmTriggerBody->SetText(DefinitionText(FTrigger));
    frmTriggerBody->SetModified(false);
    chProcedure->setChecked(FProcedure != nullptr);
    if (FProcedure) {
        frmProcedureBody->SetText(DefinitionText(FProcedure));
        frmProcedureBody->SetModified(false);
    }
}

int64_t TfmAddColumn::GenValue() const
{
    bool ok = false;
    const qlonglong value = edGenValue->text().trimmed().toLongLong(&ok);
    return ok ? value : 0;
}

void TfmAddColumn::ApplyTriggerText(TMetaObject*& object, const QString& text)
{
    auto* trigger = qobject_cast<TIFContextTrigger*>(object);
    TIFDatabase* db = Database();
    if (!trigger || !db)
        return;
    QStringList header;
    QStringList declarations;
    QStringList body = TextLines(text);
    TPrecompilerError error;
    TParsedTrigger parsed;
    if (!ParseTriggerSource(db, header, declarations, error, parsed, QString::fromUtf8(trigger->GetName()),
                            OwnerName, trigger->GetVariables(), body))
        throw Exception(error.ErrorText.isEmpty() ? QStringLiteral("The trigger text is not valid")
                                                  : error.ErrorText);
    QString name = parsed.TriggerName;
    if (db->IsCapitalizingNames())
        name = name.toUpper();
    if (QString::fromUtf8(trigger->GetName()) != name)
        trigger->SetName(name.toUtf8());
    trigger->SetInactive(!parsed.Active);
    trigger->SetBefore(parsed.Before);
    trigger->SetEvents(parsed.Events);
    trigger->SetHeader(header);
    trigger->SetDeclare(declarations);
    trigger->SetBody(body);
}

void TfmAddColumn::ApplyProcedureText(TMetaObject*& object, const QString& text)
{
    if (!chProcedure->isChecked())
        return;
    TIFDatabase* db = Database();
    auto* procedures = db ? qobject_cast<TIFProcedures*>(db->GetObjectCollection(ifobProcedure)) : nullptr;
    if (!object && procedures) {
        object = procedures->Add();
        FMade.append(object);
    }
    auto* procedure = qobject_cast<TIFProcedure*>(object);
    if (!procedure)
        return;
    QStringList header;
    QStringList declarations;
    QStringList body = TextLines(text);
    TPrecompilerError error;
    QString definition;
    QString name = QString::fromUtf8(procedure->GetName());
    if (!ParseProcedureSource(db, false, header, error, definition, name, procedure->GetVariables(),
                              procedure->GetOutputParameters(), procedure->GetInputParameters(), body,
                              declarations))
        throw Exception(error.ErrorText.isEmpty() ? QStringLiteral("The procedure text is not valid")
                                                  : error.ErrorText);
    if (db->IsCapitalizingNames() && !EditingExisting())
        name = name.toUpper();
    if (QString::fromUtf8(procedure->GetName()) != name)
        procedure->SetName(name.toUtf8());
    procedure->SetText(TIFExecutiveMetaItem::tiHeader, header);
    procedure->SetText(TIFExecutiveMetaItem::tiDeclare, declarations);
    procedure->SetText(TIFExecutiveMetaItem::tiBody, body);
}

void TfmAddColumn::CreateAutoincObjects(TIFGenerator*& generator, TMetaObject*& trigger,
                                        TMetaObject*& procedure)
{
    generator = nullptr;
    trigger = nullptr;
    procedure = nullptr;
    TIFDatabase* db = Database();
    if (!db || !tsAutoincrement->TabVisible() || !chAutoincrement->isChecked() ||
        gbBasedOn->ItemIndex() == cboComputed)
        return;
    QString name = edGenName->text().trimmed();
    if (db->IsCapitalizingNames() && !EditingExisting())
        name = name.toUpper();
    if (TIFGenerators* generators = db->GetGenerators(false)) {
        generator = generators->Add();
        FMade.append(generator);
        generator->SetName(name.toUtf8());
        generator->SetGenValue(GenValue());
    }
    TIFTable* table = ContainerTable();
    if (!table)
        return;
    if (TIFTriggers* triggers = table->GetTriggerCollection()) {
        trigger = triggers->Add();
        FMade.append(trigger);
        ApplyTriggerText(trigger, frmTriggerBody->GetText());
    }
    if (chProcedure->isChecked())
        ApplyProcedureText(procedure, frmProcedureBody->GetText());
}

void TfmAddColumn::SaveAutoincrement(TIFField* field)
{
    TIFDatabase* db = Database();
    if (!db)
        return;
    // OK read the table again: its triggers are new objects now.
    if (EditingExisting() && IsStandalone() && IsAutoincType(field->FieldType()->DataType()))
        FindAutoincObjects(field, false);
    const bool adding = !EditingExisting();
    const bool checked = chAutoincrement->isChecked();
    if (adding || (tsAutoincrement->TabVisible() && checked && (!FGenerator || !FTrigger))) {
        TIFGenerator* generator = nullptr;
        TMetaObject* trigger = nullptr;
        TMetaObject* procedure = nullptr;
        CreateAutoincObjects(generator, trigger, procedure);
        if (generator)
            FGenerator = generator;
        if (trigger)
            FTrigger = trigger;
        if (procedure)
            FProcedure = procedure;
        return;
    }
    if (checked && HasAutoincrement()) {
        db->PushDefinitionOptions();
        try {
            db->DisableSetTerm();
            if (chProcedure->isChecked()) {
                TMetaObject* procedure = FProcedure;
                ApplyProcedureText(procedure, frmProcedureBody->GetText());
                FProcedure = procedure;
            }
            if (FTrigger && frmTriggerBody->Modified()) {
                TMetaObject* trigger = FTrigger;
                ApplyTriggerText(trigger, frmTriggerBody->GetText());
            }
            if (auto* generator = qobject_cast<TIFGenerator*>(FGenerator.data())) {
                const QByteArray name = edGenName->text().trimmed().toUtf8();
                if (generator->GetName() != name)
                    generator->SetName(name);
                if (generator->GetGenValue() != GenValue())
                    generator->SetGenValue(GenValue());
            }
        } catch (...) {
            db->PopDefinitionOptions();
            throw;
        }
        db->PopDefinitionOptions();
        return;
    }
    if (!checked && tsAutoincrementDisable->TabVisible()) {
        const std::pair<QCheckBox*, QPointer<TMetaObject>*> drops[] = {
            {cbDropAIProc, &FProcedure}, {cbDropAITrig, &FTrigger}, {cbDropAIGen, &FGenerator}};
        for (const auto& [check, object] : drops) {
            TMetaObject* item = object->data();
            if (!check->isChecked() || !item)
                continue;
            if (item->IsNew()) {
                if (TMetaCollection* collection = item->GetCollection()) {
                    const int32_t index = collection->IndexOfObject(item);
                    if (index >= 0)
                        collection->DeleteItem(index, false);
                }
            } else if (auto* project = qobject_cast<TIFProject*>(db)) {
                // A table's trigger gets its drop statement here; the script items keep
                // the order procedure, trigger, generator.
                TIFProjectScriptItem* script = project->AddScriptItem(item, true);
                auto* own = qobject_cast<TIFMetaItem*>(item);
                if (script && own && script->DropStatement.trimmed().isEmpty())
                    own->GetDropSQLFor(item->GetName(), script->DropStatement);
                if (TMetaCollection* collection = item->GetCollection())
                    collection->DeleteItem(collection->IndexOfObject(item), false);
            } else {
                item->SetDrop(true);
            }
            *object = nullptr;
        }
    }
}

void TfmAddColumn::SaveNewTableRow(TIFField*)
{
    if (!FInfo)
        return;
    FInfo->Autoincrement = tsAutoincrement->TabVisible() && chAutoincrement->isChecked();
    if (FInfo->Autoincrement) {
        TIFGenerator* generator = nullptr;
        TMetaObject* trigger = nullptr;
        TMetaObject* procedure = nullptr;
        const auto freeMade = qScopeGuard([&] { ForgetMadeObjects(); });
        CreateAutoincObjects(generator, trigger, procedure);
        FInfo->TriggerTableName = OwnerName;
        FInfo->GeneratorName = edGenName->text().trimmed();
        FInfo->StartValue = GenValue();
        if (trigger) {
            FInfo->TriggerName = QString::fromUtf8(trigger->GetName());
            FInfo->TriggerText = DefinitionText(trigger);
        }
        FInfo->CreateProcedure = chProcedure->isChecked() && procedure;
        if (FInfo->CreateProcedure) {
            FInfo->ProcedureName = QString::fromUtf8(procedure->GetName());
            FInfo->ProcedureText = DefinitionText(procedure);
        }
    }
    const QString name = CurrentColumnName();
    if (chPrimKey->isEnabled() && chPrimKey->isChecked()) {
        if (!FInfo->PrimaryKeyFields.contains(name))
            FInfo->PrimaryKeyFields.append(name);
    } else {
        FInfo->PrimaryKeyFields.removeAll(name);
    }
    if (!FLoadedName.isEmpty() && FLoadedName != name)
        FInfo->PrimaryKeyFields.removeAll(FLoadedName);
}

void TfmAddColumn::ForgetMadeObjects()
{
    for (const QPointer<TMetaObject>& made : FMade) {
        TMetaObject* item = made.data();
        if (!item || !item->IsNew())
            continue;
        if (TMetaCollection* collection = item->GetCollection()) {
            const int32_t index = collection->IndexOfObject(item);
            if (index >= 0) {
                collection->DeleteItem(index, false);
                continue;
            }
        }
        delete item;
    }
    FMade.clear();
}

// ---------------------------------------------------------------------------------------
// Saving

void TfmAddColumn::StoreDataType(TIFFieldData* type)
{
    TIFDatabase* db = Database();
    const auto t = TIFFieldType(cbType->currentIndex() >= 0 ? cbType->currentData().toInt() : ibftUnknown);
    if (type->DataType() != t)
        type->SetDataType(t);
    const bool dialects = !db || db->SupportsDialects();
    auto charset = [&] {
        const int id = cbCharSet->currentIndex() > 0 ? cbCharSet->currentData().toInt() : -1;
        if (type->CharacterSetID() != id)
            type->SetCharacterSetID(id);
        const QString name = id >= 0 ? cbCharSet->currentText() : QString();
        if (type->CharacterSet() != name)
            type->SetCharacterSet(name);
    };
    if (IsCharacterType(t)) {
        if (dialects) {
            if (type->CharacterLen() != edLen->value())
                type->SetCharacterLen(edLen->value());
        } else if (type->Size() != edLen->value()) {
            type->SetSize(edLen->value());
        }
        charset();
    } else if (t == ibftBlob) {
        if (type->SegmentSize() != uint(edLen->value()))
            type->SetSegmentSize(uint(edLen->value()));
        if (type->SubType() != edScale->value())
            type->SetSubType(edScale->value());
        charset();
    } else if (IsFixedPointType(t)) {
        if (dialects) {
            if (type->Precision() != edLen->value())
                type->SetPrecision(edLen->value());
        } else {
            const int size = edLen->value() > 15 ? 8 : edLen->value() > 4 ? 4 : 2;
            if (type->Size() != size)
                type->SetSize(size);
        }
        if (type->Scale() != -edScale->value())
            type->SetScale(-edScale->value());
    }
}

void TfmAddColumn::StoreFieldControls(TIFField* field)
{
    const int basedOn = gbBasedOn->ItemIndex();
    auto storeCollation = [&](TcxComboBox* combo) {
        if (combo->currentIndex() <= 0) {
            // "not defined" on a column without a collation of its own changes nothing
            // (the server's default collation id is no choice of the user's).
            if (field->CollateID() != -1 && field->HasExplicitCollation())
                field->SetCollateID(-1);
            field->SetCollate({});
        } else {
            const int id = combo->currentData().toInt();
            if (field->CollateID() != id)
                field->SetCollateID(id);
            field->SetCollate(combo->currentText().toUtf8());
        }
    };
    if (basedOn == cboDomain) {
        if (TIFDataMetaItem* domain = AsDomain(FDomain.data()))
            if (!field->FieldType()->SameType(domain->GetDataType()))
                field->SetFieldType(domain->GetDataType());
        const QByteArray name = tlcDomain->Text().toUtf8();
        if (field->Domain() != name)
            field->SetDomain(name);
        storeCollation(cbDomCollate);
        if (!field->ComputedBy().isEmpty())
            field->SetComputedBy({});
    } else if (basedOn == cboStandard) {
        if (!field->Domain().isEmpty() && !field->HasImplicitDomain())
            field->SetDomain({});
        StoreDataType(field->FieldType());
        if (IsCharacterType(TIFFieldType(cbType->currentData().toInt())))
            storeCollation(cbCollate);
        if (FNewTableMode && !field->Domain().isEmpty())
            field->SetDomain({});
        if (!field->ComputedBy().isEmpty())
            field->SetComputedBy({});
    } else {
        const QString expression = WithoutLeadingComments(frmComputed->GetText()).trimmed();
        if (ComputedExpressionOf(field->ComputedBy()) != expression)
            field->SetComputedBy(WrapComputedSource(expression));
        if (FNewTableMode && !field->Domain().isEmpty())
            field->SetDomain({});
    }
    if (field->NotNull() != chNotNull->isChecked())
        field->SetNotNull(chNotNull->isChecked());
    if (tsArray->TabVisible() && tlArray->isEnabled()) {
        const QString dimensions = FormatColumnDimensions(ArrayRows());
        if (TIFFieldData::NormalizeDimensions(field->FieldType()->Dimensions()) !=
            TIFFieldData::NormalizeDimensions(dimensions))
            field->FieldType()->SetDimensions(dimensions);
    }
    if (paDefault->isVisibleTo(this) || basedOn != cboComputed)
        frmFieldDefault->ApplyTo(field);
    const QString check = tsCheck->TabVisible() ? frmCheck->GetText().trimmed() : QString();
    if (field->GetCheckSource().trimmed() != check)
        field->SetCheckSource(check);
    const bool identity = basedOn != cboComputed && chIdentity->isChecked();
    if (field->Identity() != identity)
        field->SetIdentity(identity);
    if (identity && edRestartWith->isEnabled() && field->StartWith() != edRestartWith->value())
        field->SetStartWith(edRestartWith->value());
}

void TfmAddColumn::ApplyToObject(TMetaObject* item)
{
    auto* field = qobject_cast<TIFField*>(item);
    if (!field)
        return;
    StoreFieldControls(field);
    if (BuildingDDL())
        return;
    // A new generator's value reaches the server with the generator.
    if (OwnsDatabase())
        Database()->SetDefinitionOption(odoSetGenerators, true);
    if (FNewTableMode) {
        SaveNewTableRow(field);
        return;
    }
    UpdateColumnPrimaryKey(ContainerTable(), CurrentColumnName(), FLoadedName, chPrimKey->isChecked());
    SaveAutoincrement(field);
}

TMetaObject* TfmAddColumn::FindEditedObject(const QString& newName, const QString& oldCaption)
{
    if (!FNewTableMode || EditingExisting())
        return TfmIBSubObjEditor::FindEditedObject(newName, oldCaption);
    TIFTable* table = ContainerTable();
    if (!table)
        return nullptr;
    TIFFields* fields = table->GetFields();
    QString name = oldCaption;
    GetDisplayName(name);
    TIFField* field = fields->FindByName(name.toUtf8());
    if (field) {
        if (FRowPosition >= 0 && FRowPosition < fields->Count())
            field->SetIndex(FRowPosition);
        return field;
    }
    const QByteArray wanted = Database() && Database()->IsCapitalizingNames() ? newName.toUpper().toUtf8()
                                                                              : newName.toUtf8();
    const int position = FRowPosition >= 0 && FRowPosition <= fields->Count() ? FRowPosition : -1;
    return table->NewField(wanted, position);
}

bool TfmAddColumn::ValidateName(QString& message, bool focus)
{
    if (!TfmIBSubObjEditor::ValidateName(message, focus))
        return false;
    if (BuildingDDL())
        return true;
    QWidget* control = nullptr;
    const int basedOn = gbBasedOn->ItemIndex();
    if (edLen->isEnabled() && edLen->value() < 0) {
        message = laLen->text();
        control = edLen;
    } else if (basedOn != cboComputed && frmFieldDefault->chUseDefault->isEnabled() &&
               frmFieldDefault->chUseDefault->isChecked() && !frmFieldDefault->CheckValue()) {
        message = Loc("sDefValue", "Default Value");
        control = frmFieldDefault->ActiveEditor() ? frmFieldDefault->ActiveEditor() : frmFieldDefault;
    } else if (basedOn == cboDomain && tlcDomain->Text().trimmed().isEmpty()) {
        message = laDomain->text();
        control = tlcDomain;
    } else if (basedOn == cboStandard && cbType->currentText().trimmed().isEmpty()) {
        message = laType->text();
        control = cbType;
    } else if (basedOn == cboComputed &&
               WithoutLeadingComments(frmComputed->GetText()).trimmed().isEmpty()) {
        message = Loc("sComputedSrc", "Computed Source");
        control = frmComputed;
    }
    return EntryValid(control != nullptr, focus, tsObject, control);
}

void TfmAddColumn::CancelObject(TMetaObject*& item, bool missing)
{
    ForgetMadeObjects();
    TfmIBSubObjEditor::CancelObject(item, missing);
}

void TfmAddColumn::RestoreStateAfterFailedApply()
{
    TfmIBSubObjEditor::RestoreStateAfterFailedApply();
    if (!IsStandalone() || FNewTableMode || FLoadedName.isEmpty())
        return;
    // The objects are looked up again in the table as it was; what the failed apply
    // made is gone.
    TIFTable* table = ContainerTable();
    TIFField* field = table ? table->FindField(FLoadedName.toUtf8()) : nullptr;
    if (field && !field->IsNew())
        FindAutoincObjects(field, true);
}

void TfmAddColumn::AfterApply(const QString& oldCaption)
{
    for (const QPointer<TMetaObject>& made : FMade)
        if (TMetaObject* item = made.data()) {
            if (qobject_cast<TIFGenerator*>(item))
                FChangedKinds |= 1u << ifobGenerator;
            else if (qobject_cast<TIFTrigger*>(item))
                FChangedKinds |= 1u << ifobTrigger;
            else if (qobject_cast<TIFProcedure*>(item))
                FChangedKinds |= 1u << ifobProcedure;
        }
    if (cbDropAIGen->isChecked())
        FChangedKinds |= 1u << ifobGenerator;
    if (cbDropAITrig->isChecked())
        FChangedKinds |= 1u << ifobTrigger;
    if (cbDropAIProc->isChecked())
        FChangedKinds |= 1u << ifobProcedure;
    if (auto* project = qobject_cast<TIFProject*>(Database()); project && OwnsDatabase())
        project->SetChangedKinds(project->ChangedKinds() | FChangedKinds);
    FMade.clear();
    if (FNewTableMode && FInfo)
        FInfo->IsNewColumn = false;
    TfmIBSubObjEditor::AfterApply(oldCaption);
}

void TfmAddColumn::NotifyExplorer()
{
    TfmIBSubObjEditor::NotifyExplorer();
    auto* explorer = dynamic_cast<TfmDBExplorer*>(GetExplorerWindow());
    TIFDatabase* source = GetSourceDatabase();
    if (!explorer || !source)
        return;
    // The table's Fields folder shows the new or renamed column.
    TExplorerTree& tree = explorer->Tree();
    TcxTreeListNode* tables = tree.FindObjectNode(source, ogTables);
    TcxTreeListNode* tableNode = tables ? tree.FindChildNode(tables, -1, OwnerName) : nullptr;
    TcxTreeListNode* folder = tableNode ? tree.FindChildNode(tableNode, nkFieldsFolder, {}) : nullptr;
    if (folder)
        explorer->LoadFolderObjects(folder, source->GetTableFields(OwnerName.toUtf8(), false), nkField,
                                    false);
    const std::pair<int, int> kinds[] = {{ifobTrigger, ogTriggers},
                                         {ifobProcedure, ogProcedures},
                                         {ifobGenerator, ogGenerators},
                                         {ifobDomain, ogDomains}};
    for (const auto& [kind, group] : kinds)
        if (FChangedKinds & (1u << kind))
            explorer->RefreshObjects(group, source, false, false, true, false);
}

void TfmAddColumn::RefreshActivePage()
{
    TfmIBSubObjEditor::RefreshActivePage();
    if (pcPages->ActivePage() == tsAutoincrement) {
        TTabSheet* next = tsAutoincrementGenerator->TabVisible() ? tsAutoincrementGenerator
                                                                 : tsAutoincrementDisable;
        if (TcxTreeListNode* node = FindPageNode(pcPages->IndexOfPage(next)))
            node->SetFocused(true);
        SelectPage(next);
    }
    BaseActionsUpdate();
}

void TfmAddColumn::FormShow()
{
    TfmIBSubObjEditor::FormShow();
    const QString typed = std::exchange(FTypedType, {});
    if (typed.isEmpty() || !cbType->isEnabled() || !cbType->isVisible())
        return;
    cbType->setFocus();
    for (const QChar c : typed) {
        QKeyEvent key(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QString(c));
        QCoreApplication::sendEvent(cbType, &key);
    }
}

bool TfmAddColumn::ExecuteForNewTable(const QString& columnName, int& rowPosition,
                                      TExtendedFieldInfo* info)
{
    FNewTableMode = true;
    FRowPosition = rowPosition;
    FInfo = info;
    TIFDatabase* db = Database();
    if (info && !info->IsNewColumn)
        return EditObject(columnName, db);
    QString name = columnName;
    if (name.isEmpty())
        name = MakeNewFieldName(OwnerName, db);
    return NewObject(name, db);
}

// ---------------------------------------------------------------------------------------
// Entry points

bool NewColumn(const QString& tableName, TIFDatabase* database, bool applyNow)
{
    if (!database)
        return false;
    std::unique_ptr<TfmAddColumn> form(CreateForm<TfmAddColumn>(GetMainForm()));
    form->SetStandalone(applyNow);
    form->OwnerName = tableName;
    QString name;
    RunModelWork(database, [&] {
        database->GetTableFields(tableName.toUtf8(), false);
        name = MakeNewFieldName(tableName, database);
    });
    return form->NewObject(name, database);
}

bool EditColumn(const QString& tableName, const QString& column, TIFDatabase* database, bool applyNow)
{
    if (!database)
        return false;
    QString table = tableName;
    QString name = column;
    if (table.isEmpty()) {
        const qsizetype on = name.indexOf(QStringLiteral(" on "));
        const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
        if (on > 0) {
            table = name.mid(on + 4).trimmed();
            name = name.left(on).trimmed();
        } else if (dot > 0) {
            table = name.left(dot);
            name = name.mid(dot + 1);
        } else {
            return false;
        }
    }
    TIFField* field = nullptr;
    RunModelWork(database, [&] { field = database->FindTableField(table.toUtf8(), name.toUtf8(), true); });
    if (!field)
        return false;
    std::unique_ptr<TfmAddColumn> form(CreateForm<TfmAddColumn>(GetMainForm()));
    form->SetStandalone(applyNow);
    form->OwnerName = table;
    return form->EditObject(name, database);
}

int EditNewTableColumn(TIFTable* table, const QString& columnName, TIFDatabase* database,
                       int rowPosition, TExtendedFieldInfo* info, const QString& typedType)
{
    if (!table || !database)
        return -1;
    std::unique_ptr<TfmAddColumn> form(CreateForm<TfmAddColumn>(GetMainForm()));
    form->OwnerName = QString::fromUtf8(table->GetName());
    form->SetNewTableMode();
    form->SetTypedType(typedType);
    form->SetDatabase(database);
    int position = rowPosition;
    return form->ExecuteForNewTable(columnName, position, info) ? position : -1;
}

void InstallColumnEditorCreators()
{
    RegisterFormCreator(creators::kNewColumn, [](TObjectRequest& request) -> QObject* {
        request.Changed = NewColumn(request.TableName, qobject_cast<TIFDatabase*>(request.Database),
                                    request.Standalone);
        return nullptr;
    });
    RegisterFormCreator(creators::kEditColumn, [](TObjectRequest& request) -> QObject* {
        request.Changed = EditColumn(request.TableName, request.Name,
                                     qobject_cast<TIFDatabase*>(request.Database), request.Standalone);
        return nullptr;
    });
}

void RemoveColumnEditorCreators()
{
    UnregisterFormCreator(creators::kNewColumn);
    UnregisterFormCreator(creators::kEditColumn);
}

} // namespace harlock
