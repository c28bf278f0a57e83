#pragma once

// The edits a user makes in the query builder's diagram, written into a parser's model in one
// place. Each edit tells the model's listeners, and the diagram follows what they are told.

#include <QString>

#include <cstdint>

namespace harlock {

class TQBJoinDef;
class TQBSelectParser;
class TQBTableDef;

// One side of a join: the table's alias (its name when it has none) and the column.
struct TQBJoinEnd {
    QString Alias;
    QString Field;
};

class TQBModelCommands {
public:
    explicit TQBModelCommands(TQBSelectParser* parser) : FParser(parser) {}

    // A table of that name, with the alias when one is given; kind qbtkProcedure for a procedure.
    TQBTableDef* AddTable(const QString& name, const QString& alias, uint8_t kind);
    // The table and the joins that name it.
    void RemoveTable(TQBTableDef* table);

    // The model's join of the two columns, either way round; none when it has none.
    TQBJoinDef* FindJoin(const TQBJoinEnd& left, const TQBJoinEnd& right) const;
    // A join of the two columns, told to the listeners before its tables are bound: an alias
    // that names no table ("Cannot bind JOIN expression") raises after the listeners were
    // told. A join the model holds already, either way round, is told again and answered.
    TQBJoinDef* AddJoin(const TQBJoinEnd& left, const TQBJoinEnd& right, uint8_t kind);
    void RemoveJoin(TQBJoinDef* join);
    // The kind of every join between the join's two tables (mirrored for one that names them
    // the other way round), and the join's own operator; each join that changed is told.
    void ChangeJoin(TQBJoinDef* join, uint8_t kind, const QString& op);

private:
    TQBSelectParser* FParser;
};

} // namespace harlock
