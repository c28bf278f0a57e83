#pragma once

#include "objeditors/BaseCreateProcFromTableF.h"

namespace harlock {

class TIFKey;
class TSUIDTemplates;

class TfmProcFromTable : public TfmBaseProcFromTable {
    Q_OBJECT
public:
    explicit TfmProcFromTable(QWidget* parent = nullptr);

    void SetDatabase(TIFDatabase* database) override;
    void SetTableName(const QString& name) override;
    TMetaNamedItemCollection* GetObjectCollection() const override;
    int32_t GetObjectGroup() const override;
    QString GetColumnTypeText(TMetaObject* column) const override;
    void AddColumn(TMetaObject* column, int lastIndex) override;
    void BuildStatements(TIFCompileSequence& sequence) override;

    void GenerateDeleteProcedure() override;
    void GenerateInsertProcedure() override;
    void GenerateSelectProcedure() override;
    void GenerateUpdateProcedure() override;

    // The table's key: its primary key, else its first unique constraint.
    QStringList KeyFields() const { return FKeyFields; }
    bool KeyIsPrimary() const { return FKeyPrimary; }

private:
    using TProcedureText = QString (*)(const QString& body, const QList<TGenColumn>& columns,
                                       const QString& name, const QString& table);

    QString Quoted(int part) const;
    // Shows in the part's editor what generate makes of the template's body, the part's
    // ticked columns and its name.
    void ShowProcedure(int part, TProcedureText generate, QString TSUIDTemplates::*body);
    QStringList FKeyFields;
    bool FKeyPrimary = false;
    bool FHasKey = false;
};

// The procedures dialog for a table; true when it ended with OK.
bool CreateProceduresFromTable(TIFDatabase* database, const QString& tableName);
// Registers the dialog ("CreateProcFromTable") and the explorer's command
// ("CreateSIUDProcedures": request "Database", "Name"; "Changed" out).
void InstallProcFromTable();

} // namespace harlock
