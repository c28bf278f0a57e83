#pragma once

// A key's ordered choice of a table's columns through the two-list fields frame.

#include "subeditors/ConstrEditFm.h"

#include <QStringList>

namespace harlock {

class TfrmFieldsAdd;

class TKeyEditFrame : public TConstrEditFrame {
    Q_OBJECT
public:
    explicit TKeyEditFrame(QWidget* parent = nullptr);

    TMetaDatabase* GetDatabase() const override;
    void GetTableName(QString& name) const override;
    void SetDatabase(TMetaDatabase* database) override;
    // Lists the table's columns (of the bound database, a project's included) when the
    // name differs from the frame's.
    void SetTableName(const QString& name) override;

    // SetDatabase, SetTableName, parent panel, SelectFields.
    void Init(QWidget* panel, TMetaDatabase* database, const QStringList* fields,
              const QString& tableName);
    // Moves each named column, in order, into the included list; unknown names are skipped.
    void SelectFields(const QStringList* fields);
    // The included columns in their shown order.
    const QStringList& GetSelectedFields();

    void frmFieldsdlFieldsListItemAdded(QObject* sender);

    QWidget* paFields = nullptr;
    TfrmFieldsAdd* frmFields = nullptr;

private:
    QStringList FSelected;
};

} // namespace harlock
