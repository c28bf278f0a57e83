#pragma once

#include "foundation/util/Classes.h"
#include "foundation/util/Exception.h"

#include <QRegularExpression>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

namespace harlock {

class TCustomIniFile;
class TMetaNamedItem;
class TdbcCompareOptions;

// Raised by the providers of the information tables for a kind or property without texts.
class ECompareInfoError : public Exception {
public:
    using Exception::Exception;
};

// Texts of one object kind of the comparer.
struct TdbObjectInfo {
    int32_t Kind = 0;
    int32_t ImageIndex = -1;
    QString Caption;
    QString TextKey;
    QString ListCaption;
    int32_t MappedImageIndex = -1;
};

// Texts of one compared property; the caption is also its key in the options file.
struct TdbcPropertyInfo {
    QString TextKey;
    QString Caption;
};

// Fill the entry of a kind or property; context is what was registered with the provider.
using TCompareObjectInfoProvider =
    std::function<void(void* context, int32_t kind, TdbObjectInfo& info)>;
using TComparePropertyInfoProvider =
    std::function<void(void* context, int32_t propertyId, TdbcPropertyInfo& info)>;

constexpr int32_t CompareObjectKindCount = 181;
constexpr int32_t ComparePropertyCount = 775;
// The schema kind and the name property, which every kind compares.
constexpr int32_t CompareSchemaKind = 49;
constexpr int32_t ComparePropertyName = 120;

// Stores the providers and empties both information tables.
void RegisterCompareInfoProviders(TComparePropertyInfoProvider propertyProvider,
                                  void* propertyContext, TCompareObjectInfoProvider objectProvider,
                                  void* objectContext);
// The entry of a kind (0..180) or property (0..774), made by the provider on first
// use; outside the range an empty entry.
const TdbObjectInfo& GetObjectInfo(int32_t kind);
const TdbcPropertyInfo& GetPropertyInfo(int32_t propertyId);

// A name filter: a comma list of file-name masks ("*", "?", case ignored) or of
// regular expressions searched in the name.
class TdbcFilter : public TPersistent {
    Q_OBJECT
public:
    explicit TdbcFilter(QObject* parent = nullptr) : TPersistent(parent) {}

    bool CaseSensitive() const { return FCaseSensitive; }
    void SetCaseSensitive(bool value) { FCaseSensitive = value; }
    bool RegExp() const { return FRegExp; }
    void SetRegExp(bool value);
    const QString& Text() const { return FText; }
    // The patterns of the text, upper-cased unless the filter is case-sensitive.
    const QStringList& Patterns() const { return FPatterns; }

    void SetText(const QString& text);
    bool Matches(const QString& name) const;
    bool IsActive() const { return !FText.isEmpty(); }
    // Copies the case rule and the text; the regular-expression mode stays.
    void Assign(TPersistent* source) override;

private:
    void Rebuild();

    bool FCaseSensitive = false;
    QString FText;
    QStringList FPatterns;
    QStringList FRawPatterns; // as written, for case-insensitive expressions
    bool FRegExp = false;
    mutable std::vector<QRegularExpression> FExpressions;
    mutable bool FExpressionsValid = false;
};

// One compared property of a kind.
class TdbcCompareOption : public TCollectionItem {
    Q_OBJECT
public:
    explicit TdbcCompareOption(TCollection* collection = nullptr) : TCollectionItem(collection) {}

    bool Enabled = true;
    uint16_t PropertyId = 0;
    bool ReadOnly = false;
    bool Offered = true;

    void Assign(TPersistent* source) override;
};

// The options of one object kind.
class TdbcCompareOptionsCollection : public TCollection {
    Q_OBJECT
public:
    // An empty name is made from the kind's list caption.
    TdbcCompareOptionsCollection(TdbcCompareOptions* owner, uint8_t kind, const QString& name);
    ~TdbcCompareOptionsCollection() override;

    QString Name;
    bool Enabled = true;
    bool GenerateCreate = true;
    bool GenerateAlter = true;
    bool GenerateDrop = true;
    uint8_t Kind = 0;
    uint8_t ParentKind = 0;

