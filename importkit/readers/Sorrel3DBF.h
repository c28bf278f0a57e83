#pragma once

#include "importkit/base/Sorrel3.h"
#include "importkit/readers/Sorrel3DBFFile.h"

#include <QHash>

#include <memory>

namespace harlock {

// Imports a dBASE or FoxPro table with its memo file. Map lines are
// "DestinationColumn=SOURCEFIELD"; several lines may read one source field.
class TSorrel3DBF : public TSorrel3 {
    Q_OBJECT
    Q_PROPERTY(bool SkipDeleted READ SkipDeleted WRITE SetSkipDeleted)

public:
    explicit TSorrel3DBF(QObject* owner = nullptr);
    ~TSorrel3DBF() override;

    bool SkipDeleted() const { return FSkipDeleted; }
    void SetSkipDeleted(bool v) { FSkipDeleted = v; }
    // dcsNone: the code page the table declares (its ".cpg" file or its language driver
    // byte), else the system's ANSI page.
    TDBFCharSet CharSet() const { return FCharSet; }
    void SetCharSet(TDBFCharSet c) { FCharSet = c; }

    void LoadConfiguration(TCustomIniFile& ini) override;
    void SaveConfiguration(TCustomIniFile& ini) override;

protected:
    void BeforeImport() override;
    void AfterImport() override;
    bool CheckProperties() override;
    void StartImport() override;
    bool HasMoreRows() override;
    bool SkipRow() override { return false; }
    void FillImportRow() override;
    bool CanImportRow() override;
    int ImportRow() override;
    void NextRow() override {}
    void FinishImport() override;

private:
    QString DecodeValue(const QByteArray& raw) const;
    QString DateText(const QString& value) const;
    QString DateTimeText(const QString& value) const;
    void CheckMappedFields() const;

    bool FSkipDeleted = true;
    TDBFCharSet FCharSet = TDBFCharSetEnums::dcsNone;
    // The set text is decoded in during a run: CharSet, or with dcsNone the table's own.
    TCharsetType FDecodeType = ctUndefined;
    std::unique_ptr<TDBFRead> FReader;
    // Source field (upper case) -> the Map names it fills.
    QHash<QString, QStringList> FSources;
};

} // namespace harlock
