#pragma once

// The InterBase/Firebird column order dialog: the new order becomes column positions, applied
// at once (from the explorer) or left pending (from a table editor).

#include "subeditors/BaseReorderColumnsF.h"

namespace harlock {

class TfmIFReorder : public TfmBaseReorder {
    Q_OBJECT
public:
    explicit TfmIFReorder(bool applyNow = false, QWidget* parent = nullptr);

    void ApplyColumnOrder(TIFTable* table, const QStringList& names) override;
    bool ApplyNow() const { return FApplyNow; }

private:
    bool FApplyNow = false;
};

// Opens the dialog on the table; true when it closed with OK on a changed order. An open
// editor of the table with unsaved changes is saved first when the user agrees (No ends
// the reorder, nothing changes).
bool ReorderTableColumns(const QString& tableName, TIFDatabase* database, bool applyNow);
// Registers "ReorderColumns": the table by name, Pending keeps the order for the table editor.
void InstallReorderColumns();

} // namespace harlock
