#pragma once

// The key frame that fills its parent: the columns of an index, a primary or unique key.

#include "subeditors/KeyEditFm.h"

namespace harlock {

class TPrimaryFrame : public TKeyEditFrame {
    Q_OBJECT
public:
    explicit TPrimaryFrame(QWidget* parent = nullptr);
};

// Makes the frame when the variable is empty: owned by owner, Init with the panel, the
// database, the chosen columns and the table; the column chooser becomes the owner form's
// active control when shown. A variable that holds a frame keeps it.
void CreatePrimaryFrame(TPrimaryFrame*& frame, QWidget* owner, QWidget* panel,
                        const QStringList* fields, const QString& tableName,
                        TMetaDatabase* database);

} // namespace harlock
