#pragma once

// The frame of a foreign key: its own columns, the referenced table with its columns and
// the delete and update rules.

#include "ibmodel/IBGlobal.h"
#include "subeditors/KeyEditFm.h"

class QLabel;

namespace harlock {

class TcxComboBox;
class TcxTreeListComboBox;

class TForeignFrame : public TKeyEditFrame {
    Q_OBJECT
public:
    // The image of a table node in the drop-down.
    static constexpr int TableImage = 2;

    explicit TForeignFrame(QWidget* parent = nullptr);

    // A new database resets the rules and refills the table drop-down.
    void SetDatabase(TMetaDatabase* database) override;
    // Binds the frame: database, owner table, parent panel, referenced table, the key and
    // referenced columns, then the two rules. The referenced table's primary key is not
    // looked at while binding.
    void Init(QWidget* panel, TMetaDatabase* database, const QStringList& keyFields,
              const QStringList& refFields, const QString& tableName, const QString& refTableName,
              TIFRIAction deleteRule, TIFRIAction updateRule);
    // The columns of the chosen table in the referenced list; outside a bind the table's
    // primary key columns are included.
    void cbTablesPropertiesChange();

    QStringList GetRefFields() const;
    QString GetRefTableName() const;
    TIFRIAction GetDeleteRule() const;
    TIFRIAction GetUpdateRule() const;
    bool Loading() const { return FLoading; }

    QWidget* paReference = nullptr;
    QLabel* laForeignTable = nullptr;
    TcxTreeListComboBox* tlcTables = nullptr;
    TfrmFieldsAdd* frmForeignFields = nullptr;
    QLabel* laOnDeleteRule = nullptr;
    TcxComboBox* cbDelete = nullptr;
    QLabel* laOnUpdateRule = nullptr;
    TcxComboBox* cbUpdate = nullptr;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void FillTables();
    void LayoutParts();
    QWidget* FTableRow = nullptr;
    QWidget* FRulesRow = nullptr;
    bool FLoading = false;
};

} // namespace harlock
