/*
 * Edits a domain's data type: type, size, scale, character set, collation and array dimensions.
 * SetDatabase fills the lists, then LoadFrom shows a stored domain or SelectFirstType starts a new
 * one. From there the control handlers write into FFieldData and report through OnChanged, and
 * ApplyTo hands FFieldData and the selected collation to the domain. FSource supplies the types,
 * character sets and limits, FDatabase the type sizes and collations. Both group boxes must exist
 * before loading, and BeginLoad and EndLoad keep the handlers off meanwhile. The free functions do
 * the type-dependent translation between field data and controls.
 */
#include "subeditors/DomainTypeFm.h"

#include "foundation/charsets/Charsets.h"
#include "foundation/locale/LanguageSource.h"
#include "ibmodel/IBDataTypes.h"
#include "ibmodel/IBDomains.h"
#include "ibmodel/IBFieldData.h"
#include "ibmodel/IBMeta.h"
#include "metamodel/servers/NodeKinds.h"
#include "metamodel/servers/ServerKind.h"
#include "servers/IFEditorHelpers.h"
#include "servers/IFObjectPaths.h"
#include "subeditors/DefaultValueFm.h"
#include "widgets/core/Controls.h"
#include "widgets/editors/Editors.h"
#include "widgets/treelist/TreeList.h"

#include <QAction>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QMenu>
#include <QSignalBlocker>
#include <QSpinBox>
#include <QVBoxLayout>

