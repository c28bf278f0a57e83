/*
 * Lets tests drive a data frame from an in-memory dataset. OpenTable sets up the frame and reopens
 * it through the base class, while the overrides fill Data and record the page requested. Other
 * overrides count calls, keep texts or return preset values, so a test sets the public fields
 * first, acts, then reads the results back. A helper structure also provides a form storage kept
 * in a temporary directory.
 */
#pragma once
// The data frame over the memory dataset: a small descendant that implements the
// data-access operations, and a placement storage in a store of its own.
#include "dataview/grid/BaseDataFm.h"

#include "metamodel/core/MetaDatabases.h"
#include "platform/db/Fields.h"
#include "platform/db/MemData.h"
#include "widgets/core/FormStorage.h"

#include <QTemporaryDir>

using namespace harlock;

// GoogleTest finds PrintTo through the namespace of its argument type, so it must be declared
// where QString lives, even when Qt is built inside a namespace.
QT_BEGIN_NAMESPACE
inline void PrintTo(const QString& s, std::ostream* os)
{
    *os << '"' << s.toStdString() << '"';
}
QT_END_NAMESPACE

namespace {

// Rows of a "table": ID, NAME, with `count` rows.
void FillPeople(TdxMemData& ds, int count, int offset = 0, int limit = 0)
{
    // Closing and clearing first lets one dataset be refilled; without it a second call would add
    // the five fields again.
    ds.Close();
    ds.ClearFields();
    ds.AddField(QStringLiteral("ID"), ftInteger);
    ds.AddField(QStringLiteral("NAME"), ftString, 30);
    ds.AddField(QStringLiteral("ACTIVE"), ftBoolean);
    ds.AddField(QStringLiteral("LAST NAME"), ftString, 30);
    ds.AddField(QStringLiteral("BORN"), ftDate);
    ds.Open();
    // A limit of 0 means all rows from offset on. With count 10, offset 8 and limit 5 the end is
    // min(10, 13) = 10, giving IDs 9 and 10. The row with ID 2 has null LAST NAME and BORN.
    const int end = limit > 0 ? std::min(count, offset + limit) : count;
    for (int i = offset; i < end; ++i)
        ds.AppendRecord({QVariant(), i + 1, QStringLiteral("Name %1").arg(i + 1), i % 2 == 0,
                         i == 1 ? QVariant() : QVariant(QStringLiteral("O'Brien")),
                         i == 1 ? QVariant() : QVariant(QDate(1990, 1, 1 + i))});
}

class TMemDataFrame : public TBaseDataFrame {
public:
    explicit TMemDataFrame(QWidget* owner = nullptr) : TBaseDataFrame(owner)
    {
        // Answers are used up in order; with none queued the result is -1.
        OnAsk = [this](const QString& text, const QStringList& captions) {
            Questions << text;
            return Answers.empty() ? -1 : Answers.takeFirst();
        };
        OnShowError = [this](const QString& text) { Errors << text; };
    }
    // DestroyData has to run here: by the time the base destructor starts, Data is gone and
    // virtual calls no longer reach these overrides.
    ~TMemDataFrame() override { DestroyData(); }

    TdxMemData Data;
    QString Sql;
    int Rows = 3;
    int Total = -1; // what the server would count
    int RowsAffected = 7;
    bool Transaction = false;
    int Commits = 0, Rollbacks = 0, Sorts = 0, DetailSorts = 0;
    QList<int> Answers;
    QStringList Questions, Errors;
    // A freed set turns to null here but keeps its entry, so the size still counts the sets
    // created.
    std::vector<QPointer<TdxMemData>> LevelSets;
    int FreedLevelSets = 0;
    QMap<QString, QStringList> Links; // field -> referencing tables
    int PageOffset = -1, PageLimit = -1;
    bool PageAll = false;

    // A table editor's frame on the table PEOPLE with `rows` rows, `total` counted.
    void OpenTable(TManagerDatabase& database, int rows, int total)
    {
        SetHost(hkTableEditor, nullptr);
        SetDatabase(&database);
        SetTableName(QStringLiteral("PEOPLE"));
        Rows = rows;
        Total = total;
        ReopenTableData(false);
    }

