#pragma once

// The InterBase/Firebird flavour of the query builder controls: every query gets the
// dialect's parser, the full control carries the SQL dialect and the server kind.

#include "querybuilder/QBWindow.h"
#include "sqlparse/qb/QBIBParser.h"

namespace harlock {

// One query of the InterBase/Firebird builder.
class TIBQueryBuilder : public TCustomQueryBuilder {
    Q_OBJECT
public:
    explicit TIBQueryBuilder(QWidget* parent = nullptr);

    // Also list the unticked columns of the boxes (set by the full control).
    bool ListUnselectedColumns = false;
    // The query's result columns, each once: selected output columns of the tables that have
    // a box (alias when it differs from the name, else alias-or-name "." column).
    void ListQueryColumns(QStringList& list) const;

    // Drops of other controls go to the full control's handlers, at work-area points.
    void DragOver(QDropEvent* event, const QPoint& point, bool& accept) override;
    void DragDrop(QDropEvent* event, const QPoint& point) override;
    // A procedure box's input parameter row was entered: the full control's event.
    void ParameterValue(TQBFloatBox* box, TQBListItem* row) override;

protected:
    // The base renaming; then an ORDER BY entry that took the new alias names the column again.
    void SetFieldAlias(const QString& text, const QString& oldName, QString& newName) override;
};

class TInterBaseQueryBuilder : public TFullQueryBuilder {
    Q_OBJECT
    Q_PROPERTY(int SQLDialect READ SQLDialect WRITE SetSQLDialect)
    Q_PROPERTY(int SQLServer READ SQLServer WRITE SetSQLServer)
public:
    explicit TInterBaseQueryBuilder(QWidget* parent = nullptr);

    // Read from the full control's own parser; written there and to every open query.
    uint8_t SQLDialect() const;
    void SetSQLDialect(uint8_t value);
    // The full control's own parser only; the queries keep qssDontCare.
    uint8_t SQLServer() const;
    void SetSQLServer(uint8_t value);

    static std::unique_ptr<TQBSelectParser> CreateParser();

    // A drag of source over a query's work area, and its drop at an area point.
    std::function<bool(QObject* source)> OnDragOver;
    std::function<void(QObject* source, const QPoint& areaPoint)> OnDragDrop;
    // The user entered an input parameter row of a procedure box.
    std::function<void(TQBFloatBox* box, TQBListItem* row)> OnEnterProcParameter;
};

} // namespace harlock