namespace harlock {

namespace {

constexpr int MaxBound = 1000000;

} // namespace

// The two boxes change meaning with the type: length, segment size and subtype, or precision and
// scale. Types outside these groups leave both boxes as they were. fieldData must not be null.
void ShowExplicitDataType(TIFFieldData* fieldData, TIFDatabase* database, TIFFieldType type,
                          bool character, QSpinBox* size, QSpinBox* scale)
{
    if (character) {
        // The length in characters is shown if it is known and the database supports dialects,
        // else the stored size. With a character length of 10 and a size of 40 the box shows 10,
        // or 40 without dialects.
        const bool lengths = database && database->SupportsDialects();
        size->setValue(fieldData->CharacterLen() >= 0 && lengths ? fieldData->CharacterLen()
                                                                 : fieldData->Size());
        scale->setValue(0);
    } else if (type == ibftBlob) {
        size->setValue(int(fieldData->SegmentSize()));
        scale->setValue(fieldData->SubType());
    } else if (IsFixedPointType(type)) {
        // Without a stored precision it is derived from the storage size: 4 bytes give 9.
        const int precision = fieldData->Precision() > 0
                                  ? fieldData->Precision()
                                  : PrecisionOfStorageSize(fieldData->Size(), database);
        size->setValue(precision);
        // The range is set before the value because a spin box clamps to its range. Field data
        // holds the scale negated, so a stored -2 appears as 2.
        scale->setRange(0, precision);
        scale->setValue(-fieldData->Scale());
    }
}

// The counterpart of ShowExplicitDataType: length and scale carry whatever the two boxes mean for
// the type. A negative charsetId stores -1 with an empty name.
void WriteExplicitDataType(TIFFieldData* fieldData, TIFDatabase* database, TIFFieldType type,
                           int length, int scale, int charsetId, const QString& charsetName)
{
    if (!fieldData)
        return;
    // Cleared first so that attributes of the former type, such as a blob's subtype, do not stay
    // behind in the new one.
    fieldData->Clear();
    fieldData->SetDataType(type);
    const bool lengths = database && database->SupportsDialects();
    if (IsCharacterType(type) || type == ibftCString) {
        if (lengths)
            fieldData->SetCharacterLen(length);
        else
            fieldData->SetSize(length);
    } else if (type == ibftBlob) {
        fieldData->SetSegmentSize(uint(length));
        fieldData->SetSubType(scale);
    } else if (IsFixedPointType(type)) {
        // Without dialects the storage size stands in for the precision: 4 digits take 2 bytes, 9
        // take 4 and 10 take 8. PrecisionOfStorageSize goes the other way.
        if (lengths)
            fieldData->SetPrecision(length);
        else
            fieldData->SetSize(length <= 4 ? 2 : length <= 9 ? 4 : 8);
        fieldData->SetScale(-scale);
    }
    if (charsetId >= 0) {
        fieldData->SetCharacterSetID(charsetId);
        fieldData->SetCharacterSet(charsetName);
    } else {
        fieldData->SetCharacterSetID(-1);
        fieldData->SetCharacterSet(QString());
    }
}

// Gives the largest precision assumed for a storage size: 2 bytes give 4, 4 bytes give 9. For 8
// bytes the answer is 18 in dialect 3 on a server other than InterBase, else 15, also without a
// database.
int PrecisionOfStorageSize(int size, TIFDatabase* database)
{
    if (size <= 3)
        return 4;
    if (size <= 7)
        return 9;
    const bool wide =
        database && database->GetSQLDialect() == 3 && database->GetServerKind() != skInterBase;
    return wide ? 18 : 15;
}

// Only labels and ranges are set here; values and enabled states are left to the caller. A
// narrower range can clamp a value and emit valueChanged, so callers that have handlers connected
// should block the boxes' signals. Types outside the three groups keep the former labels and
// ranges.
void SetSizeControlsForType(TIFFieldType type, int maxPrecision, QLabel* sizeLabel, QSpinBox* size,
                            QLabel* scaleLabel, QSpinBox* scale)
{
    if (IsCharacterType(type) || type == ibftCString) {
        sizeLabel->setText(Loc("sLength", "Length"));
        size->setRange(1, 100000);
    } else if (type == ibftBlob) {
        sizeLabel->setText(Loc("sSegmentSize", "Segment size"));
        scaleLabel->setText(Loc("sSubtype", "Subtype"));
        size->setRange(1, 32762);
        scale->setRange(-16, 6);
    } else if (IsFixedPointType(type)) {
        sizeLabel->setText(Loc("sPrecision", "Precision"));
        scaleLabel->setText(Loc("sScale", "Scale"));
        size->setRange(1, maxPrecision);
        scale->setRange(0, maxPrecision);
    }
}

// Entry 0 is "not defined" with the id -1, and SelectedCharsetId and SelectCharset rely on that
// position. The names come from the database or, if it has none, from the list for its server
// kind.
void FillCharsetCombo(QComboBox* combo, TIFDatabase* database)
{
    combo->clear();
    combo->addItem(Loc("sUndefined", "not defined"), -1);
    QStringList names = database ? database->GetCharsets() : QStringList();
    if (names.isEmpty() && database)
        names = FillCharSetNames(database->GetServerKind());
    const bool firebird = !database || database->GetServerKind() != skInterBase;
    for (const QString& name : names) {
        // The database's own id comes first; the id derived from the name is used when the
        // database gives none.
        int id = database ? database->GetCharsetServerId(name) : -1;
        if (id < 0)
            id = IBCharsetToServerId(IBCharsetFromName(name), firebird);
        combo->addItem(name, id);
    }
}

TDomainTypeEditor::TDomainTypeEditor(QObject* parent)
    : QObject(parent), FFieldData(new TIFFieldData)
{
}

TDomainTypeEditor::~TDomainTypeEditor()
{
    Detach();
}

// The tree belongs to its group box and may outlive this object, while its callbacks capture this,
// so they are cleared here. Unlike Qt connections they do not end by themselves when the editor is
// destroyed.
void TDomainTypeEditor::Detach()
{
    OnChanged = nullptr;
    IsExisting = nullptr;
    OnDimensionRefused = nullptr;
    OnActionsUpdated = nullptr;
    DefaultFrame = nullptr;
    if (tlArray) {
        tlArray->OnEdited = nullptr;
        tlArray->OnFocusedNodeChanged = nullptr;
        tlArray->OnDragOverNodes = nullptr;
        tlArray->OnMoveTo = nullptr;
    }
    tlArray = nullptr;
}

// A lower bound of 1 is left out: the rows 1 to 10 and 0 to 5 become "[10,0:5]".
QString TDomainTypeEditor::DimensionsText(const QList<TArrayDimension>& dimensions)
{
    if (dimensions.isEmpty())
        return {};
    QStringList parts;
    for (const TArrayDimension& d : dimensions)
        parts << (d.first == 1 ? QString::number(d.second)
                               : QStringLiteral("%1:%2").arg(d.first).arg(d.second));
    return QLatin1Char('[') + parts.join(QLatin1Char(',')) + QLatin1Char(']');
}

QList<TArrayDimension> TDomainTypeEditor::ParseDimensions(const QString& text)
{
    QString rest = text.trimmed();
    if (rest.startsWith(QLatin1Char('[')))
        rest.remove(0, 1);
    // Everything from the closing bracket on is dropped, so text that follows the dimensions does
    // not reach the parser.
    const qsizetype close = rest.indexOf(QLatin1Char(']'));
    if (close >= 0)
        rest.truncate(close);
    QList<TArrayDimension> dimensions;
    int32_t lower = 0, upper = 0;
    while (ParseArrayDimension(rest, lower, upper))
        dimensions.append({lower, upper});
    return dimensions;
}

// The frame must not be null. When it asks for the data type it is given the current FFieldData,
// so FFieldData has to be up to date before the frame is told to rebuild its editors.
void TDomainTypeEditor::SetDefaultFrame(TDefaultValueFrame* frame)
{
    DefaultFrame = frame;
    frame->OnGetDataType = [this](TDefaultValueFrame*, TIFFieldData* fieldData) {
        if (fieldData)
            fieldData->Assign(FieldData());
        return -1;
    };
}

QGroupBox* TDomainTypeEditor::CreateTypeGroup(QWidget* parent)
{
    gbType = Named("gbType", new QGroupBox(Loc("sDataTypeGroup", " Data type "), parent));
    auto* grid = new QGridLayout(gbType);
    laFieldType = Named("laFieldType", new QLabel(Loc("sTypeLabel", "&Type"), gbType));
    cbType = new TcxComboBox(gbType, QStringLiteral("cbType"));
    laSize = Named("laSize", new QLabel(Loc("sSizeLabel", "&Size"), gbType));
    edSize = Named("edSize", new QSpinBox(gbType));
    edSize->setAlignment(Qt::AlignRight);
    edSize->setRange(0, 100000);
    laScale = Named("laScale", new QLabel(Loc("sScaleLabel", "Sca&le"), gbType));
    edScale = Named("edScale", new QSpinBox(gbType));
    edScale->setRange(-16, 18);
    laCharSet = Named("laCharSet", new QLabel(Loc("sCharsetLabel", "Charset"), gbType));
    cbCharSet = new TcxComboBox(gbType, QStringLiteral("cbCharSet"));
    laCollate = Named("laCollate", new QLabel(Loc("sCollationLabel", "Collation"), gbType));
    cbCollate = new TcxComboBox(gbType, QStringLiteral("cbCollate"));
    laFieldType->setBuddy(cbType);
    laSize->setBuddy(edSize);
    laScale->setBuddy(edScale);
    laCharSet->setBuddy(cbCharSet);
    laCollate->setBuddy(cbCollate);
    grid->addWidget(laFieldType, 0, 0);
    grid->addWidget(cbType, 0, 1);
    grid->addWidget(laSize, 0, 2);
    grid->addWidget(edSize, 0, 3);
    grid->addWidget(laScale, 0, 4);
    grid->addWidget(edScale, 0, 5);
    grid->addWidget(laCharSet, 1, 0);
    grid->addWidget(cbCharSet, 1, 1);
    grid->addWidget(laCollate, 1, 2);
    grid->addWidget(cbCollate, 1, 3, 1, 3);
    grid->setColumnStretch(1, 2);
    grid->setColumnStretch(3, 1);
    // With no load running, this call just connects the handlers of the new controls.
    EndLoad();
    return gbType;
}

QGroupBox* TDomainTypeEditor::CreateArrayGroup(QWidget* parent)
{
    gbArray = Named("gbArray", new QGroupBox(Loc("sArrayGroup", " Array "), parent));
    auto* box = new QVBoxLayout(gbArray);
    tlArray = new TcxTreeList(gbArray, QStringLiteral("tlArray"));
    tlArray->setRootIsDecorated(false);
    tlArray->CreateColumn(QStringLiteral("#"), QStringLiteral("tlArrayPos"))->Properties.ReadOnly =
        true;
    for (const char* caption : {"Lower Bound", "Upper Bound"}) {
        TcxTreeListColumn* column = tlArray->CreateColumn(Loc(caption, caption));
        column->Properties.Kind = ekSpin;
        // The lower bound may be 0, but the upper starts at 1 because it has to lie above the
        // lower; RowEdited enforces that between the two cells.
        column->Properties.MinValue = caption[0] == 'L' ? 0 : 1;
        column->Properties.MaxValue = MaxBound;
    }
    tlArray->Columns(0)->SetWidth(30);
    tlArray->SetEditing(true);
    tlArray->OnEdited = [this](TcxTreeList*, TcxTreeListNode* node, TcxTreeListColumn*,
                               const QString&, const QString&) { RowEdited(node); };
    tlArray->OnFocusedNodeChanged = [this](TcxTreeList*, TcxTreeListNode*, TcxTreeListNode*) {
        UpdateArrayActions();
    };
    tlArray->OnDragOverNodes = [this](TcxTreeList*, const QList<TcxTreeListNode*>& nodes,
                                      TcxTreeListNode* target, bool& accept) {
        // A single row can be dragged, and only onto another row: empty space and the row itself
        // are refused.
        accept = !FReadOnlyArray && nodes.size() == 1 && target && target != nodes.first();
    };
    tlArray->OnMoveTo = [this](TcxTreeList*, const QList<TcxTreeListNode*>& nodes,
                               TcxTreeListNode* target) {
        if (nodes.size() == 1 && target) {
            MoveDimension(nodes.first()->Index(), target->Index());
            ArrayChanged();
        }
    };
    box->addWidget(tlArray);

    struct Def {
        QAction** action;
        const char* name;
        const char* caption;
        const char* hint;
        const char* icon;
        int tag;
    };
    // The tag selects the branch in ExecuteDimensionAction, so the two must be changed together.
    // The order here is the menu order, with a separator before tag 0.
    const Def defs[] = {
        {&aAddDimension, "aAddDimension", "Add", "Add Dimension", "list-add", 2},
        {&aInsDimension, "aInsDimension", "Insert", "Insert Dimension", "insert-object", 3},
        {&aDelDimension, "aDelDimension", "Delete", "Delete Dimension", "list-remove", 4},
        {&aUpDimension, "aUpDimension", "Up", "Move up Dimension", "go-up", 0},
        {&aDownDimension, "aDownDimension", "Down", "Move down Dimension", "go-down", 1},
    };
    FArrayMenu = Named("pmArray", new QMenu(tlArray));
    for (const Def& def : defs) {
        auto* action = new QAction(QIcon::fromTheme(QString::fromLatin1(def.icon)),
                                   Loc(def.caption, def.caption), this);
        action->setObjectName(QString::fromLatin1(def.name));
        action->setToolTip(Loc(def.hint, def.hint));
        action->setEnabled(false);
        const int tag = def.tag;
        connect(action, &QAction::triggered, this, [this, tag] { ExecuteDimensionAction(tag); });
        if (tag == 0)
            FArrayMenu->addSeparator();
        FArrayMenu->addAction(action);
        *def.action = action;
    }
    connect(FArrayMenu, &QMenu::aboutToShow, this, [this] { UpdateArrayActions(); });
    tlArray->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(tlArray, &QWidget::customContextMenuRequested, this, [this](const QPoint& pos) {
        if (!FReadOnlyArray)
            FArrayMenu->popup(tlArray->viewport()->mapToGlobal(pos));
    });
    // Called after the actions exist, since UpdateArrayActions does nothing without them.
    SetArrayReadOnly(false);
    return gbArray;
}

// Loads may nest. The outermost one disconnects the handlers, and the count alone is kept while
// the type group does not exist yet.
void TDomainTypeEditor::BeginLoad()
{
    if (FLoadCount++ > 0 || !cbType)
        return;
    for (QObject* control : {static_cast<QObject*>(cbType), static_cast<QObject*>(edSize),
                             static_cast<QObject*>(edScale), static_cast<QObject*>(cbCharSet),
                             static_cast<QObject*>(cbCollate)})
        disconnect(control, nullptr, this, nullptr);
}

void TDomainTypeEditor::EndLoad()
{
    if (FLoadCount > 0 && --FLoadCount > 0)
        return;
    if (!cbType)
        return;
    // Disconnecting first keeps a call without a preceding BeginLoad from connecting the handlers
    // twice, which would run them twice per change.
    for (QObject* control : {static_cast<QObject*>(cbType), static_cast<QObject*>(edSize),
                             static_cast<QObject*>(edScale), static_cast<QObject*>(cbCharSet),
                             static_cast<QObject*>(cbCollate)})
        disconnect(control, nullptr, this, nullptr);
    connect(cbType, &QComboBox::currentIndexChanged, this, [this] { cbTypePropertiesChange(); });
    // The first handler updates FFieldData and the second passes the change to the default value
    // frame, so the frame finds the new size.
    connect(edSize, &QSpinBox::valueChanged, this, [this] {
        edSizePropertiesChange();
        edSizePropertiesEditValueChanged();
    });
    connect(edScale, &QSpinBox::valueChanged, this, [this] {
        edScalePropertiesChange();
        edScalePropertiesEditValueChanged();
    });
    connect(cbCharSet, &QComboBox::currentIndexChanged, this,
            [this] { cbCharSetPropertiesChange(); });
    connect(cbCollate, &QComboBox::currentIndexChanged, this, [this] { Changed(); });
}

// The handlers are also called directly, for example by SelectFirstType, so cutting the signals is
// not enough and the load count is tested here as well.
void TDomainTypeEditor::Changed()
{
    if (FLoadCount == 0 && OnChanged)
        OnChanged();
}

void TDomainTypeEditor::SetDatabase(TIFDatabase* work, TIFDatabase* source)
{
    FDatabase = work;
    FSource = source ? source : work;
    // The old field data is freed here, so a pointer to it must not be kept across this call.
    FFieldData = std::make_unique<TIFFieldData>();
    BeginLoad();
    QList<QPair<QString, int32_t>> types;
    FillDataTypeList(types, FSource, nkDomain);
    cbType->clear();
    for (const auto& [name, type] : types)
        cbType->addItem(name, type);
    // Adding items makes the combo select the first one. With the selection removed, SelectedType
    // gives ibftUnknown until a type is loaded or chosen.
    cbType->setCurrentIndex(-1);
    FillCharsetCombo(cbCharSet, FSource);
    cbCharSet->setCurrentIndex(-1);
    EndLoad();
}

TIFFieldType TDomainTypeEditor::SelectedType() const
{
    return cbType && cbType->currentIndex() >= 0 ? TIFFieldType(cbType->currentData().toInt())
                                                 : ibftUnknown;
}

// For an existing domain on a Firebird 3 capable source, ApplyTypeRules uses this to disable a
// blob's subtype and the collation.
bool TDomainTypeEditor::LockedOnFirebird3() const
{
    return Existing() && FSource && FSource->IsFirebird3Capable();
}

void TDomainTypeEditor::SelectFirstType()
{
    if (cbType->count() == 0)
        return;
    // The type's rules and default editor follow once, whether or not the list's change
    // signal reaches them (a new object's editor is set up with its handlers locked).
    {
        const QSignalBlocker block(cbType);
        cbType->setCurrentIndex(0);
    }
    cbTypePropertiesChange();
}

// Sets what the type allows, not the values. cbType must already stand on the same type, because
// UpdateCharsetEnabled at the end reads the selection and not the argument.
void TDomainTypeEditor::ApplyTypeRules(TIFFieldType type)
{
    const bool blob = type == ibftBlob;
    edSize->setEnabled(IsCharacterType(type) || blob || IsFixedPointType(type));
    edScale->setEnabled(IsFixedPointType(type) || (blob && !LockedOnFirebird3()));
    cbCollate->setEnabled(IsCharacterType(type) && !LockedOnFirebird3());
    laSize->setEnabled(edSize->isEnabled());
    laScale->setEnabled(edScale->isEnabled());
    laCollate->setEnabled(cbCollate->isEnabled());
    // Changing the ranges can clamp the old values, and the handlers would then write these
    // leftovers into FFieldData. The scale range that edSizePropertiesChange narrowed for the
    // former type is reset as well.
    const QSignalBlocker blockSize(edSize);
    const QSignalBlocker blockScale(edScale);
    const int maxPrecision = FSource ? FSource->GetMaxPrecision() : 18;
    SetSizeControlsForType(type, maxPrecision, laSize, edSize, laScale, edScale);
    UpdateCharsetEnabled();
}

// A blob takes a character set only while its subtype is 1, so this has to run again whenever the
// subtype may have changed.
void TDomainTypeEditor::UpdateCharsetEnabled()
{
    const TIFFieldType type = SelectedType();
    cbCharSet->setEnabled(IsCharacterType(type) || (type == ibftBlob && edScale->value() == 1));
    laCharSet->setEnabled(cbCharSet->isEnabled());
}

// Gives a newly chosen type its rules and default values. The boxes are set with their signals
// blocked, and the size and scale handlers are then called directly, so that they see a consistent
// pair.
void TDomainTypeEditor::cbTypePropertiesChange()
{
    if (cbType->currentIndex() < 0)
        return;
    const TIFFieldType type = SelectedType();
    ApplyTypeRules(type);
    // An existing domain keeps its collation, character set and array rows through a type change;
    // a new one starts again from the first entries.
    if (!Existing()) {
        if (cbCollate->isEnabled() || (WindowRules && IsCharacterType(type)))
            cbCollate->setCurrentIndex(cbCollate->count() > 0 ? 0 : -1);
        if (cbCharSet->isEnabled())
            cbCharSet->setCurrentIndex(cbCharSet->count() > 0 ? 0 : -1);
        // A blob cannot be an array here, so its rows are removed and the list is locked; any
        // other type unlocks it again.
        SetArrayReadOnly(type == ibftBlob);
        if (type == ibftBlob)
            SetDimensions({});
    }
    FFieldData->SetDataType(type);
    FFieldData->SetSize(FDatabase ? FDatabase->GetFieldTypeSize(type) : 0);
    {
        const QSignalBlocker blockSize(edSize);
        const QSignalBlocker blockScale(edScale);
        edSize->setValue(DefaultDataTypeLength(type));
        edScale->setValue(DefaultDataTypeScale(type));
    }
    // The subtype is stored before the default value frame rebuilds, as the frame takes its data
    // type from FFieldData.
    if (type == ibftBlob)
        FFieldData->SetSubType(edScale->value());
    if (DefaultFrame)
        DefaultFrame->RebuildEditors();
    // ApplyTypeRules judged the character set by the former subtype; the default subtype is in the
    // box now.
    UpdateCharsetEnabled();
    if (cbCharSet->isEnabled() && cbCharSet->currentIndex() < 0 && cbCharSet->count() > 0)
        cbCharSet->setCurrentIndex(0);
    if (cbCharSet->isEnabled())
        cbCharSetPropertiesChange();
    else
        FFieldData->SetCharacterSetID(-1);
    // The size handler goes on to the scale handler, which ends in Changed. Each type with a scale
    // or subtype also has a size here, so this one test covers both boxes.
    if (edSize->isEnabled())
        edSizePropertiesChange();
    else
        Changed();
    UpdateArrayActions();
}

void TDomainTypeEditor::edSizePropertiesChange()
{
    const TIFFieldType type = SelectedType();
    if (IsCharacterType(type)) {
        FFieldData->SetCharacterLen(edSize->value());
    } else if (type == ibftBlob) {
        FFieldData->SetSegmentSize(uint(edSize->value()));
    } else if (IsFixedPointType(type)) {
        // The scale may not exceed the precision: with scale 8, lowering the precision to 5 makes
        // the scale 5 and its range 0 to 5. The signal is blocked because the scale handler is
        // called below anyway.
        const QSignalBlocker block(edScale);
        if (edScale->value() > edSize->value())
            edScale->setValue(edSize->value());
        edScale->setRange(0, edSize->value());
        FFieldData->SetPrecision(edSize->value());
    }
    if (edScale->isEnabled())
        edScalePropertiesChange();
    else
        Changed();
}

void TDomainTypeEditor::edScalePropertiesChange()
{
    const TIFFieldType type = SelectedType();
    UpdateCharsetEnabled();
    if (type == ibftBlob) {
        FFieldData->SetSubType(edScale->value());
    } else if (IsFixedPointType(type)) {
        if (edScale->value() > edSize->value()) {
            const QSignalBlocker block(edScale);
            edScale->setValue(edSize->value());
        }
        // The box shows a positive scale but field data holds it negated, so 2 is stored as -2.
        FFieldData->SetScale(-edScale->value());
    }
    Changed();
}

// The default value is limited to the type's length only for a plain text domain; once there are
// array rows the length is not passed on.
void TDomainTypeEditor::edSizePropertiesEditValueChanged()
{
    const TIFFieldType type = SelectedType();
    if ((IsCharacterType(type) || type == ibftCString) && tlArray->Count() == 0 && DefaultFrame)
        DefaultFrame->SetMaxLength(edSize->value());
}

// A blob's subtype affects its default value editor, so the frame is rebuilt. The new subtype is
// already in FFieldData, as this runs after edScalePropertiesChange.
void TDomainTypeEditor::edScalePropertiesEditValueChanged()
{
    if (SelectedType() == ibftBlob && DefaultFrame)
        DefaultFrame->RebuildEditors();
}

int TDomainTypeEditor::DefaultCharsetId() const
{
    return DatabaseDefaultCharsetId(FSource);
}

int TDomainTypeEditor::SelectedCharsetId() const
{
    // Both "not defined" at index 0 and no selection at -1 stand for the database's default.
    if (cbCharSet->currentIndex() <= 0)
        return DefaultCharsetId();
    return cbCharSet->currentData().toInt();
}

void TDomainTypeEditor::cbCharSetPropertiesChange()
{
    // "not defined" stores the database's default character set.
    const int id = SelectedCharsetId();
    // The collations depend on the character set, so the list is refilled and an earlier choice is
    // replaced by the first entry, or by none if the box is disabled.
    FillCollations(id);
    FFieldData->SetCharacterSetID(id);
    Changed();
}

void TDomainTypeEditor::FillCollations(int serverId)
{
    const QSignalBlocker block(cbCollate);
    FillCollationCombo(FDatabase, cbCollate, serverId);
    cbCollate->setCurrentIndex(cbCollate->isEnabled() && cbCollate->count() > 0 ? 0 : -1);
}

// The database's default character set is shown as "not defined", and SelectedCharsetId turns that
// entry back into the default id. The box must have its final enabled state first, since a
// disabled one is left without a selection.
void TDomainTypeEditor::SelectCharset(int serverId)
{
    const QSignalBlocker block(cbCharSet);
    if (!cbCharSet->isEnabled()) {
        cbCharSet->setCurrentIndex(-1);
        return;
    }
    if (serverId < 0 || serverId == DefaultCharsetId()) {
        cbCharSet->setCurrentIndex(cbCharSet->count() > 0 ? 0 : -1);
        return;
    }
    const int index = cbCharSet->findData(serverId);
    cbCharSet->setCurrentIndex(index >= 0 ? index : 0);
}

void TDomainTypeEditor::LoadFrom(TIFDomain* domain)
{
    if (!domain)
        return;
    // The handlers are off during the load, so what they would do is done here by hand, and the
    // order matters: type, ranges, values, character set, collation, then array rows.
    BeginLoad();
    FFieldData->Clear();
    FFieldData->Assign(domain->GetDataType());
    const TIFFieldType type = FFieldData->DataType();
    cbType->setCurrentIndex(cbType->findData(int(type)));
    ApplyTypeRules(type);
    // The stored values.
    edScale->setValue(type == ibftBlob ? FFieldData->SubType() : 0);
    // This is true for an existing domain with a blob type. Its segment size is shown but locked,
    // which is stricter than the rule ApplyTypeRules has just set.
    const bool existingBlobOnNew = type == ibftBlob && Existing();
    edSize->setEnabled(IsCharacterType(type) || IsFixedPointType(type) ||
                       (type == ibftBlob && !existingBlobOnNew));
    laSize->setEnabled(edSize->isEnabled());
    ShowExplicitDataType(FFieldData.get(), FSource, type, IsCharacterType(type), edSize, edScale);
    // The blob's subtype is in the box only now, and SelectCharset needs the enabled state that
    // follows from it.
    UpdateCharsetEnabled();
    SelectCharset(FFieldData->CharacterSetID());
    const bool fillCollations = cbCollate->isEnabled() || (WindowRules && IsCharacterType(type));
    if (fillCollations) {
        // Filled for the character set just selected; with another list findData could miss the
        // stored collation. A domain without a collation of its own shows the first entry.
        FillCollationCombo(FDatabase, cbCollate, SelectedCharsetId());
        const int index = domain->HasCollation() ? cbCollate->findData(domain->GetCollateID()) : 0;
        cbCollate->setCurrentIndex(index >= 0 ? index : 0);
    } else {
        cbCollate->setCurrentIndex(-1);
    }
    SetDimensions(ParseDimensions(FFieldData->Dimensions()));
    EndLoad();
}

// To be called after LoadFrom, which enables the controls again and supplies the rows tested here.
// The dimensions are locked in either case, but the type controls only if the domain is an array.
void TDomainTypeEditor::LockExisting()
{
    SetArrayReadOnly(true);
    if (tlArray->Count() == 0)
        return;
    for (QWidget* control :
         std::initializer_list<QWidget*>{gbType, laFieldType, cbType, laSize, edSize, laCharSet,
                                         cbCharSet, laScale, edScale, laCollate, cbCollate})
        control->setEnabled(false);
    if (DefaultFrame)
        DefaultFrame->RebuildEditors();
}

// Gives -1 when nothing is selected, while an entry with a negative id counts as collation 0.
int TDomainTypeEditor::SelectedCollateID() const
{
    if (cbCollate->currentIndex() < 0)
        return -1;
    const int id = cbCollate->currentData().toInt();
    return id < 0 ? 0 : id;
}

void TDomainTypeEditor::ApplyTo(TIFDomain* domain)
{
    if (!domain)
        return;
    // The handlers have kept FFieldData current, so the controls need not be read again. The
    // collation is not part of it and is taken from its box.
    domain->SetDataType(FFieldData.get());
    domain->SetCollateID(SelectedCollateID());
}

bool TDomainTypeEditor::SizeInvalid() const
{
    return edSize->isEnabled() && edSize->value() < 0;
}

void TDomainTypeEditor::EndCellEditing()
{
    // Moving the focus to the tree takes it away from the open cell editor, which ends the edit.
    if (tlArray && tlArray->IsEditing())
        tlArray->setFocus();
}

// ---- array dimensions

QList<TArrayDimension> TDomainTypeEditor::Dimensions() const
{
    QList<TArrayDimension> dimensions;
    for (int i = 0; i < tlArray->Count(); ++i) {
        TcxTreeListNode* node = tlArray->Items(i);
        dimensions.append({node->Texts(1).toInt(), node->Texts(2).toInt()});
    }
    return dimensions;
}

QString TDomainTypeEditor::GetDimensionsText() const
{
    if (SelectedType() == ibftBlob || !tlArray || tlArray->Count() == 0)
        return {};
    return DimensionsText(Dimensions());
}

// An index outside the rows, such as -1, appends; otherwise the new row goes before the one at
// index. The numbers in column 0 are left to NumberDimensions.
TcxTreeListNode* TDomainTypeEditor::NewRow(int index, int lower, int upper)
{
    TcxTreeListNode* node = nullptr;
    if (index < 0 || index >= tlArray->Count()) {
        node = tlArray->Add();
    } else {
        node = new TcxTreeListNode;
        tlArray->insertTopLevelItem(index, node);
    }
    node->SetTexts(1, QString::number(lower));
    node->SetTexts(2, QString::number(upper));
    return node;
}

// Replaces the rows without reporting a change or writing FFieldData; user edits go through
// ArrayChanged for that.
void TDomainTypeEditor::SetDimensions(const QList<TArrayDimension>& dimensions)
{
    tlArray->BeginUpdate();
    tlArray->Clear();
    for (const TArrayDimension& d : dimensions)
        NewRow(-1, d.first, d.second);
    NumberDimensions();
    tlArray->EndUpdate();
    if (tlArray->Count() > 0) {
        tlArray->SetFocusedNode(tlArray->Items(0));
        tlArray->Items(0)->SetSelected(true);
    }
}

void TDomainTypeEditor::NumberDimensions()
{
    for (int i = 0; i < tlArray->Count(); ++i)
        tlArray->Items(i)->SetTexts(0, QString::number(i + 1));
}

// The target is the row's index after the move: with A, B, C, moving 0 to 2 gives B, C, A. An
// invalid index or an equal pair changes nothing.
void TDomainTypeEditor::MoveDimension(int from, int to)
{
    if (from < 0 || from >= tlArray->Count() || to < 0 || to >= tlArray->Count() || from == to)
        return;
    tlArray->BeginUpdate();
    // Taking the item out passes its ownership to this method until the next line puts it back
    // into the tree.
    QTreeWidgetItem* item = tlArray->takeTopLevelItem(from);
    tlArray->insertTopLevelItem(to, item);
    NumberDimensions();
    tlArray->EndUpdate();
    tlArray->SetFocusedNode(tlArray->Items(to));
}

void TDomainTypeEditor::SetArrayReadOnly(bool value)
{
    FReadOnlyArray = value;
    tlArray->SetEditing(!value);
    tlArray->setDragEnabled(!value);
    tlArray->setAcceptDrops(!value);
    tlArray->setDragDropMode(value ? QAbstractItemView::NoDragDrop
                                   : QAbstractItemView::InternalMove);
    UpdateArrayActions();
}

// Asked before a row is added. At MaxDimensions rows the refusal is reported through
// OnDimensionRefused, if that is set, and the list stays as it is.
bool TDomainTypeEditor::CanAddDimension()
{
    if (tlArray->Count() < MaxDimensions)
        return true;
    if (OnDimensionRefused)
        OnDimensionRefused(Loc("sMaxArrayDim", "Number of array dimensions can't exceed 16."));
    return false;
}

void TDomainTypeEditor::RowEdited(TcxTreeListNode* node)
{
    if (!node)
        return;
    const int lower = node->Texts(1).toInt();
    const int upper = node->Texts(2).toInt();
    // The upper bound gives way, whichever cell was edited: 5 and 3 becomes 5 and 6. A cell that
    // holds no number reads as 0.
    if (lower >= upper)
        node->SetTexts(2, QString::number(lower + 1));
    ArrayChanged();
}

// The text form in FFieldData is what ApplyTo passes on, so it is rebuilt from the rows before the
// change is reported.
void TDomainTypeEditor::ArrayChanged()
{
    FFieldData->SetDimensions(GetDimensionsText());
    Changed();
}

void TDomainTypeEditor::ExecuteDimensionAction(int tag)
{
    // A cell edit still open must end before rows are moved or deleted under it, and the focused
    // row is looked up after that.
    EndCellEditing();
    TcxTreeListNode* focused = tlArray->FocusedNode();
    const int index = focused ? focused->Index() : -1;
    switch (tag) {
    case 0:
        if (!focused)
            return;
        if (index >= 1)
            MoveDimension(index, index - 1);
        break;
    case 1:
        if (!focused)
            return;
        if (index < tlArray->Count() - 1)
            MoveDimension(index, index + 1);
        break;
    case 2:
    case 3: {
        if ((tag == 3 && !focused) || !CanAddDimension())
            return;
        tlArray->BeginUpdate();
        // Insert puts the row before the focused one and Add puts it at the end. The start values
        // 1 and 2 are a pair that RowEdited would accept.
        TcxTreeListNode* node = NewRow(tag == 3 ? index : -1, 1, 2);
        NumberDimensions();
        tlArray->EndUpdate();
        tlArray->setFocus();
        tlArray->SetFocusedNode(node);
        break;
    }
    case 4:
        if (!focused)
            return;
        tlArray->BeginUpdate();
        // Deleting a tree item also removes it from its tree, so the remaining rows can be
        // renumbered at once.
        delete focused;
        NumberDimensions();
        tlArray->EndUpdate();
        break;
    default:
        return;
    }
    UpdateArrayActions();
    ArrayChanged();
    // Rebuilt after ArrayChanged so that the frame finds the new dimensions in FFieldData.
    if (DefaultFrame)
        DefaultFrame->RebuildEditors();
}

void TDomainTypeEditor::UpdateArrayActions()
{
    if (!aAddDimension || !tlArray)
        return;
    TcxTreeListNode* row = tlArray->FocusedNode();
    // Dimensions can be changed only for a new domain that is not a blob and while the list is not
    // locked. Moving, deleting and inserting also need a focused row, and moving a neighbour on
    // that side.
    const bool add = FFieldData && !Existing() && SelectedType() != ibftBlob && !FReadOnlyArray;
    aAddDimension->setEnabled(add);
    aUpDimension->setEnabled(add && row && row->Index() > 0);
    aDownDimension->setEnabled(add && row && row->Index() < tlArray->Count() - 1);
    aDelDimension->setEnabled(add && row && tlArray->Count() > 0);
    aInsDimension->setEnabled(aDelDimension->isEnabled());
    if (OnActionsUpdated)
        OnActionsUpdated();
}

} // namespace harlock
