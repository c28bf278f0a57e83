#pragma once

#include "reports/HTMLReport.h"

#include <QHash>
#include <QList>
#include <QString>

#include <map>

namespace harlock {

class TIFDatabase;
class TIFForeign;
class TIFTrigger;
class TMetaObject;

// The InterBase/Firebird HTML report of one database: the chosen kinds' objects from the
// object model, a section folder per kind with its index page, and one page per object.
class TibHTMLReport : public THTMLReport {
public:
    // Connects the database when it is not connected; a failure propagates.
    explicit TibHTMLReport(TIFDatabase* database);
    ~TibHTMLReport() override;

    TIFDatabase* Database() const { return FDatabase; }
    // The objects listed for a kind (after a run).
    int ListCount(THTMLReportObjectType kind) const;

protected:
    void WriteReport() override;
    QString GetTitle() override;

private:
    struct TEntry {
        QString Name;
        TMetaObject* Object = nullptr;
    };
    using TList = QList<TEntry>;

    bool Selected(THTMLReportObjectType kind) const { return ObjectTypes.test(size_t(kind)); }
    TList& List(THTMLReportObjectType kind) { return FLists[kind]; }
    // The page of an object this run writes, else empty (the name then shows as text).
    QString LinkPage(THTMLReportObjectType kind, const QString& name) const;
    static QString SectionName(THTMLReportObjectType kind);
    // A cell that links to the named object's page in its section's folder.
    void WriteObjectLinkCell(THTMLWriter& w, THTMLReportObjectType kind, const QString& name) const;

    void AddObject(THTMLReportObjectType kind, TMetaObject* object);
    void LoadCollection(THTMLReportObjectType kind, int collectionKind);
    void LoadTableParts(THTMLReportObjectType kind);
    void LoadTriggers();

    void WriteMainIndex(THTMLWriter& w);
    struct TColumn {
        const char* Width;
        const char* Caption;
    };
    using TRowWriter = std::function<void(THTMLWriter& w, const TEntry& entry)>;
    void WriteSection(THTMLReportObjectType kind, const QString& width,
                      const QList<TColumn>& columns, const TRowWriter& row);
    void WriteSectionRows(THTMLReportObjectType kind, const TRowWriter& row, THTMLWriter& w);
    void WriteObjectPage(THTMLReportObjectType kind, THTMLWriter& w, const TEntry& entry);

    void WriteDescription(THTMLWriter& w, const QString& caption, const TEntry& entry);
    void WriteDefinition(THTMLWriter& w, TMetaObject* object);
    void WriteParameters(THTMLWriter& w, const QString& caption, const TEntry& entry);
    void WriteTriggerTable(THTMLWriter& w, const QList<TIFTrigger*>& triggers, const QString& owner,
                           const QString& ownerName);
    void WriteTablePage(THTMLWriter& w, const TEntry& entry);
    void WriteViewPage(THTMLWriter& w, const TEntry& entry);
    void WriteReferenceHeader(THTMLWriter& w);
    void WriteReferenceRow(THTMLWriter& w, const QString& table, TIFForeign* key);
    QString DomainDefault(const QByteArray& domain);

    TIFDatabase* FDatabase;
    std::map<THTMLReportObjectType, TList> FLists;
    // The kind (table or view) and name of each listed trigger's relation.
    QHash<TMetaObject*, std::pair<THTMLReportObjectType, QString>> FTriggerOwners;
};

} // namespace harlock