    using TBaseDataFrame::FormatFilterValue;
    using TBaseDataFrame::QuoteFilterFieldNames;

protected:
    TDataSet* GetDataSet() const override { return const_cast<TdxMemData*>(&Data); }
    void DoOpenDataSet(TDataSet* ds) override
    {
        if (ds == &Data) {
            FillPeople(Data, Rows);
            return;
        }
        ds->Open();
    }
    void ExecuteQuery(TDataSet* ds) override { DoOpenDataSet(ds); }
    void OpenTableQuery(bool selectAll) override
    {
        // The frame's offset and limit are recorded even when selectAll makes the fill use 0 and 0
        // instead. Otherwise Rows 10, offset 4 and limit 3 yield IDs 5 to 7.
        PageAll = selectAll;
        PageOffset = Offset();
        PageLimit = Limit();
        HookDataSetEvents(&Data, true);
        FillPeople(Data, Rows, selectAll ? 0 : Offset(), selectAll ? 0 : Limit());
        AfterOpen(&Data);
        FinishOpen();
    }
    void ApplySorting() override { ++Sorts; }
    void DetailSortingChanged(TGridView&) override { ++DetailSorts; }
    TDataSet* CreateLevelDataSet(const QString& sql) override
    {
        // The set is returned unopened and without rows; its query text stays readable through the
        // sql property.
        auto* ds = new TdxMemData(this);
        ds->AddField(QStringLiteral("PERSON_ID"), ftInteger);
        ds->AddField(QStringLiteral("NOTE"), ftString, 20);
        ds->setProperty("sql", sql);
        LevelSets.push_back(ds);
        return ds;
    }
    void FreeLevelDataSet(TDataSet* ds) override
    {
        ++FreedLevelSets;
        delete ds;
    }
    QString GetTableKeyFields(const QString& table) override
    {
        return table + QStringLiteral("_ID");
    }
    QString GetQueryKeyFields(const QString&) override
    {
        throw Exception(QStringLiteral("no keys"));
    }
    void SetMasterSource(TDataSet* ds, TDataSource* source) override
    {
        ds->setProperty("master", source != nullptr);
    }
    QString GetSQLText(TDataSet*) override { return Sql; }
    void SetSQLText(TDataSet*, const QString& text) override { Sql = text; }
    bool InTransaction() override { return Transaction; }
    int GetRowsAffected() override { return RowsAffected; }
    int GetRecordCount() override { return Total; }
    void Commit() override
    {
        ++Commits;
        TBaseDataFrame::Commit();
    }
    void Rollback() override
    {
        ++Rollbacks;
        TBaseDataFrame::Rollback();
    }
    void FinishTransactionSilently() override { Transaction = false; }
    void GetLinkedTables(const QString&, const QString& field, QStringList& tables,
                         QStringList& fields, QStringList& masters) override
    {
        tables = Links.value(field);
        fields.clear();
        masters.clear();
        // The three lists stay parallel: ID linked to tables A and B gives PERSON_ID twice and ID
        // twice. A field that is not in Links leaves all three empty.
        for (int i = 0; i < tables.size(); ++i) {
            fields << QStringLiteral("PERSON_ID");
            masters << field;
        }
    }
};

// A placement storage in a store of its own.
struct TTempStorage {
    // Declared before Storage so that it is destroyed after it: the directory must outlast the
    // storage whose registry file lies inside.
    QTemporaryDir Dir;
    TFormStorage Storage;
    TTempStorage()
    {
        Storage.SetRegistryFile(Dir.filePath(QStringLiteral("registry.sqlite")));
        Storage.SetIniFileName(QStringLiteral("\\Software\\Test"));
        Storage.SetIniSection(QStringLiteral("Frame"));
    }
};

inline QString RootFilterText(TBaseDataFrame& frame)
{
    return frame.RootView()->Filter()->FilterText();
}

} // namespace
