#pragma once

#include "objeditors/BaseCreateViewFromTableF.h"

namespace harlock {

class TfmViewFromTable : public TfmBaseViewFromTable {
    Q_OBJECT
public:
    explicit TfmViewFromTable(QWidget* parent = nullptr);

    void SetDatabase(TIFDatabase* database) override;
    void SetTableName(const QString& name) override;
    void PrepareToShow() override;

    TMetaNamedItemCollection* GetObjectCollection() const override;
    int32_t GetObjectGroup() const override;
    TMetaItemsCollection* GetSourceColumns() const override;
    void AddColumnNode(TcxTreeList* list, TMetaObject* column, bool ticked, int stateImage) override;
    QString GetActivePartCaption() const override;
    void BuildStatements(TIFCompileSequence& sequence) override;
    bool ApplyObjects(TIFCompileSequence& sequence) override;

    QString BuildWhereClause() override;
    void GenerateInsertTrigger() override;
    void GenerateUpdateTrigger() override;
    void GenerateDeleteTrigger() override;
    void GenerateViewText() override;

    // The quoted name of a view trigger of the part: its template filled with the view name,
    // unique among the table and database triggers.
    QString MakeTriggerName(int part);
    // The source table's key columns: its primary key, else its first unique constraint.
    QStringList KeyFields();

private:
    QStringList FKeyFields;
    bool FKeyRead = false;
};

// The view dialog over a table; true when it ended with OK.
bool CreateViewFromTable(TIFDatabase* database, const QString& tableName);
// Over a table or a selectable procedure.
bool CreateViewFromObject(TIFDatabase* database, const QString& name, bool fromProcedure);
// Registers the dialog ("CreateViewFromTable") and the command that runs it from a table or
// a procedure ("CreateViewFromObject": request "Database", "Name", "Kind"; "Changed" out).
void InstallViewFromTable();

} // namespace harlock
