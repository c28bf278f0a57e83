#pragma once

#include "ibmodel/IBFields.h"
#include "ibmodel/IBPsqlObjects.h"
#include "ibmodel/IBTriggers.h"

#include <QString>
#include <QStringList>

#include <memory>

namespace harlock {

// Statement kind codes of view statements.
constexpr int sCreatingView = 50;
constexpr int sDroppingView = 51;
constexpr int sAlteringView = 52;

// A view: its SELECT as body, the header from its columns, its columns and triggers.
class TIFView : public TIFExecutiveMetaItem {
    Q_OBJECT
    Q_PROPERTY(QString FieldCommaList READ GetFieldCommaList WRITE SetFieldCommaList)
public:
    // Modification kind of a new column list (the text carries the list).
    static constexpr uint8_t mkFieldList = 10;
    static constexpr uint8_t mkSubStatement = 5;

    explicit TIFView(TCollection* collection = nullptr);
    ~TIFView() override;

    TIFFields* GetFields() const { return FFields.get(); }
    // Copies the columns when they differ and rebuilds the header.
    void SetFields(TIFFields* fields);
    TIFTriggers* GetTriggers() const { return FTriggers; }
    void SetTriggers(TIFTriggers* triggers);
    QString GetFieldCommaList() const;
    void SetFieldCommaList(const QString& list);
    QStringList ColumnNames() const;
    // A definition that gives the right columns without depending on anything.
    QString GetStubDDL(bool alter);
    // Prepares the select on the server: ekGood, or ekBad with the server's message
    // and position in the precompiler error. Fills the column origins.
    bool Validate();
    // Per column, the relation "." field it shows (its name for an expression), as the
    // last check found; empty before one.
    QStringList ColumnOrigins() const;

    bool IsModified() const override;
    void ClearModifications(bool keep) override;
    void LoadFrom(TMetaObject* source) override;
    void Invalidate() override;
    QString GetDescriptionSQL(bool asParameter) override;
    bool HasPendingComment() const override;
    void GetDropSQLFor(const QByteArray& name, QString& text) override;
    void GetAlterSQL(QString& text) override;
    TMetaItemsCollection* GetSubCollection(const QMetaObject* itemClass) const override;
    void AfterLoad(TIFMetaItem* source) override;
    void GetCreateSQL(QString& text) override;
    void GetSubCommentsSQL(QString& text) override;
    TIFMetaItem* LoadFromQuery(TFIBQuery& query, int mode) override;
    bool SupportsGrants() override { return true; }
    void BuildHeader(QStringList& lines) override;

private:
    void Emit(QString& script, int kind, const QString& sql, const QString& objectName = {});
    void MoveStatements(TIFCompileSequence* from);
    bool ColumnsChangedScan();

    std::unique_ptr<TIFFields> FFields;
    TIFTriggers* FTriggers = nullptr; // owned as a child
    bool FColumnsChanged = false;
    bool FColumnsPending = false; // loaded from a row, the columns not yet in
};

// The views of a database.
class TIFViews : public TIFTypedItemsCollection<TIFView> {
    Q_OBJECT
public:
    explicit TIFViews(QObject* owner);

    // Empties the list and adds every view name in collection order.
    void GetNames(QStringList& list);
    void GetRefreshQuery(const QByteArray& name, const QByteArray& ownerName,
                         TRefreshRequest& request) override;
    TIFMetaItem* CreateItemFromQuery(TFIBQuery& query, int mode) override;
    uint32_t GetSubObjectKinds() const override;
};

// Prepares a view's select on the columns' database (WITH CHECK OPTION cut off). A
// server error fills the error with its message and, when found, its line and column.
bool DescribeViewColumns(TIFDatabase* database, const QString& select, TPrecompilerError& error);
// The database a select is described on: a project's connected source, else the database.
TIFDatabase* DescribingDatabase(TIFDatabase* database);

} // namespace harlock

namespace harlock {

// Prepares the select on the database (a project's connected source) and brings the
// columns in line. Without refill each column takes the origin of the result column at
// its place. With refill each result column is found among the columns by its origin
// (relation "." field, else its name) or made anew, with the type of the column it
// reads or of the expression; columns beyond the result are removed.
bool DescribeViewColumns(TIFDatabase* database, TIFFields& columns, const QString& select,
                         TPrecompilerError& error, bool refill);

// Brings a view's columns in line with its edited source: the body may hold the whole
// CREATE VIEW statement, else the header gives the declared column names. A leading
// comment of the body is cut off into leadingComment; hasStar tells whether the select
// reads "*". dependencies holds the relations the columns were made from and receives
// those the select reads: when they differ the columns are rebuilt from the select;
// otherwise, with as many declared names as columns, the columns keep their types and
// take the declared names. An offline project without its source takes the declared
// names as columns. On success the header is rebuilt and the body holds the select; a
// declared column list of another length than the select list is an error.
bool UpdateViewFromSource(TIFDatabase* database, QString& viewName, QStringList& header,
                          TPrecompilerError& error, bool& hasStar, QStringList& body,
                          QString& leadingComment, TIFFields& columns, QStringList& dependencies);

} // namespace harlock

namespace harlock {

struct TParsedReference;

// The relations and procedures a view's select reads that are not yet among its
// dependencies, each with its object type (procedures on Firebird 2.5 and later);
// names of no such object are left out. Nothing is precompiled: the answer is false,
// as for the other checks that build no text.
bool CheckViewDependencies(TIFView* view, QList<TParsedReference>& names, TPrecompilerError& error);

} // namespace harlock
