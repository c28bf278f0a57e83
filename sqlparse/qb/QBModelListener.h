#pragma once

namespace harlock {

class TQBJoinDef;
class TQBTableDef;

// Follows the tables and joins of a parser's model: told when a caller announces one it
// added, and before Delete frees one. A model filled from a statement's text or cleared as a
// whole tells nothing: whoever parses or clears rebuilds what follows the model.
class TQBModelListener {
public:
    virtual ~TQBModelListener() = default;
    virtual void TableAdded(TQBTableDef*) {}
    virtual void TableRemoving(TQBTableDef*) {}
    virtual void JoinAdded(TQBJoinDef*) {}
    virtual void JoinRemoving(TQBJoinDef*) {}
};

} // namespace harlock