    TdbcFilter* Filter() const { return FFilter; }
    QStringList& ExclusionList() { return FExclusionList; }
    const QStringList& ExclusionList() const { return FExclusionList; }
    TdbcFilter* ExclusionFilter() const { return FExclusionFilter; }
    TdbcCompareOptions* Options() const { return FOptions; }

    TdbcCompareOption* Items(int32_t index) const;
    TdbcCompareOption* FindProperty(uint16_t propertyId) const;
    TdbcCompareOption* AddProperty(uint16_t propertyId);

    void Assign(TPersistent* source) override;
    // Its own flag and that of its parent kind, when the parent's options exist.
    bool IsEnabled() const;
    bool IsFilterActive() const;
    // The include filter (when active) takes the name; the schema kind's filter
    // (when active) takes the namespace.
    bool PassesFilter(const QString& lookupName, const QString& nameSpace) const;
    bool PassesFilter(const TMetaNamedItem* object) const;
    // The scripts a kind's compare writes.
    enum : int32_t { gsCreate = 0, gsAlter = 1, gsDrop = 2 };
    bool GenerateScripts(int32_t index) const;
    void SetGenerateScripts(int32_t index, bool value);

private:
    TdbcCompareOptions* FOptions = nullptr;
    TdbcFilter* FFilter = nullptr;
    QStringList FExclusionList;
    TdbcFilter* FExclusionFilter = nullptr;
};

// The options of one comparison: the kinds taking part, their properties and
// filters, and the global switches; stored in an INI file.
class TdbcCompareOptions : public TPersistent {
    Q_OBJECT
    Q_PROPERTY(QString SourceSchema MEMBER SourceSchema)
    Q_PROPERTY(QString TargetSchema MEMBER TargetSchema)
    Q_PROPERTY(bool UseDependency MEMBER UseDependency)
    Q_PROPERTY(bool CaseSensitive MEMBER CaseSensitive)
    Q_PROPERTY(bool AnalyzeRenamedObjects MEMBER AnalyzeRenamedObjects)
    Q_PROPERTY(bool AddComments MEMBER AddComments)
    Q_PROPERTY(bool ShowObjectsList MEMBER ShowObjectsList)
    Q_PROPERTY(int Count READ Count)
    Q_PROPERTY(int Capacity READ Capacity WRITE SetCapacity)
    Q_PROPERTY(int EnabledCount READ EnabledCount)
public:
    explicit TdbcCompareOptions(QObject* parent = nullptr);
    ~TdbcCompareOptions() override;

    QString SourceSchema;
    QString TargetSchema;
    bool UseDependency = true;
    bool CaseSensitive = true;
    bool AnalyzeRenamedObjects = false;
    bool AddComments = false;
    bool ShowObjectsList = false;

    int32_t Count() const { return int32_t(FKinds.size()); }
    int32_t Capacity() const { return int32_t(FKinds.capacity()); }
    void SetCapacity(int32_t value);
    int32_t EnabledCount() const;
    TdbcCompareOptionsCollection* Kinds(int32_t index) const
    {
        return FKinds.at(size_t(index)).get();
    }

    void Assign(TPersistent* source) override;
    virtual void RegisterKind(uint8_t kind, const std::vector<uint16_t>& properties,
                              const std::vector<uint16_t>& readOnlyProperties);
    virtual void LoadFromIni(TCustomIniFile& ini, const QByteArray& section);
    virtual void SaveToIni(TCustomIniFile& ini, const QByteArray& section) const;

    TdbcCompareOptionsCollection* AddKind(uint8_t kind, const QString& name);
    TdbcCompareOptionsCollection* FindKind(uint8_t kind) const;
    void ClearKinds();
    void SetParentKind(uint8_t parent, const std::vector<uint8_t>& kinds);
    void SetPropertiesOffered(bool value, uint8_t kind, const std::vector<uint16_t>& properties);

    // The target schema for side 1, the source schema for side 0.
    Q_INVOKABLE void RelSchema(int side, QString& schema) const;
    // True when both schemas are set; otherwise both are cleared.
    Q_INVOKABLE bool Schema2Schema();

private:
    std::vector<std::unique_ptr<TdbcCompareOptionsCollection>> FKinds;
};

} // namespace harlock
