/*
 * Answers the wizard's questions from the rdb$ system tables through QueryRows, and finds a
 * query's columns by opening it in OpenProbe. AddForeignKeyItems lists the keys that join a detail
 * table to the one MasterTable names, and ApplyForeignKey turns one key into column links. Without
 * a connected database the catalogue reads give empty results, while OpenProbe throws when there
 * is no database object to open on.
 */
#include "dataview/run/IBAddGridLevelF.h"

#include "dataview/run/IBDataFm.h"
#include "ibmodel/IBMeta.h"
#include "ibmodel/IBNames.h"
#include "platform/db/FIBDataSet.h"
#include "platform/db/Fields.h"
#include "platform/fib/FibTransaction.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGuiApplication>
#include <QListWidget>
#include <QTreeWidget>

namespace harlock {

namespace {

// Foreign keys of a table with the table they reference.
const char* const ForeignKeysSql =
    "select a.rdb$constraint_name, c.rdb$relation_name, a.rdb$relation_name "
    "from rdb$relation_constraints a "
    "join rdb$ref_constraints b on b.rdb$constraint_name = a.rdb$constraint_name "
    "join rdb$relation_constraints c on c.rdb$constraint_name = b.rdb$const_name_uq "
    "where a.rdb$constraint_type = 'FOREIGN KEY' ";

} // namespace

TfmIBAddGridLevel::TfmIBAddGridLevel(QWidget* parent) : TfmBaseAddGridLevel(parent) {}

// Null when FDatabase is unset or is not a TIFDatabase, so callers must allow for it.
TIFDatabase* TfmIBAddGridLevel::Database() const
{
    return qobject_cast<TIFDatabase*>(FDatabase);
}

QString TfmIBAddGridLevel::QuoteObjectName(const QString& name) const
{
    if (TIFDatabase* db = Database())
        return QuoteName(db, name);
    return TfmBaseAddGridLevel::QuoteObjectName(name);
}

// The table recorded for the master level wins; the focused item's text serves only when the level
// has no recorded table. Empty when nothing is focused either.
QString TfmIBAddGridLevel::MasterTable() const
{
    if (TGridLevel* master = MasterLevel(); master && FLevelInfos)
        if (const TLevelInfo* info = FindByLevel(*FLevelInfos, master); info && !info->TableName.isEmpty())
            return info->TableName;
    return tlLevels->currentItem() ? tlLevels->currentItem()->text(0) : QString();
}

void TfmIBAddGridLevel::FillTableList()
{
    cbDetailTable->clear();
    const QString master = MasterTable();
    QStringList tables;
    try {
        // The foreign-key list needs a focused master and a ticked, enabled box; otherwise every
        // non-system relation except the master is offered.
        if (!tlLevels->currentItem() || !chByForeignKeys->isEnabled() ||
            !chByForeignKeys->isChecked()) {
            for (const QStringList& row :
                 QueryRows(Database(), QStringLiteral("select rdb$relation_name from rdb$relations "
                                                      "where coalesce(rdb$system_flag, 0) = 0 "
                                                      "order by 1")))
                if (row.value(0) != master)
                    tables << row.value(0);
        } else {
            QGuiApplication::setOverrideCursor(Qt::WaitCursor);
            // Restores the cursor in its destructor, so a query that throws does not leave the
            // wait cursor on.
            struct TRestore {
                ~TRestore() { QGuiApplication::restoreOverrideCursor(); }
            } restore;
            for (const QStringList& row :
                 QueryRows(Database(),
                           QString::fromLatin1(ForeignKeysSql) +
                               QStringLiteral("and c.rdb$relation_name = :P0 order by 3"),
                           {master}))
                if (!tables.contains(row.value(2)))
                    tables << row.value(2);
        }
    } catch (const Exception& e) {
        // QueryRows throws before any name is added, so after an error the combo box is left
        // empty.
        if (OnError)
            OnError(e.Message());
    }
    cbDetailTable->addItems(tables);
}

void TfmIBAddGridLevel::AddForeignKeyItems(const QString&, const QString& tableName)
{
    const QList<QStringList> keys =
        QueryRows(Database(),
                  QString::fromLatin1(ForeignKeysSql) +
                      QStringLiteral("and a.rdb$relation_name = :P0 and c.rdb$relation_name = :P1 "
                                     "order by 1"),
                  {tableName, MasterTable()});
    for (const QStringList& key : keys)
        AddForeignKeyItem(key.value(0));
    // The keys come ordered by constraint name, so the first by name supplies the initial links.
    if (!keys.isEmpty())
        ApplyForeignKey(keys.first().value(0));
}

// Replaces the current links with one per key column, master column first. A two-column key (A, B)
// that references (X, Y) gives the links X-A and Y-B, because segments are joined on equal
// positions.
void TfmIBAddGridLevel::ApplyForeignKey(const QString& name)
{
    tlLinks->clear();
    // Key columns by position, against the referenced key's columns.
    const QList<QStringList> pairs = QueryRows(
        Database(),
        QStringLiteral("select ms.rdb$field_name, ds.rdb$field_name "
                       "from rdb$relation_constraints a "
                       "join rdb$ref_constraints b on b.rdb$constraint_name = a.rdb$constraint_name "
                       "join rdb$relation_constraints c on c.rdb$constraint_name = b.rdb$const_name_uq "
                       "join rdb$index_segments ds on ds.rdb$index_name = a.rdb$index_name "
                       "join rdb$index_segments ms on ms.rdb$index_name = c.rdb$index_name "
                       "and ms.rdb$field_position = ds.rdb$field_position "
                       "where a.rdb$constraint_name = :P0 and a.rdb$relation_name = :P1 "
                       "order by ds.rdb$field_position"),
        {name, GetTableName()});
    for (const QStringList& pair : pairs)
        AddLink(pair.value(0), pair.value(1));
}

void TfmIBAddGridLevel::OpenProbe(const QString& sql, QStringList* fields)
{
    TIFDatabase* db = Database();
    if (!db || !db->GetFIBDatabase())
        throw Exception(tr("Database is not connected"));
    TFIBTransaction tr;
    tr.SetDefaultDatabase(db->GetFIBDatabase());
    tr.SetTRParams(db->DataTransactProps());
    TpFIBDataSet ds;
    ds.SetDatabase(db->GetFIBDatabase());
    ds.SetTransaction(&tr);
    ds.SetSelectSQLText(sql);
    // Started outside the try block: if the start itself fails, there is nothing to roll back.
    tr.StartTransaction();
    try {
        ds.Open();
        if (fields) {
            const std::vector<TField*>& all = ds.Fields();
            for (size_t i = 0; i < all.size(); ++i) {
                // Only the last field can be left out, and only when it is both invisible and a
                // string; a hidden field elsewhere is kept.
                const bool hiddenKey = i + 1 == all.size() && !all[i]->Visible() &&
                                       all[i]->DataType() == ftString;
                if (!hiddenKey)
                    *fields << all[i]->FieldName();
            }
        }
        ds.Close();
        // Rolled back rather than committed, so changes made by a selectable procedure in the
        // statement do not stay.
        tr.Rollback();
    } catch (...) {
        // The failure may have ended the transaction already, so only an active one is rolled back
        // before the error goes on.
        if (tr.Active())
            tr.Rollback();
        throw;
    }
}

void TfmIBAddGridLevel::FillDetailFieldsFromQuery(const QString& sql)
{
    tlDetailFields->clear();
    // For example, "select A from T order by A" is opened as "select A from T WHERE (0 = 1) order
    // by A".
    const QString probe = ZeroRowsProbe(sql);
    QStringList fields;
    try {
        OpenProbe(probe, &fields);
    } catch (const Exception&) {
        if (probe == sql)
            throw;
        // The rewritten text may fail where the original works, so the original is tried next.
        // Names gathered before a late failure are dropped first, or they would appear twice.
        fields.clear();
        OpenProbe(sql, &fields);
    }
    tlDetailFields->addItems(fields);
    if (tlDetailFields->count() > 0)
        tlDetailFields->setCurrentRow(0);
}

void TfmIBAddGridLevel::CheckParamQuery(const QString& sql)
{
    // The statement is opened as written, without the added condition; a failure reaches the
    // caller as an exception.
    OpenProbe(sql, nullptr);
}

QStringList TfmIBAddGridLevel::GetTableColumns(const QString& tableName)
{
    QStringList columns;
    for (const QStringList& row :
         QueryRows(Database(),
                   QStringLiteral("select rdb$field_name from rdb$relation_fields "
                                  "where rdb$relation_name = :P0 order by rdb$field_position"),
                   {tableName}))
        columns << row.value(0);
    return columns;
}

// Compares with the name as stored, so case matters: a table created without quotes is found only
// in upper case. Also false when the database is not connected.
bool TfmIBAddGridLevel::TableExists(const QString& tableName)
{
    return !QueryRows(Database(),
                      QStringLiteral("select 1 from rdb$relations where rdb$relation_name = :P0"),
                      {tableName})
                .isEmpty();
}

} // namespace harlock
