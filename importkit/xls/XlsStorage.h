#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <vector>

namespace harlock::sorrel {

// A read-only reader of compound documents (structured storage) held in memory. Every
// sector, chain and directory entry is checked against the file: a damaged document is
// refused, never read outside the bytes given.
class TCompoundFileReader {
public:
    enum TOpenResult {
        corOk,
        corNotCompound, // no compound-document signature: the bytes are something else
        corDamaged,     // a compound document whose structures do not hold
    };

    // Checks the header, the DIFAT, the FAT, the directory and the mini FAT.
    TOpenResult Open(const QByteArray& file);
    // Names of the root storage's elements, in the directory's tree order.
    QStringList TopLevelNames() const;
    // The top-level stream of that exact name (case-sensitive). False when there is no
    // such stream; damaged is set when its chain or size does not hold.
    bool ReadTopLevelStream(const QString& name, QByteArray& out, bool& damaged) const;

private:
    struct TEntry {
        QString Name;
        uint8_t Type = 0;
        uint32_t Left = 0, Right = 0, Child = 0;
        uint32_t Start = 0;
        uint64_t Size = 0;
    };

    bool ReadChain(const std::vector<uint32_t>& fat, uint32_t start, std::vector<uint32_t>& chain) const;
    bool ReadSectors(const std::vector<uint32_t>& chain, uint64_t size, QByteArray& out) const;
    bool ReadMini(uint32_t start, uint64_t size, QByteArray& out) const;
    bool SectorInFile(uint32_t sector, uint32_t bytes) const;
    const uchar* Sector(uint32_t sector) const;

    QByteArray FFile;
    uint32_t FSectorSize = 512;
    uint32_t FMiniSectorSize = 64;
    uint32_t FMiniCutoff = 4096;
    uint64_t FSectorCount = 0;
    std::vector<uint32_t> FFat;
    std::vector<uint32_t> FMiniFat;
    std::vector<TEntry> FEntries;
    std::vector<uint32_t> FTopLevel; // entry indexes
    QByteArray FMiniStream;
};

} // namespace harlock::sorrel
