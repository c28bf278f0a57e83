#pragma once

namespace harlock {

class TQBJoinDef;
class TQBTableDef;

// Follows the tables and joins of a parser's model: told when a caller announces one it
// added or changed, and before Delete frees one. A model cleared as a whole, as before it is
// filled from a statement's text, tells only that: whoever parses or clears rebuilds what
// follows the model.
class TQBModelListener {
public:
    virtual ~TQBModelListener() = default;
    virtual void TableAdded(TQBTableDef*) {}
    virtual void TableRemoving(TQBTableDef*) {}
    virtual void JoinAdded(TQBJoinDef*) {}
    virtual void JoinRemoving(TQBJoinDef*) {}
    // The join's kind or operator changed.
    virtual void JoinChanged(TQBJoinDef*) {}
    // Every table and join went at once, none told by itself.
    virtual void ModelCleared() {}
};

} // namespace harlock
