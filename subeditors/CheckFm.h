#pragma once

// The frame of a check constraint: its condition in an SQL editor.

#include "subeditors/ConstrEditFm.h"

namespace harlock {

class TEditFrame;

class TCheckFrame : public TConstrEditFrame {
    Q_OBJECT
public:
    explicit TCheckFrame(QWidget* parent = nullptr);

    // The editor gets the database for highlighting and completion.
    void SetDatabase(TMetaDatabase* database) override;
    // Database, owner table, parent panel; the condition is put in when it differs.
    void Init(QWidget* panel, TMetaDatabase* database, const QString& tableName,
              const QString& condition);
    // The condition without leading and trailing blanks and line breaks.
    QString GetCondition() const;

    TEditFrame* frmSource = nullptr;
};

} // namespace harlock
