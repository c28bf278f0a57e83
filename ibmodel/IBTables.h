#pragma once

#include "ibmodel/IBConstraints.h"
#include "ibmodel/IBFields.h"
#include "ibmodel/IBIndices.h"
#include "metamodel/core/MetaObjects.h"

#include <QString>

#include <memory>

namespace harlock {

class TIFDatabase;

enum TIFTempTableType : int { tttNonTemp = 0, tttExternal, tttDelete, tttPreserve };

// A table with its columns, indices and constraints: read from the system
// tables, its complete definition and its drop.
class TIFTable : public TMetaItem {
    Q_OBJECT
    Q_PROPERTY(int TemporaryType READ TemporaryTypeValue)
public:
    static constexpr int sCreatingTable = 23;
    static constexpr uint8_t mkTemporaryType = 10;
    static constexpr uint8_t mkTableComment = 12;

    explicit TIFTable(TCollection* collection = nullptr);
    ~TIFTable() override;

    TIFTempTableType TemporaryType() const { return FTemporaryType; }
    int TemporaryTypeValue() const { return FTemporaryType; }
    void SetTemporaryType(TIFTempTableType value);
    static QString TemporaryTypeText(TIFTempTableType type);
    QString ExternalFile() const { return FExternalFile; }

    TIFFields* GetFields() const { return FFields.get(); }
    TIFIndices* GetIndices() const { return FIndices.get(); }
    TIFConstraints* GetConstraints() const { return FConstraints.get(); }
    TIFField* FindField(const QByteArray& name) const { return FFields->FindByName(name); }
    TIFPrimary* GetPrimaryKey() const;
    void SetComment(const QString& text) override;

    // Reads the table and its columns, indices and constraints.
    void LoadFromDatabase(TIFDatabase* database, const QByteArray& name);
    // CREATE TABLE, the constraints, the indices not behind constraints and,
    // with odoShowDescriptions, the comments of the table and its columns.
    QString GetCreateSQL();
    QString GetDropSQL(const QByteArray& name = {});
    QString GetCommentStatement(bool asParameter);

    TIFDatabase* GetIFDatabase() const;
    void SetStandaloneDatabase(TIFDatabase* database) { FStandaloneDatabase = database; }

private:
    void WireColumn(TIFField* field);

    std::unique_ptr<TIFFields> FFields;
    std::unique_ptr<TIFIndices> FIndices;
    std::unique_ptr<TIFConstraints> FConstraints;
    TIFDatabase* FStandaloneDatabase = nullptr;
    TIFTempTableType FTemporaryType = tttNonTemp;
    QString FExternalFile;
    // Whether the server offered relation types when the table was read (the
    // definition may be written after the connection has gone).
    bool FRelationTypes = true;
};

} // namespace harlock
