/*
 * Holds the settings of a comparison: which object kinds take part, which of their properties
 * count, which names pass the filters and which scripts are generated. RegisterKind builds one
 * collection per kind, and SetParentKind and SetPropertiesOffered then refine it. LoadFromIni
 * fills only kinds and properties that exist by then, so registration comes first. Captions come
 * from two process-wide tables that the registered providers fill on demand; they turn into INI
 * section names and keys, so the providers have to be registered before the kinds. Collections
 * look up their parent kind and the schema kind through their owner at each query.
 */
#include "ddl/CompareOptions.h"

#include "foundation/locale/FormLocalizer.h"
#include "foundation/storing/AnsiText.h"
#include "foundation/storing/IniFiles.h"
#include "foundation/util/PublishedProperties.h"
#include "metamodel/core/MetaNamedItems.h"

#include <QRecursiveMutex>
#include <QMutexLocker>

#include <array>

namespace harlock {

// ---------------------------------------------------------------------------
// Information tables

namespace {

// Shared by the whole process. Lock guards the providers and both tables; it is recursive so that
// a provider can look up a different entry while its own is being filled. A null slot means the
// entry has not been asked for yet.
struct TInfoTables {
    QRecursiveMutex Lock;
    TComparePropertyInfoProvider PropertyProvider;
    void* PropertyContext = nullptr;
    TCompareObjectInfoProvider ObjectProvider;
    void* ObjectContext = nullptr;
    std::array<std::unique_ptr<TdbObjectInfo>, CompareObjectKindCount> Objects;
    std::array<std::unique_ptr<TdbcPropertyInfo>, ComparePropertyCount> Properties;
};

// The local static is built on the first call, so code running during static initialization can
// already register providers.
TInfoTables& InfoTables()
{
    static TInfoTables tables;
    return tables;
}

} // namespace

void RegisterCompareInfoProviders(TComparePropertyInfoProvider propertyProvider,
                                  void* propertyContext, TCompareObjectInfoProvider objectProvider,
                                  void* objectContext)
{
    TInfoTables& t = InfoTables();
    QMutexLocker lock(&t.Lock);
    t.PropertyProvider = std::move(propertyProvider);
    t.PropertyContext = propertyContext;
    t.ObjectProvider = std::move(objectProvider);
    t.ObjectContext = objectContext;
    // Entries made by the earlier providers would keep their old texts. References returned by
    // GetObjectInfo or GetPropertyInfo dangle from here on, so no caller may hold one across a
    // registration.
    for (auto& entry : t.Objects)
        entry.reset();
    for (auto& entry : t.Properties)
        entry.reset();
}

namespace {

// The table's entry of an index, filled on first use; an empty entry outside the table.
template <typename TInfo, size_t N, typename TFill>
const TInfo& TableEntry(std::array<std::unique_ptr<TInfo>, N>& table, int32_t index,
                        const TFill& fill)
{
    // Handed out by reference, so it has to outlive the call.
    static const TInfo none;
    if (index < 0 || index >= int32_t(N))
        return none;
    QMutexLocker lock(&InfoTables().Lock);
    auto& entry = table[size_t(index)];
    if (!entry) {
        // The entry is filled aside and stored only once fill returns. If the provider throws, the
        // slot stays null and the next lookup tries again. For the same reason a provider must not
        // ask for the index it is filling: it would find the slot still empty and recurse.
        auto info = std::make_unique<TInfo>();
        fill(index, *info);
        entry = std::move(info);
    }
    // The reference stays good after the lock is released, because a filled entry is not replaced
    // until the next registration.
    return *entry;
}

} // namespace

const TdbObjectInfo& GetObjectInfo(int32_t kind)
{
    TInfoTables& t = InfoTables();
    return TableEntry(t.Objects, kind, [&t](int32_t k, TdbObjectInfo& info) {
        // Set ahead of the provider, so the entry carries its kind even when no provider is
        // registered.
        info.Kind = k;
        if (t.ObjectProvider)
            t.ObjectProvider(t.ObjectContext, k, info);
        // Collections build their default name from the list caption, so a provider that sets only
        // Caption still gives them a distinct one.
        if (info.ListCaption.isEmpty())
            info.ListCaption = info.Caption;
    });
}

const TdbcPropertyInfo& GetPropertyInfo(int32_t propertyId)
{
    TInfoTables& t = InfoTables();
    return TableEntry(t.Properties, propertyId, [&t](int32_t id, TdbcPropertyInfo& info) {
        if (t.PropertyProvider)
            t.PropertyProvider(t.PropertyContext, id, info);
    });
}

// ---------------------------------------------------------------------------
// TdbcFilter

namespace {

// A file-name mask with "*" and "?" against the whole name, letter case ignored.
bool MaskMatches(QStringView mask, QStringView name)
{
    // Walks both strings once and remembers only the latest star to return to. With mask "A*C" and
    // name "abcc", the star first stands for nothing, then for "b", then for "bc", after which the
    // last "c" matches and both strings are used up.
    qsizetype m = 0, s = 0, starMask = -1, starName = 0;
    while (s < name.size()) {
        if (m < mask.size() && mask[m] == u'*') {
            // A later star replaces the earlier one. That loses no match, since whatever the
            // earlier star could still take the later one can take as well.
            starMask = m++;
            starName = s;
        } else if (m < mask.size() && (mask[m] == u'?' || mask[m].toUpper() == name[s].toUpper())) {
            ++m;
            ++s;
        } else if (starMask >= 0) {
            // On a mismatch the star swallows one more character and the rest of the mask starts
            // over behind it.
            m = starMask + 1;
            s = ++starName;
        } else {
            return false;
        }
    }
    // The name is used up, so only stars may remain: "AB*" accepts "ab", while "AB?" does not.
    while (m < mask.size() && mask[m] == u'*')
        ++m;
    return m == mask.size();
}

} // namespace

// Both pattern lists stay valid in either mode; only the compiled expressions are dropped.
void TdbcFilter::SetRegExp(bool value)
{
    FRegExp = value;
    FExpressionsValid = false;
}

void TdbcFilter::SetText(const QString& text)
{
    FText = text;
    Rebuild();
}

// Derives both lists under the case rule in force at this moment, so the rule has to be set before
// the text for FPatterns to follow it.
void TdbcFilter::Rebuild()
{
    FRawPatterns = CommaTextToListW(FText);
    FPatterns = FCaseSensitive ? FRawPatterns : CommaTextToListW(FText.toUpper());
    FExpressionsValid = false;
}

bool TdbcFilter::Matches(const QString& name) const
{
    // An empty name is refused even by the mask "*".
    if (name.isEmpty())
        return false;
    if (!FRegExp) {
        for (const QString& pattern : FPatterns)
            if (MaskMatches(pattern, name))
                return true;
        return false;
    }
    // Compiled on the first match after a change. This const method therefore writes to mutable
    // members, and threads sharing a filter need a lock of their own.
    if (!FExpressionsValid) {
        // Matching without case needs no upper-cased pattern; upper-casing an
        // expression would also turn escapes such as \d into their opposites.
        const QStringList& source = FCaseSensitive ? FPatterns : FRawPatterns;
        FExpressions.clear();
        for (const QString& pattern : source)
            FExpressions.emplace_back(pattern, FCaseSensitive
                                                   ? QRegularExpression::NoPatternOption
                                                   : QRegularExpression::CaseInsensitiveOption);
        FExpressionsValid = true;
    }
    // An expression that does not compile is skipped and the others still count. The search is
    // unanchored: "tab" accepts "mytable", and a whole-name match needs ^ and $.
    for (const QRegularExpression& expression : FExpressions)
        if (expression.isValid() && expression.match(name).hasMatch())
            return true;
    return false;
}

void TdbcFilter::Assign(TPersistent* source)
{
    if (auto* other = qobject_cast<TdbcFilter*>(source)) {
        // Comes before SetText, which builds the patterns by this rule.
        FCaseSensitive = other->FCaseSensitive;
        SetText(other->FText);
        return;
    }
    TPersistent::Assign(source);
}

// ---------------------------------------------------------------------------
// TdbcCompareOption

void TdbcCompareOption::Assign(TPersistent* source)
{
    if (auto* other = qobject_cast<TdbcCompareOption*>(source)) {
        Enabled = other->Enabled;
        PropertyId = other->PropertyId;
        ReadOnly = other->ReadOnly;
        Offered = other->Offered;
        return;
    }
    TCollectionItem::Assign(source);
}

// ---------------------------------------------------------------------------
// TdbcCompareOptionsCollection

TdbcCompareOptionsCollection::TdbcCompareOptionsCollection(TdbcCompareOptions* owner, uint8_t kind,
                                                           const QString& name)
    : TCollection(ItemClassOf<TdbcCompareOption>(), nullptr), Kind(kind), FOptions(owner),
      FFilter(new TdbcFilter(this)), FExclusionFilter(new TdbcFilter(this))
{
    // The name is more than a label: it is also the kind's section in the options file.
    Name = name.isEmpty()
               ? QStringLiteral("%1 Compare Options").arg(GetObjectInfo(kind).ListCaption)
               : name;
}

// Both filters were created with this collection as their parent, so nothing deletes them here.
TdbcCompareOptionsCollection::~TdbcCompareOptionsCollection() = default;

// The cast holds because the constructor gives TCollection TdbcCompareOption as its item class.
TdbcCompareOption* TdbcCompareOptionsCollection::Items(int32_t index) const
{
    return static_cast<TdbcCompareOption*>(GetItem(index));
}

TdbcCompareOption* TdbcCompareOptionsCollection::FindProperty(uint16_t propertyId) const
{
    for (int32_t i = 0; i < Count(); ++i)
        if (Items(i)->PropertyId == propertyId)
            return Items(i);
    return nullptr;
}

// Adding a property twice returns the existing option with its flags unchanged, which lets
// RegisterKind run again for the same kind.
TdbcCompareOption* TdbcCompareOptionsCollection::AddProperty(uint16_t propertyId)
{
    if (TdbcCompareOption* existing = FindProperty(propertyId))
        return existing;
    // The result is not needed. The call makes the provider run now, so one that throws for an
    // unknown property does so before an item is added.
    GetPropertyInfo(propertyId);
    auto* option = static_cast<TdbcCompareOption*>(Add());
    option->PropertyId = propertyId;
    return option;
}

void TdbcCompareOptionsCollection::Assign(TPersistent* source)
{
    auto* other = qobject_cast<TdbcCompareOptionsCollection*>(source);
    if (!other) {
        TCollection::Assign(source);
        return;
    }
    FFilter->Assign(other->FFilter);
    // Set separately because the filter's own Assign leaves the mode alone.
    FFilter->SetRegExp(other->FFilter->RegExp());
    // Takes the effective state: a kind switched off through its parent arrives with its own flag
    // off.
    Enabled = other->IsEnabled();
    Name = other->Name;
    GenerateCreate = other->GenerateCreate;
    GenerateAlter = other->GenerateAlter;
    GenerateDrop = other->GenerateDrop;
    Kind = other->Kind;
    FExclusionList = other->FExclusionList;
    ParentKind = other->ParentKind;
    CopyItemsOf(other);
}

// Climbs the chain of parents, and one disabled ancestor is enough to disable the kind. ParentKind
// 0 means no parent, and a parent that is not registered does not count against it. A kind naming
// itself as parent is caught here; longer loops are not, so SetParentKind must not be used to
// build one.
bool TdbcCompareOptionsCollection::IsEnabled() const
{
    if (!Enabled)
        return false;
    if (ParentKind != 0 && FOptions && ParentKind != Kind)
        if (const TdbcCompareOptionsCollection* parent = FOptions->FindKind(ParentKind))
            return parent->IsEnabled();
    return true;
}

// For kinds other than the schema kind, an active schema filter counts too, since PassesFilter may
// refuse their objects by namespace.
bool TdbcCompareOptionsCollection::IsFilterActive() const
{
    if (FFilter->IsActive())
        return true;
    if (FOptions && Kind != CompareSchemaKind)
        if (const TdbcCompareOptionsCollection* schema = FOptions->FindKind(CompareSchemaKind))
            return schema->FFilter->IsActive();
    return false;
}

bool TdbcCompareOptionsCollection::PassesFilter(const QString& lookupName,
                                                const QString& nameSpace) const
{
    // An inactive include filter lets every name through.
    if (FFilter->IsActive() && !FFilter->Matches(lookupName))
        return false;
    // The schema kind is left out because its own filter has just been applied to the name. With a
    // schema filter of "DBO", a table in "SALES" is refused, while an object without a namespace
    // passes.
    if (!nameSpace.isEmpty() && FOptions && Kind != CompareSchemaKind)
        if (const TdbcCompareOptionsCollection* schema = FOptions->FindKind(CompareSchemaKind))
            if (schema->FFilter->IsActive() && !schema->FFilter->Matches(nameSpace))
                return false;
    return true;
}

bool TdbcCompareOptionsCollection::PassesFilter(const TMetaNamedItem* object) const
{
    if (!object)
        return false;
    return PassesFilter(AnsiToWide(object->GetName()), AnsiToWide(object->NameSpace()));
}

// An index outside the three script kinds reads as false here and is ignored by
// SetGenerateScripts.
bool TdbcCompareOptionsCollection::GenerateScripts(int32_t index) const
{
    switch (index) {
    case gsCreate:
        return GenerateCreate;
    case gsAlter:
        return GenerateAlter;
    case gsDrop:
        return GenerateDrop;
    default:
        return false;
    }
}

void TdbcCompareOptionsCollection::SetGenerateScripts(int32_t index, bool value)
{
    switch (index) {
    case gsCreate:
        GenerateCreate = value;
        break;
    case gsAlter:
        GenerateAlter = value;
        break;
    case gsDrop:
        GenerateDrop = value;
        break;
    default:
        break;
    }
}

// ---------------------------------------------------------------------------
// TdbcCompareOptions

TdbcCompareOptions::TdbcCompareOptions(QObject* parent) : TPersistent(parent) {}

TdbcCompareOptions::~TdbcCompareOptions()
{
    ClearKinds();
}

void TdbcCompareOptions::SetCapacity(int32_t value)
{
    // Only reserves room and never shrinks. Collections live on the heap, so pointers to them
    // survive when the vector grows.
    if (value > 0)
        FKinds.reserve(size_t(value));
}

int32_t TdbcCompareOptions::EnabledCount() const
{
    int32_t n = 0;
    for (const auto& kind : FKinds)
        if (kind->IsEnabled())
            ++n;
    return n;
}

void TdbcCompareOptions::Assign(TPersistent* source)
{
    auto* other = qobject_cast<TdbcCompareOptions*>(source);
    if (!other) {
        TPersistent::Assign(source);
        return;
    }
    // Clearing its own kinds first would leave none to copy.
    if (other == this)
        return;
    // Published properties cover the schemas and switches but not the kinds, which are rebuilt
    // below.
    CopyPublishedProperties(this, other);
    ClearKinds();
    // AddKind makes a collection without properties; its Assign then copies the items, filter and
    // flags.
    for (const auto& kind : other->FKinds)
        AddKind(kind->Kind, kind->Name)->Assign(kind.get());
}

// Can be called repeatedly for a kind, each call adding to what is there. Properties {1, 2} give
// options 1, 2 and 120, the last being the name property.
void TdbcCompareOptions::RegisterKind(uint8_t kind, const std::vector<uint16_t>& properties,
                                      const std::vector<uint16_t>& readOnlyProperties)
{
    TdbcCompareOptionsCollection* options = FindKind(kind);
    if (!options)
        options = AddKind(kind, QString());
    for (uint16_t id : properties)
        options->AddProperty(id);
    options->AddProperty(ComparePropertyName);
    for (uint16_t id : readOnlyProperties) {
        TdbcCompareOption* option = options->FindProperty(id);
        // A read-only property must be among the compared ones. What was added before the throw
        // stays registered.
        if (!option)
            throw EListError(
                QStringLiteral("Property %1 is not compared for kind %2.").arg(id).arg(kind));
        option->ReadOnly = true;
    }
}

// Does not look for an existing collection of the kind. FindKind returns the first one, so a
// second would stay hidden from it; RegisterKind checks beforehand. The returned pointer is owned
// by FKinds.
TdbcCompareOptionsCollection* TdbcCompareOptions::AddKind(uint8_t kind, const QString& name)
{
    FKinds.push_back(std::make_unique<TdbcCompareOptionsCollection>(this, kind, name));
    return FKinds.back().get();
}

TdbcCompareOptionsCollection* TdbcCompareOptions::FindKind(uint8_t kind) const
{
    for (const auto& options : FKinds)
        if (options->Kind == kind)
            return options.get();
    return nullptr;
}

// Pointers obtained from AddKind, FindKind or Kinds dangle after this.
void TdbcCompareOptions::ClearKinds()
{
    while (!FKinds.empty()) {
        try {
            FKinds.pop_back();
        } catch (...) {
        }
    }
}

// Kinds not registered yet are skipped silently, whereas SetPropertiesOffered throws for them, so
// call this after RegisterKind.
void TdbcCompareOptions::SetParentKind(uint8_t parent, const std::vector<uint8_t>& kinds)
{
    for (uint8_t kind : kinds)
        if (TdbcCompareOptionsCollection* options = FindKind(kind))
            options->ParentKind = parent;
}

void TdbcCompareOptions::SetPropertiesOffered(bool value, uint8_t kind,
                                              const std::vector<uint16_t>& properties)
{
    TdbcCompareOptionsCollection* options = FindKind(kind);
    if (!options)
        throw EListError(QStringLiteral("Kind %1 is not registered.").arg(kind));
    for (uint16_t id : properties) {
        TdbcCompareOption* option = options->FindProperty(id);
        if (!option)
            throw EListError(
                QStringLiteral("Property %1 is not compared for kind %2.").arg(id).arg(kind));
        option->Offered = value;
    }
}

void TdbcCompareOptions::RelSchema(int side, QString& schema) const
{
    // Any side other than 1 yields the source schema.
    schema = side == 1 ? TargetSchema : SourceSchema;
}

// Changes state although it reads like a query: with only SourceSchema set to "HR", that name is
// dropped and RelSchema then gives an empty name for both sides.
bool TdbcCompareOptions::Schema2Schema()
{
    if (!SourceSchema.isEmpty() && !TargetSchema.isEmpty())
        return true;
    SourceSchema.clear();
    TargetSchema.clear();
    return false;
}

// ---------------------------------------------------------------------------
// Options file

namespace {

const QByteArray kItemCount = "Item_Count";

// Any nonzero integer counts as true; def applies when the key is missing.
bool ReadBool(TCustomIniFile& ini, const QByteArray& section, const QByteArray& ident, bool def)
{
    return ini.ReadInteger(section, ident, def ? 1 : 0) != 0;
}

void WriteBool(TCustomIniFile& ini, const QByteArray& section, const QByteArray& ident, bool value)
{
    ini.WriteString(section, ident, value ? "1" : "0");
}

// The list reader and writer of "Item_Count" and "Item_%d", on the given INI
// object so that an in-memory file keeps what it reads and writes.
void LoadList(TCustomIniFile& ini, const QByteArray& section, QStringList& list)
{
    // Without a stored count the list keeps its content, while a stored count of 0 empties it.
    if (!ini.ValueExists(section, kItemCount))
        return;
    const int32_t count = ini.ReadInteger(section, kItemCount, 0);
    list.clear();
    for (int32_t i = 0; i < count; ++i) {
        const QByteArray ident = "Item_" + QByteArray::number(i);
        // Gaps are closed: a count of 3 with Item_1 missing gives two entries.
        if (ini.ValueExists(section, ident))
            list << AnsiToWide(ini.ReadString(section, ident, {}));
    }
}

void SaveList(TCustomIniFile& ini, const QByteArray& section, const QStringList& list)
{
    // The count limits what LoadList reads. After a list shrinks from five names to two, an Item_2
    // still in the file is ignored.
    ini.WriteInteger(section, kItemCount, int32_t(list.size()));
    for (qsizetype i = 0; i < list.size(); ++i)
        ini.WriteString(section, "Item_" + QByteArray::number(i), WideToAnsi(list.at(i)));
}

} // namespace

void TdbcCompareOptions::LoadFromIni(TCustomIniFile& ini, const QByteArray& section)
{
    CaseSensitive = ReadBool(ini, section, "CaseSensitive", false);
    UseDependency = ReadBool(ini, section, "UseDeps", true);
    AnalyzeRenamedObjects = ReadBool(ini, section, "AnalyzeRenamedObjects", false);
    AddComments = ReadBool(ini, section, "AddComments", false);
    ShowObjectsList = ReadBool(ini, section, "ShowObjectsList", false);

    // Each kind reads the section bearing its Name, so settings stored under another name are not
    // found and the defaults apply.
    for (const auto& kind : FKinds) {
        const QByteArray s = WideToAnsi(kind->Name);
        kind->Enabled = ReadBool(ini, s, s + " Enabled", true);
        TdbcFilter* filter = kind->Filter();
        filter->SetCaseSensitive(CaseSensitive);
        filter->SetText(AnsiToWide(ini.ReadString(s, "Filter", {})));
        filter->SetCaseSensitive(ReadBool(ini, s, "FilterCaseSens", false));
        filter->SetRegExp(ReadBool(ini, s, "FilterRegExp", false));
        kind->GenerateAlter = ReadBool(ini, s, "GenerateAlterScripts", true);
        kind->GenerateDrop = ReadBool(ini, s, "GenerateDropScripts", true);
        kind->GenerateCreate = ReadBool(ini, s, "GenerateCreateScripts", true);
        const QString master = AnsiToWide(ini.ReadString(s, "MasterSchema", {}));
        // A schema already set wins over the file, and otherwise the first kind with a non-empty
        // entry decides for all.
        if (SourceSchema.isEmpty() && !master.isEmpty())
            SourceSchema = master;
        const QString target = AnsiToWide(ini.ReadString(s, "TargetSchema", {}));
        if (TargetSchema.isEmpty() && !target.isEmpty())
            TargetSchema = target;
        LoadList(ini, s, kind->ExclusionList());
        TdbcFilter* exclusion = kind->ExclusionFilter();
        exclusion->SetCaseSensitive(filter->CaseSensitive());
        // The file stores exclusions only as a list, so the filter's text is derived from it on
        // each load.
        exclusion->SetText(ListToCommaTextW(kind->ExclusionList()));
        for (int32_t i = 0; i < kind->Count(); ++i) {
            TdbcCompareOption* option = kind->Items(i);
            const QString caption = GetPropertyInfo(option->PropertyId).Caption;
            // The caption is the key, so properties of one kind need different captions to be
            // stored apart. One without a caption keeps its current state.
            if (!caption.isEmpty())
                option->Enabled = ReadBool(ini, s, WideToAnsi(caption), true);
        }
    }
}

void TdbcCompareOptions::SaveToIni(TCustomIniFile& ini, const QByteArray& section) const
{
    WriteBool(ini, section, "CaseSensitive", CaseSensitive);
    WriteBool(ini, section, "UseDeps", UseDependency);
    WriteBool(ini, section, "AnalyzeRenamedObjects", AnalyzeRenamedObjects);
    WriteBool(ini, section, "AddComments", AddComments);
    WriteBool(ini, section, "ShowObjectsList", ShowObjectsList);

    for (const auto& kind : FKinds) {
        const QByteArray s = WideToAnsi(kind->Name);
        // Writes the effective state, including what the parent kind imposes.
        WriteBool(ini, s, s + " Enabled", kind->IsEnabled());
        ini.WriteString(s, "Filter", WideToAnsi(kind->Filter()->Text()));
        WriteBool(ini, s, "FilterCaseSens", kind->Filter()->CaseSensitive());
        WriteBool(ini, s, "FilterRegExp", kind->Filter()->RegExp());
        WriteBool(ini, s, "GenerateAlterScripts", kind->GenerateAlter);
        WriteBool(ini, s, "GenerateDropScripts", kind->GenerateDrop);
        WriteBool(ini, s, "GenerateCreateScripts", kind->GenerateCreate);
        // The pair is repeated in every kind's section, where LoadFromIni looks for it; without
        // any kinds it is not stored.
        ini.WriteString(s, "MasterSchema", WideToAnsi(SourceSchema));
        ini.WriteString(s, "TargetSchema", WideToAnsi(TargetSchema));
        SaveList(ini, s, kind->ExclusionList());
        for (int32_t i = 0; i < kind->Count(); ++i) {
            const TdbcCompareOption* option = kind->Items(i);
            const QString caption = GetPropertyInfo(option->PropertyId).Caption;
            if (!caption.isEmpty())
                WriteBool(ini, s, WideToAnsi(caption), option->Enabled);
        }
    }
}

} // namespace harlock
