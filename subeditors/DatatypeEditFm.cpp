#include "subeditors/DatatypeEditFm.h"

#include "foundation/locale/LanguageSource.h"
#include "ibmodel/IBDataTypes.h"
#include "ibmodel/IBDomains.h"
#include "ibmodel/IBFieldData.h"
#include "ibmodel/IBFields.h"
#include "ibmodel/IBMeta.h"
#include "ibmodel/IBNames.h"
#include "ibmodel/IBProject.h"
#include "ibmodel/IBPsqlObjects.h"
#include "ibmodel/IBTables.h"
#include "ibmodel/IBViews.h"
#include "metamodel/servers/NodeKinds.h"
#include "metamodel/servers/ServerKind.h"
#include "servers/IFEditorHelpers.h"
#include "servers/IFObjectPaths.h"
#include "shell/BaseDBDependF.h"
#include "subeditors/DomainTypeFm.h"
#include "subeditors/ModalViewDomainF.h"
#include "subeditors/ParamDefValueFm.h"
#include "widgets/core/Controls.h"
#include "widgets/editors/Editors.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QScopeGuard>
#include <QSignalBlocker>
#include <QSpinBox>
#include <QVBoxLayout>

#include <memory>

namespace harlock {

namespace {

bool IsChar(TIFFieldType type)
{
    return type == ibftChar || type == ibftVarchar || type == ibftCString;
}

constexpr int KindRole = Qt::UserRole + 1;

TMetaItemsCollection* CollectionOf(TIFDatabase* database, int objectType)
{
    return database ? qobject_cast<TMetaItemsCollection*>(database->GetObjectCollection(objectType))
                    : nullptr;
}

TIFFields* FieldsOf(TMetaObject* relation)
{
    if (auto* table = qobject_cast<TIFTable*>(relation))
        return table->GetFields();
    if (auto* view = qobject_cast<TIFView*>(relation))
        return view->GetFields();
    return nullptr;
}

// Reads an object that is neither new nor changed again when it is outdated, in a worker;
// a project or an unconnected database keeps what it holds.
void RefreshUnchanged(TMetaObject* object, TIFDatabase* database)
{
    if (!object || !database || !database->GetConnected() || qobject_cast<TIFProject*>(database))
        return;
    if (!object->IsNew() && !object->IsModified() && object->NeedsRefresh())
        RunServerWork([object] { object->RefreshIfOutdated(); });
}

// The state of a parameter that ApplyToItem writes, put back when it fails.
struct TItemBackup {
    explicit TItemBackup(TIFDataContainer* item)
        : Item(item), Type(new TIFFieldData), Ancestor(item->GetAncestor()),
          Mode(item->GetInheritanceMode()), CollateID(item->GetCollateID()),
          NotNull(item->GetNotNull()), Default(item->DefaultText())
    {
        Type->Assign(item->GetDataType());
    }
    void Restore()
    {
        Item->SetDataType(Type.get());
        Item->SetAncestor(Ancestor);
        Item->SetInheritanceMode(Mode);
        Item->SetCollateID(CollateID);
        Item->SetNotNull(NotNull);
        Item->SetDefaultTextDirect(Default);
    }
    TIFDataContainer* Item;
    std::unique_ptr<TIFFieldData> Type;
    QString Ancestor;
    TIFInheritanceMode Mode;
    int CollateID;
    bool NotNull;
    QString Default;
};

} // namespace

TDatatypeEditFrame::TDatatypeEditFrame(QWidget* parent) : TLocalizedFrame(parent)
{
    setObjectName(QStringLiteral("DatatypeEditFrame"));
    BuildControls();
    frmDefaultValue->OnGetDataType = [this](TDefaultValueFrame*, TIFFieldData* fieldData) {
        return GetDefaultDataType(fieldData);
    };
    AttachHandlers(true);
}

TDatatypeEditFrame::~TDatatypeEditFrame() = default;

TIFDataContainer* TDatatypeEditFrame::Item() const
{
    return qobject_cast<TIFDataContainer*>(FItemObject.data());
}

TMetaObject* TDatatypeEditFrame::ChosenDomain() const
{
    return qobject_cast<TMetaObject*>(FDomain.data());
}

TMetaObject* TDatatypeEditFrame::ChosenRelation() const
{
    return qobject_cast<TMetaObject*>(FRelation.data());
}

TMetaObject* TDatatypeEditFrame::ChosenColumn() const
{
    return qobject_cast<TMetaObject*>(FColumn.data());
}

void TDatatypeEditFrame::BuildControls()
{
    auto* outer = Unpadded(new QVBoxLayout(this));
    gbBasedOn = new TcxRadioGroup(this, QStringLiteral("gbBasedOn"),
                                  Loc("sParameterBasedOn", " Parameter based on "));
    gbBasedOn->SetColumns(3);
    gbBasedOn->SetItems({Loc("sBasedOnType", " Data type"), Loc("sBasedOnDomain", " Domain"),
                         Loc("sBasedOnColumn", " Column")});
    gbBasedOn->SetItemIndex(0);
    outer->addWidget(gbBasedOn);

    auto combo = [](QWidget* parent, const char* name) {
        return new TcxComboBox(parent, QString::fromLatin1(name));
    };
    auto label = [](QWidget* parent, const char* name, const QString& text, QWidget* buddy) {
        auto* l = Named(name, new QLabel(text, parent));
        l->setBuddy(buddy);
        return l;
    };
    auto check = [](QWidget* parent, const char* name, const QString& text) {
        auto* box = new TcxCheckBox(parent, QString::fromLatin1(name), text);
        box->setEnabled(false);
        return box;
    };

    // Explicit type.
    paDataType = Named("paDataType", new QWidget(this));
    auto* typeBox = Unpadded(new QVBoxLayout(paDataType));
    gbType = Named("gbType", new QGroupBox(Loc("sDataTypeGroup", " Data type "), paDataType));
    typeBox->addWidget(gbType);
    auto* typeGrid = new QGridLayout(gbType);
    cbType = combo(gbType, "cbType");
    edLen = Named("edLen", new QSpinBox(gbType));
    edLen->setRange(0, 100000);
    edScale = Named("edScale", new QSpinBox(gbType));
    edScale->setRange(-16, 18);
    cbCharSet = combo(gbType, "cbCharSet");
    cbCollate = combo(gbType, "cbCollate");
    chNotNull = check(gbType, "chNotNull", Loc("sNotNullBox2", "Not NULL"));
    laType = label(gbType, "laType", Loc("sTypeLabel2", "Type"), cbType);
    laLen = label(gbType, "laLen", Loc("sSizeLabel", "&Size"), edLen);
    laScale = label(gbType, "laScale", Loc("sScale", "Scale"), edScale);
    laCharSet = label(gbType, "laCharSet", Loc("sCharsetLabel", "Charset"), cbCharSet);
    laCollate = label(gbType, "laCollate", Loc("sCollationLabel", "Collation"), cbCollate);
    typeGrid->addWidget(laType, 0, 0);
    typeGrid->addWidget(cbType, 0, 1);
    typeGrid->addWidget(laLen, 0, 2);
    typeGrid->addWidget(edLen, 0, 3);
    typeGrid->addWidget(laScale, 0, 4);
    typeGrid->addWidget(edScale, 0, 5);
    typeGrid->addWidget(laCharSet, 1, 0);
    typeGrid->addWidget(cbCharSet, 1, 1);
    typeGrid->addWidget(laCollate, 1, 2);
    typeGrid->addWidget(cbCollate, 1, 3, 1, 3);
    typeGrid->addWidget(chNotNull, 2, 1);
    typeGrid->setColumnStretch(1, 1);
    outer->addWidget(paDataType);

    // Domain.
    paDomain = Named("paDomain", new QWidget(this));
    auto* domainBox = Unpadded(new QVBoxLayout(paDomain));
    gbDomain = Named("gbDomain", new QGroupBox(Loc("sDomainGroup", " Domain "), paDomain));
    domainBox->addWidget(gbDomain);
    auto* domainGrid = new QGridLayout(gbDomain);
    tlcDomain = combo(gbDomain, "tlcDomain");
    buEditDomain =
        Named("buEditDomain", new QPushButton(Loc("sEditDomain", "Edit Domain"), gbDomain));
    buEditDomain->setEnabled(false);
    buNewDomain = Named("buNewDomain", new QPushButton(Loc("sNewDomain", "New Domain"), gbDomain));
    cbDomCollate = combo(gbDomain, "cbDomCollate");
    cbDomCollate->setEnabled(false);
    chTypeOf = check(gbDomain, "chTypeOf",
                     Loc("sFullInheritance", "Full inheritance of domain attributes"));
    chDomNotNull = check(gbDomain, "chDomNotNull", Loc("sNotNullBox2", "Not NULL"));
    laDomain = label(gbDomain, "laDomain", Loc("sDomainName", "Domain name"), tlcDomain);
    laDomCollate =
        label(gbDomain, "laDomCollate", Loc("sCollationLabel", "Collation"), cbDomCollate);
    gbDomainInfo =
        Named("gbDomainInfo", new QGroupBox(Loc("sDomainInfo", " Domain info "), gbDomain));
    laDomainInfo = Named("laDomainInfo", new QLabel(gbDomainInfo));
    laDomainInfo->setAlignment(Qt::AlignCenter);
    laDomainInfo->setWordWrap(true);
    (new QVBoxLayout(gbDomainInfo))->addWidget(laDomainInfo);
    domainGrid->addWidget(laDomain, 0, 0);
    domainGrid->addWidget(tlcDomain, 0, 1);
    domainGrid->addWidget(buEditDomain, 0, 2);
    domainGrid->addWidget(buNewDomain, 0, 3);
    domainGrid->addWidget(laDomCollate, 1, 0);
    domainGrid->addWidget(cbDomCollate, 1, 1);
    domainGrid->addWidget(chTypeOf, 2, 1, 1, 3);
    domainGrid->addWidget(chDomNotNull, 3, 1);
    domainGrid->addWidget(gbDomainInfo, 4, 0, 1, 4);
    domainGrid->setColumnStretch(1, 1);
    outer->addWidget(paDomain);
    paDomain->hide();

    // Column.
    paColumn = Named("paColumn", new QWidget(this));
    auto* columnBox = Unpadded(new QVBoxLayout(paColumn));
    gbColumn = Named("gbColumn", new QGroupBox(Loc("sColumnGroup", " Column "), paColumn));
    columnBox->addWidget(gbColumn);
    auto* columnGrid = new QGridLayout(gbColumn);
    tlcTable = combo(gbColumn, "tlcTable");
    tlcField = combo(gbColumn, "tlcField");
    chColNotNull = check(gbColumn, "chColNotNull", Loc("sNotNullBox2", "Not NULL"));
    cbColCollate = combo(gbColumn, "cbColCollate");
    cbColCollate->setEnabled(false);
    laTable = label(gbColumn, "laTable", Loc("sTableName", "Table name"), tlcTable);
    laField = label(gbColumn, "laField", Loc("sFieldName", "Field name"), tlcField);
    laColCollate =
        label(gbColumn, "laColCollate", Loc("sCollationLabel", "Collation"), cbColCollate);
    gbColumnInfo =
        Named("gbColumnInfo", new QGroupBox(Loc("sColumnInfo", " Column info "), gbColumn));
    laColumnInfo = Named("laColumnInfo", new QLabel(gbColumnInfo));
    laColumnInfo->setAlignment(Qt::AlignCenter);
    laColumnInfo->setWordWrap(true);
    (new QVBoxLayout(gbColumnInfo))->addWidget(laColumnInfo);
    columnGrid->addWidget(laTable, 0, 0);
    columnGrid->addWidget(tlcTable, 0, 1);
    columnGrid->addWidget(laField, 1, 0);
    columnGrid->addWidget(tlcField, 1, 1);
    columnGrid->addWidget(laColCollate, 2, 0);
    columnGrid->addWidget(cbColCollate, 2, 1);
    columnGrid->addWidget(chColNotNull, 3, 1);
    columnGrid->addWidget(gbColumnInfo, 4, 0, 1, 2);
    columnGrid->setColumnStretch(1, 1);
    outer->addWidget(paColumn);
    paColumn->hide();

    frmDefaultValue = Named("frmDefaultValue", CreateForm<TParamDefValueFrame>(this));
    outer->addWidget(frmDefaultValue);
    outer->addStretch(1);

    connect(buEditDomain, &QPushButton::clicked, this, [this] { buEditDomainClick(); });
    connect(buNewDomain, &QPushButton::clicked, this, [this] { buNewDomainClick(); });
    for (QCheckBox* box : {chNotNull, chDomNotNull, chColNotNull})
        connect(box, &QCheckBox::toggled, this, [this] { chNotNullPropertiesChange(); });
    connect(edLen, &QSpinBox::valueChanged, this, [this] {
        edLenPropertiesChange();
        if (IsChar(FDataType))
            frmDefaultValue->SetMaxLength(edLen->value());
    });
    connect(edScale, &QSpinBox::valueChanged, this, [this] {
        edScalePropertiesChange();
        if (FDataType == ibftBlob)
            frmDefaultValue->RebuildEditors();
    });
    connect(cbCharSet, &QComboBox::currentIndexChanged, this,
            [this] { cbCharSetPropertiesChange(); });
}

void TDatatypeEditFrame::AttachHandlers(bool attach)
{
    if (!attach) {
        if (FAttached-- == 1) {
            gbBasedOn->OnChange = nullptr;
            for (QComboBox* box :
                 std::initializer_list<QComboBox*>{tlcDomain, tlcTable, tlcField, cbType})
                disconnect(box, &QComboBox::currentIndexChanged, this, nullptr);
        }
        return;
    }
    if (FAttached++ > 0)
        return;
    gbBasedOn->OnChange = [this](TcxRadioGroup*) { gbBasedOnPropertiesChange(true); };
    connect(tlcDomain, &QComboBox::currentIndexChanged, this,
            [this] { cbDomainPropertiesChange(); });
    connect(tlcTable, &QComboBox::currentIndexChanged, this, [this] { cbTablePropertiesChange(); });
    connect(tlcField, &QComboBox::currentIndexChanged, this, [this] { cbFieldPropertiesChange(); });
    connect(cbType, &QComboBox::currentIndexChanged, this, [this] { cbTypePropertiesChange(); });
}

bool TDatatypeEditFrame::ParamCollations() const
{
    return FDatabase && FDatabase->GetIsParamCollationSupported();
}

void TDatatypeEditFrame::SetDatabase(TIFDatabase* database)
{
    if (database != FDatabase) {
        FDatabase = database;
        frmDefaultValue->SetDatabase(database);
        AttachHandlers(false);
        QList<QPair<QString, int32_t>> types;
        FillDataTypeList(types, database, nkInputParameter);
        cbType->clear();
        for (const auto& [name, type] : types)
            cbType->addItem(name, type);
        FillCharsetCombo(cbCharSet, database);
        AttachHandlers(true);
    }
    FillObjectCombo(nkDomain, true);
    FillObjectCombo(nkTable, true);
}

void TDatatypeEditFrame::SetTypeCaption(const QString& text)
{
    gbType->setTitle(text);
}

TcxComboBox* TDatatypeEditFrame::GetCollationCombo() const
{
    switch (gbBasedOn->ItemIndex()) {
    case 1:
        return cbDomCollate;
    case 2:
        return cbColCollate;
    default:
        return cbCollate;
    }
}

QCheckBox* TDatatypeEditFrame::GetNotNullCheckBox() const
{
    switch (gbBasedOn->ItemIndex()) {
    case 1:
        return chDomNotNull;
    case 2:
        return chColNotNull;
    default:
        return chNotNull;
    }
}

void TDatatypeEditFrame::AddEntry(TcxComboBox* combo, TMetaObject* object, int kind)
{
    combo->addItem(QString::fromUtf8(object->GetName()), QVariant::fromValue<QObject*>(object));
    combo->setItemData(combo->count() - 1, kind, KindRole);
}

TMetaObject* TDatatypeEditFrame::EntryObject(TcxComboBox* combo) const
{
    return combo->currentIndex() >= 0
               ? qobject_cast<TMetaObject*>(combo->currentData().value<QObject*>())
               : nullptr;
}

void TDatatypeEditFrame::FillObjectCombo(int kind, bool clear)
{
    TcxComboBox* combo = kind == nkDomain ? tlcDomain : kind == nkField ? tlcField : tlcTable;
    if (kind != nkDomain && kind != nkTable && kind != nkView && kind != nkField)
        return;
    TMetaCollection* items = nullptr;
    if (kind == nkField) {
        items = FieldsOf(ChosenRelation());
        if (!items)
            return;
    } else {
        auto* collection = CollectionOf(FDatabase, kind == nkDomain  ? ifobDomain
                                                   : kind == nkTable ? ifobTable
                                                                     : ifobView);
        // The names are read in a worker when outdated (a project has its own).
        if (collection && !qobject_cast<TIFProject*>(FDatabase) && FDatabase->GetConnected() &&
            !collection->IsNamesRefreshed())
            RunServerWork([collection] { collection->RefreshNames(); });
        items = collection;
    }
    const QSignalBlocker block(combo);
    if (clear)
        combo->clear();
    if (items)
        for (int32_t i = 0; i < items->Count(); ++i)
            if (TMetaObject* object = items->GetItem(i))
                AddEntry(combo, object, kind);
    // Views follow the tables in the same list; nothing is chosen after a refill.
    if (kind == nkTable)
        FillObjectCombo(nkView, false);
    if (clear)
        combo->setCurrentIndex(-1);
}

int TDatatypeEditFrame::FindEntry(TcxComboBox* combo, const QString& text, int kind)
{
    for (int i = 0; i < combo->count(); ++i)
        if (combo->itemText(i).compare(text, Qt::CaseInsensitive) == 0 &&
            (kind < 0 || combo->itemData(i, KindRole).toInt() == kind || kind == nkTable))
            return i;
    combo->addItem(text);
    combo->setItemData(combo->count() - 1, kind, KindRole);
    return combo->count() - 1;
}

void TDatatypeEditFrame::cbTypePropertiesChange()
{
    if (!Item() || cbType->currentIndex() < 0)
        return;
    FDataType = TIFFieldType(cbType->currentData().toInt());
    frmDefaultValue->RebuildEditors();
    const bool len = IsChar(FDataType) || FDataType == ibftBlob || IsFixedPointType(FDataType);
    edLen->setEnabled(len);
    edScale->setEnabled(FDataType == ibftBlob || IsFixedPointType(FDataType));
    laLen->setEnabled(len);
    laScale->setEnabled(edScale->isEnabled());
    const int maxPrecision = FDatabase ? FDatabase->GetMaxPrecision() : 18;
    {
        const QSignalBlocker blockLen(edLen);
        const QSignalBlocker blockScale(edScale);
        SetSizeControlsForType(FDataType, maxPrecision, laLen, edLen, laScale, edScale);
        edLen->setValue(DefaultDataTypeLength(FDataType));
        edScale->setValue(DefaultDataTypeScale(FDataType));
    }
    cbCharSet->setEnabled(IsChar(FDataType) || (FDataType == ibftBlob && edScale->value() == 1));
    laCharSet->setEnabled(cbCharSet->isEnabled());
    chNotNull->setEnabled(ParamCollations());
    cbCollate->setEnabled((FDataType == ibftChar || FDataType == ibftVarchar) &&
                          chNotNull->isEnabled());
    laCollate->setEnabled(cbCollate->isEnabled());
    if (!chNotNull->isEnabled())
        chNotNull->setChecked(false);
    {
        const QSignalBlocker block(cbCharSet);
        cbCharSet->setCurrentIndex(cbCharSet->isEnabled() ? 0 : -1);
    }
    if (cbCollate->isEnabled())
        FillCollations(cbCollate, DatabaseDefaultCharsetId(FDatabase));
    else
        cbCollate->setCurrentIndex(-1);
    if (edLen->isEnabled())
        edLenPropertiesChange();
    frmDefaultValue->RebuildEditors();
}

void TDatatypeEditFrame::edLenPropertiesChange()
{
    if (IsFixedPointType(FDataType)) {
        const QSignalBlocker block(edScale);
        if (edScale->value() > edLen->value())
            edScale->setValue(edLen->value());
        edScale->setRange(0, edLen->value());
    }
    if (edScale->isEnabled())
        edScalePropertiesChange();
}

void TDatatypeEditFrame::edScalePropertiesChange()
{
    if (IsFixedPointType(FDataType) && edScale->value() > edLen->value()) {
        const QSignalBlocker block(edScale);
        edScale->setValue(edLen->value());
    }
    cbCharSet->setEnabled(IsChar(FDataType) || (FDataType == ibftBlob && edScale->value() == 1));
    laCharSet->setEnabled(cbCharSet->isEnabled());
}

void TDatatypeEditFrame::FillCollations(TcxComboBox* combo, int serverId)
{
    const QSignalBlocker block(combo);
    FillCollationCombo(FDatabase, combo, serverId);
    combo->setCurrentIndex(combo->count() > 0 ? 0 : -1);
}

void TDatatypeEditFrame::cbCharSetPropertiesChange()
{
    if (!ParamCollations() || cbCharSet->currentIndex() < 0)
        return;
    const int id = cbCharSet->currentIndex() == 0 ? DatabaseDefaultCharsetId(FDatabase)
                                                  : cbCharSet->currentData().toInt();
    FillCollations(cbCollate, id);
}

void TDatatypeEditFrame::SelectCollation(TcxComboBox* combo, int collateId, bool own)
{
    if (!combo->isEnabled()) {
        combo->setCurrentIndex(-1);
        return;
    }
    const int index = own ? combo->findData(collateId) : 0;
    combo->setCurrentIndex(index >= 0 ? index : 0);
}

void TDatatypeEditFrame::UpdateInheritedControls(TIFFieldData* type, TcxComboBox* collate,
                                                 QLabel* label, QCheckBox* notNull,
                                                 QCheckBox* typeOf)
{
    const bool output = qobject_cast<TIFOutputParameter*>(Item()) != nullptr;
    if (ParamCollations()) {
        const bool charset = type && type->CharacterSetID() >= 0 && type->DataType() != ibftBlob;
        collate->setEnabled(charset);
        if (charset)
            FillCollations(collate, type->CharacterSetID());
        else
            collate->setCurrentIndex(-1);
        if (typeOf)
            typeOf->setEnabled(true);
        notNull->setEnabled(!output);
    } else {
        collate->setEnabled(false);
        collate->setCurrentIndex(-1);
        for (QCheckBox* box : {typeOf, notNull})
            if (box) {
                box->setEnabled(false);
                box->setChecked(false);
            }
    }
    label->setEnabled(collate->isEnabled());
}

void TDatatypeEditFrame::cbDomainPropertiesChange()
{
    if (!Item())
        return;
    const QByteArray name = tlcDomain->currentText().toUtf8();
    FDomain = FDatabase ? FDatabase->FindDomain(name, false) : nullptr;
    // A domain the dialog just made or renamed on the server: the names are read again.
    auto* domains = CollectionOf(FDatabase, ifobDomain);
    if (!FDomain && !name.isEmpty() && domains && FDatabase->GetConnected() &&
        !qobject_cast<TIFProject*>(FDatabase)) {
        RunServerWork([domains] { domains->RefreshNames(); });
        FDomain = FDatabase->FindDomain(name, false);
    }
    auto* domain = qobject_cast<TIFDomain*>(FDomain.data());
    if (!domain) {
        laDomainInfo->clear();
        return;
    }
    RefreshUnchanged(domain, FDatabase);
    frmDefaultValue->RebuildEditors();
    const bool user = !domain->IsSystemObject() && !IsSystemObjectName(domain->GetName());
    buEditDomain->setEnabled(user);
    gbDomainInfo->setEnabled(user);
    if (user) {
        QString info = domain->GetDataType()->GetTypeDefinition();
        const QString collation = domain->HasCollation() ? domain->GetCollationName() : QString();
        if (!collation.isEmpty())
            info += QStringLiteral(" COLLATE %1").arg(collation);
        else
            info = QStringLiteral("    ") + info;
        laDomainInfo->setText(info);
    } else {
        laDomainInfo->clear();
    }
    UpdateInheritedControls(domain->GetDataType(), cbDomCollate, laDomCollate, chDomNotNull,
                            chTypeOf);
}

void TDatatypeEditFrame::cbTablePropertiesChange()
{
    if (!Item() || tlcTable->currentIndex() < 0)
        return;
    const int kind = tlcTable->currentData(KindRole).toInt();
    const QByteArray name = tlcTable->currentText().toUtf8();
    TMetaObject* relation = nullptr;
    if (FDatabase)
        relation = kind == nkView ? static_cast<TMetaObject*>(FDatabase->FindView(name, false))
                                  : static_cast<TMetaObject*>(FDatabase->FindTable(name, false));
    FRelation = relation;
    RefreshUnchanged(relation, FDatabase);
    FillObjectCombo(nkField, true);
}

void TDatatypeEditFrame::cbFieldPropertiesChange()
{
    if (!Item() || !FRelation)
        return;
    TIFFields* fields = FieldsOf(ChosenRelation());
    FColumn = fields
                  ? qobject_cast<TMetaObject*>(fields->FindByName(tlcField->currentText().toUtf8()))
                  : nullptr;
    auto* column = qobject_cast<TIFField*>(FColumn.data());
    if (!column) {
        laColumnInfo->clear();
        return;
    }
    frmDefaultValue->RebuildEditors();
    laColumnInfo->setText(QStringLiteral("    ") + column->FieldType()->GetTypeDefinition());
    UpdateInheritedControls(column->FieldType(), cbColCollate, laColCollate, chColNotNull, nullptr);
}

void TDatatypeEditFrame::gbBasedOnPropertiesChange(bool fromUser)
{
    const int index = gbBasedOn->ItemIndex();
    paDataType->setVisible(index == 0);
    paDomain->setVisible(index == 1);
    paColumn->setVisible(index == 2);
    if (!fromUser)
        return;
    if (index == 1)
        cbDomainPropertiesChange();
    else if (index == 2)
        cbFieldPropertiesChange();
    else
        frmDefaultValue->RebuildEditors();
    frmDefaultValue->LoadFrom(nullptr);
}

void TDatatypeEditFrame::buEditDomainClick()
{
    QString name = tlcDomain->currentText();
    if (name.isEmpty() ||
        !EditDomainModal(name, FDatabase, CollectionOf(FDatabase, ifobDomain), false))
        return;
    if (name != tlcDomain->currentText()) {
        // Renamed: the entry follows, the list stays.
        const int index = tlcDomain->currentIndex();
        tlcDomain->setItemText(index, name);
        tlcDomain->setCurrentIndex(index);
    }
    cbDomainPropertiesChange();
}

void TDatatypeEditFrame::buNewDomainClick()
{
    QString name;
    bool created = false;
    {
        const QSignalBlocker block(tlcDomain);
        created = NewDomainModal(FDatabase, name, false);
        if (created) {
            TMetaObject* domain = FDatabase->FindDomain(name.toUtf8(), false);
            if (domain)
                AddEntry(tlcDomain, domain, nkDomain);
            else
                FindEntry(tlcDomain, name, nkDomain);
            tlcDomain->setCurrentIndex(tlcDomain->count() - 1);
        }
    }
    if (created)
        cbDomainPropertiesChange();
}

void TDatatypeEditFrame::chNotNullPropertiesChange()
{
    frmDefaultValue->UpdateEnabled();
    frmDefaultValue->RebuildEditors();
}

void TDatatypeEditFrame::WriteDataType(TIFFieldData* fieldData)
{
    if (!fieldData)
        return;
    const bool charset = cbCharSet->isEnabled() && cbCharSet->currentIndex() > 0;
    WriteExplicitDataType(fieldData, FDatabase, FDataType, edLen->value(), edScale->value(),
                          charset ? cbCharSet->currentData().toInt() : -1,
                          charset ? cbCharSet->currentText() : QString());
}

int TDatatypeEditFrame::GetDefaultDataType(TIFFieldData* fieldData)
{
    const int index = gbBasedOn->ItemIndex();
    if (!fieldData)
        return index;
    if (index == 1) {
        if (auto* domain = qobject_cast<TIFDomain*>(FDomain.data()))
            fieldData->Assign(domain->GetDataType());
    } else if (index == 2) {
        if (auto* column = qobject_cast<TIFField*>(FColumn.data()))
            fieldData->Assign(column->FieldType());
    } else {
        WriteDataType(fieldData);
    }
    return index;
}

void TDatatypeEditFrame::ShowItem(TIFDataContainer* item)
{
    if (!item)
        return;
    FItemObject = item;
    AttachHandlers(false);
    const auto attach = qScopeGuard([this] { AttachHandlers(true); });
    TIFInheritanceMode mode = item->GetInheritanceMode();
    const QString ancestor = item->GetAncestor();
    if (mode == ifimDirectDomain && (ancestor.isEmpty() || IsSystemObjectName(ancestor)))
        mode = ifimNone;
    if (mode == ifimDirectDomain || mode == ifimDomainImitation) {
        gbBasedOn->SetItemIndex(1);
        tlcDomain->setCurrentIndex(FindEntry(tlcDomain, ancestor, nkDomain));
        cbDomainPropertiesChange();
        frmDefaultValue->LoadFrom(item);
        gbBasedOnPropertiesChange(false);
        chTypeOf->setChecked(chTypeOf->isEnabled() && mode == ifimDirectDomain);
        if (chDomNotNull->isEnabled())
            chDomNotNull->setChecked(item->GetNotNull());
        SelectCollation(cbDomCollate, item->GetCollateID(), item->HasCollation());
        return;
    }
    if (mode == ifimColumnImitation) {
        gbBasedOn->SetItemIndex(2);
        const qsizetype dot = ancestor.indexOf(QLatin1Char('.'));
        tlcTable->setCurrentIndex(FindEntry(tlcTable, ancestor.left(dot), nkTable));
        cbTablePropertiesChange();
        tlcField->setCurrentIndex(FindEntry(tlcField, ancestor.mid(dot + 1), nkField));
        cbFieldPropertiesChange();
        frmDefaultValue->LoadFrom(item);
        gbBasedOnPropertiesChange(false);
        if (chColNotNull->isEnabled())
            chColNotNull->setChecked(item->GetNotNull());
        SelectCollation(cbColCollate, item->GetCollateID(), item->HasCollation());
        return;
    }
    gbBasedOn->SetItemIndex(0);
    TIFFieldData* type = item->GetDataType();
    const TIFFieldType stored = type->DataType() == ibftUnknown ? ibftSmallint : type->DataType();
    const int typeIndex = cbType->findData(int(stored));
    cbType->setCurrentIndex(typeIndex >= 0 ? typeIndex : 0);
    cbTypePropertiesChange();
    gbBasedOnPropertiesChange(false);
    {
        const QSignalBlocker blockLen(edLen);
        const QSignalBlocker blockScale(edScale);
        ShowExplicitDataType(type, FDatabase, stored, IsChar(stored), edLen, edScale);
    }
    edScalePropertiesChange();
    {
        const QSignalBlocker block(cbCharSet);
        const int id = type->CharacterSetID();
        if (!cbCharSet->isEnabled())
            cbCharSet->setCurrentIndex(-1);
        else if (id < 0 || id == DatabaseDefaultCharsetId(FDatabase))
            cbCharSet->setCurrentIndex(0);
        else {
            const int index = cbCharSet->findData(id);
            cbCharSet->setCurrentIndex(index >= 0 ? index : 0);
        }
    }
    if (chNotNull->isEnabled())
        chNotNull->setChecked(item->GetNotNull());
    if (cbCollate->isEnabled()) {
        FillCollations(cbCollate, cbCharSet->currentIndex() > 0
                                      ? cbCharSet->currentData().toInt()
                                      : DatabaseDefaultCharsetId(FDatabase));
        SelectCollation(cbCollate, item->GetCollateID(), item->HasCollation());
    } else {
        cbCollate->setCurrentIndex(-1);
    }
    frmDefaultValue->LoadFrom(item);
}

bool TDatatypeEditFrame::ApplyToItem()
{
    if (!Item())
        return true;
    TIFDataContainer* item = Item();
    TItemBackup backup(item);
    bool ok = true;
    switch (gbBasedOn->ItemIndex()) {
    case 1: {
        auto* domain = qobject_cast<TIFDomain*>(FDomain.data());
        ok = domain != nullptr;
        if (ok) {
            item->SetDataType(domain->GetDataType());
            item->SetAncestor(QString::fromUtf8(domain->GetName()));
            item->SetInheritanceMode(chTypeOf->isChecked() ? ifimDirectDomain
                                                           : ifimDomainImitation);
        }
        break;
    }
    case 2: {
        auto* column = qobject_cast<TIFField*>(FColumn.data());
        ok = FRelation && column;
        if (ok) {
            item->SetDataType(column->FieldType());
            item->SetAncestor(
                QStringLiteral("%1.%2").arg(QString::fromUtf8(ChosenRelation()->GetName()),
                                            QString::fromUtf8(column->GetName())));
            item->SetInheritanceMode(ifimColumnImitation);
        }
        break;
    }
    default: {
        ok = !cbType->currentText().isEmpty() && edLen->value() >= 0;
        if (ok) {
            item->SetAncestor(QString());
            item->SetInheritanceMode(ifimNone);
            auto type = std::make_unique<TIFFieldData>();
            WriteDataType(type.get());
            item->SetDataType(type.get());
        }
        break;
    }
    }
    if (ok) {
        if (ParamCollations()) {
            TcxComboBox* collate = GetCollationCombo();
            const int id = collate->currentIndex() < 0 ? -1 : collate->currentData().toInt();
            item->SetCollateID(id < 0 ? -1 : id);
            item->SetNotNull(GetNotNullCheckBox()->isChecked());
        } else {
            item->SetCollateID(-1);
        }
        ok = frmDefaultValue->CheckValue();
        if (ok)
            frmDefaultValue->ApplyTo();
    }
    if (!ok)
        backup.Restore();
    return ok;
}

} // namespace harlock
