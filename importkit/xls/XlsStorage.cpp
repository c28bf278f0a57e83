/*
 * Parses a compound document held in memory and hands out its top-level streams. Open has to
 * succeed first: it checks the header, gathers the FAT, uses it to load the directory, the mini
 * FAT and the mini stream, and flattens the root's sibling tree into FTopLevel. A lookup by name
 * walks that list and takes the stream from ordinary sectors or, below the cutoff, from the mini
 * stream. Either way the chain is first resolved to a list of sector numbers and then copied, so
 * cycles and short chains are refused before copying starts.
 */
#include "importkit/xls/XlsStorage.h"

#include <QtEndian>

#include <algorithm>
#include <cstring>
#include <vector>

namespace harlock::sorrel {

namespace {

constexpr uint32_t kEndOfChain = 0xFFFFFFFEu;
// Stands in a directory entry's Left, Right or Child where there is no such entry.
constexpr uint32_t kNoStream = 0xFFFFFFFFu;
constexpr int kHeaderSize = 512;
constexpr int kHeaderDifatCount = 109;
constexpr int kEntrySize = 128;
constexpr uint8_t kTypeStorage = 1;
constexpr uint8_t kTypeStream = 2;
constexpr uint8_t kTypeRoot = 5;
const uchar kSignature[8] = {0xD0, 0xCF, 0x11, 0xE0, 0xA1, 0xB1, 0x1A, 0xE1};

// Works at unaligned addresses and on hosts of either byte order. The caller must know that four
// bytes lie at p.
uint32_t U32(const uchar* p)
{
    return qFromLittleEndian<quint32>(p);
}

uint16_t U16(const uchar* p)
{
    return qFromLittleEndian<quint16>(p);
}

// Copies size bytes from the chain's sectors of sectorSize bytes into out; sector(s, n)
// answers where the first n bytes of sector s lie, or null when they lie outside its store.
template <typename TSectorAt>
bool CopyChain(const std::vector<uint32_t>& chain, uint32_t sectorSize, uint64_t size,
               QByteArray& out, TSectorAt sector)
{
    // Callers bound size by the chain's capacity beforehand, which also limits this allocation.
    out.resize(qsizetype(size));
    uint64_t done = 0;
    for (uint32_t s : chain) {
        if (done >= size)
            break;
        // The last sector is copied in part: 1000 bytes over 512-byte sectors are copied as 512
        // and then 488.
        const uint32_t n = uint32_t(std::min<uint64_t>(sectorSize, size - done));
        const void* from = sector(s, n);
        if (!from)
            return false;
        std::memcpy(out.data() + done, from, n);
        done += n;
    }
    // A chain that ran out early would end here too, so both callers compare its capacity with
    // size first.
    return true;
}

} // namespace

// The header takes up the room of one sector, hence the +1: with 512-byte sectors, sector 0 starts
// at byte 512. Nothing is checked here, so SectorInFile must have accepted the sector.
const uchar* TCompoundFileReader::Sector(uint32_t sector) const
{
    return reinterpret_cast<const uchar*>(FFile.constData()) + (uint64_t(sector) + 1) * FSectorSize;
}

// Tests only the bytes asked for, so a cut-off last sector stays readable as far as it goes. In a
// file of 1300 bytes with 512-byte sectors, sector 1 starts at 1024 and yields up to 276 bytes.
bool TCompoundFileReader::SectorInFile(uint32_t sector, uint32_t bytes) const
{
    return sector < FSectorCount && (uint64_t(sector) + 1) * FSectorSize + bytes <= uint64_t(FFile.size());
}

// Follows the links from start and lists the sectors passed. Starting at the end mark gives an
// empty chain and success. A link beyond the table or back to a visited sector fails, which bounds
// the walk by the table's size.
bool TCompoundFileReader::ReadChain(const std::vector<uint32_t>& fat, uint32_t start,
                                    std::vector<uint32_t>& chain) const
{
    chain.clear();
    if (start == kEndOfChain)
        return true;
    std::vector<bool> seen(fat.size());
    for (uint32_t s = start; s != kEndOfChain;) {
        if (s >= fat.size() || seen[s])
            return false;
        seen[s] = true;
        chain.push_back(s);
        s = fat[s];
    }
    return true;
}

bool TCompoundFileReader::ReadSectors(const std::vector<uint32_t>& chain, uint64_t size,
                                      QByteArray& out) const
{
    // The size may come straight from a directory entry, so it is also held to the file's length
    // before memory is taken for it.
    if (uint64_t(chain.size()) * FSectorSize < size || size > uint64_t(FFile.size()))
        return false;
    return CopyChain(chain, FSectorSize, size, out, [this](uint32_t s, uint32_t n) {
        return SectorInFile(s, n) ? static_cast<const void*>(Sector(s)) : nullptr;
    });
}

// Here start and the links count mini sectors and go through FMiniFat, not FFat.
bool TCompoundFileReader::ReadMini(uint32_t start, uint64_t size, QByteArray& out) const
{
    std::vector<uint32_t> chain;
    if (!ReadChain(FMiniFat, start, chain) || uint64_t(chain.size()) * FMiniSectorSize < size)
        return false;
    return CopyChain(chain, FMiniSectorSize, size, out, [this](uint32_t s, uint32_t n) {
        // The mini stream has no header in front, so mini sector 3 starts at byte 192, without the
        // +1 used in Sector.
        const uint64_t at = uint64_t(s) * FMiniSectorSize;
        return at + n > uint64_t(FMiniStream.size())
                   ? nullptr
                   : static_cast<const void*>(FMiniStream.constData() + at);
    });
}

TCompoundFileReader::TOpenResult TCompoundFileReader::Open(const QByteArray& file)
{
    // Later stream reads take their bytes from this member, not from the argument.
    FFile = file;
    FFat.clear();
    FMiniFat.clear();
    FEntries.clear();
    FTopLevel.clear();
    FMiniStream.clear();
    // Without the signature the bytes are another format; with it, whatever fails further on
    // counts as damage.
    if (file.size() < 8 || std::memcmp(file.constData(), kSignature, 8) != 0)
        return corNotCompound;
    if (file.size() < kHeaderSize)
        return corDamaged;
    const uchar* h = reinterpret_cast<const uchar*>(file.constData());
    const uint16_t major = U16(h + 0x1A);
    const uint16_t shift = U16(h + 0x1E);
    const uint16_t miniShift = U16(h + 0x20);
    // Only two pairs pass: version 3 with 512-byte sectors and version 4 with 4096-byte ones, both
    // with 64-byte mini sectors.
    if (U16(h + 0x1C) != 0xFFFE || !((major == 3 && shift == 9) || (major == 4 && shift == 12)) ||
        miniShift != 6)
        return corDamaged;
    FSectorSize = 1u << shift;
    FMiniSectorSize = 1u << miniShift;
    FMiniCutoff = U32(h + 0x38);
    // Sectors the file holds (a last partial sector counts; its reads are checked).
    FSectorCount = (uint64_t(file.size()) - 1) / FSectorSize;
    const uint32_t fatCount = U32(h + 0x2C);
    const uint32_t firstDir = U32(h + 0x30);
    const uint32_t firstMiniFat = U32(h + 0x3C);
    const uint32_t miniFatCount = U32(h + 0x40);
    uint32_t difat = U32(h + 0x44);
    const uint32_t difatCount = U32(h + 0x48);
    // Bounding the counts by the sectors present keeps a wild header value from driving the
    // reservations and loops below.
    if (fatCount > FSectorCount || difatCount > FSectorCount || miniFatCount > FSectorCount)
        return corDamaged;

    // The FAT's sectors: 109 in the header, then the DIFAT chain.
    std::vector<uint32_t> fatSectors;
    fatSectors.reserve(fatCount);
    for (int i = 0; i < kHeaderDifatCount && fatSectors.size() < fatCount; ++i)
        fatSectors.push_back(U32(h + 0x4C + 4 * i));
    // The last slot of a DIFAT sector links to the next one, so a 512-byte sector lists 127 FAT
    // sectors. With 200 FAT sectors, 109 come from the header and 91 from one DIFAT sector.
    const uint32_t perDifat = FSectorSize / 4 - 1;
    std::vector<bool> seenDifat(FSectorCount);
    for (uint32_t n = 0; fatSectors.size() < fatCount; ++n) {
        if (n >= difatCount || difat >= FSectorCount || seenDifat[difat] || !SectorInFile(difat, FSectorSize))
            return corDamaged;
        seenDifat[difat] = true;
        const uchar* d = Sector(difat);
        for (uint32_t i = 0; i < perDifat && fatSectors.size() < fatCount; ++i)
            fatSectors.push_back(U32(d + 4 * i));
        difat = U32(d + 4 * perDifat);
    }
    FFat.reserve(size_t(fatCount) * (FSectorSize / 4));
    // An entry's index in FFat is the sector number it describes, so the FAT sectors must be
    // appended in the order listed.
    for (uint32_t s : fatSectors) {
        if (!SectorInFile(s, FSectorSize))
            return corDamaged;
        const uchar* d = Sector(s);
        for (uint32_t i = 0; i < FSectorSize / 4; ++i)
            FFat.push_back(U32(d + 4 * i));
    }

    // The directory.
    std::vector<uint32_t> chain;
    if (!ReadChain(FFat, firstDir, chain) || chain.empty())
        return corDamaged;
    QByteArray dir;
    if (!ReadSectors(chain, uint64_t(chain.size()) * FSectorSize, dir))
        return corDamaged;
    const int count = int(dir.size() / kEntrySize);
    FEntries.resize(size_t(count));
    for (int i = 0; i < count; ++i) {
        const uchar* e = reinterpret_cast<const uchar*>(dir.constData()) + i * kEntrySize;
        TEntry& entry = FEntries[size_t(i)];
        // The length is in bytes and includes the terminator: 18 gives 8 characters. It is capped
        // at the 64-byte name field, and a length of 0 gives an empty name.
        const int nameBytes = std::min<int>(U16(e + 0x40), 64);
        const int chars = std::max(0, nameBytes / 2 - 1);
        for (int c = 0; c < chars; ++c)
            entry.Name += QChar(U16(e + 2 * c));
        entry.Type = e[0x42];
        entry.Left = U32(e + 0x44);
        entry.Right = U32(e + 0x48);
        entry.Child = U32(e + 0x4C);
        entry.Start = U32(e + 0x74);
        // For version 3 only the low four bytes count; whatever the upper half holds is ignored.
        entry.Size = major == 3 ? U32(e + 0x78) : qFromLittleEndian<quint64>(e + 0x78);
    }
    if (FEntries.empty() || FEntries[0].Type != kTypeRoot)
        return corDamaged;

    // The mini FAT and the mini stream (the root's own stream).
    if (miniFatCount > 0) {
        // The chain may be longer than the header's count; only the counted sectors are read.
        if (!ReadChain(FFat, firstMiniFat, chain) || chain.size() < miniFatCount)
            return corDamaged;
        QByteArray bytes;
        if (!ReadSectors(chain, uint64_t(miniFatCount) * FSectorSize, bytes))
            return corDamaged;
        FMiniFat.resize(size_t(bytes.size() / 4));
        for (size_t i = 0; i < FMiniFat.size(); ++i)
            FMiniFat[i] = U32(reinterpret_cast<const uchar*>(bytes.constData()) + 4 * i);
        // The mini stream itself lies in ordinary sectors, so its chain is looked up in FFat.
        if (!ReadChain(FFat, FEntries[0].Start, chain) || !ReadSectors(chain, FEntries[0].Size, FMiniStream))
            return corDamaged;
    }

    // The root's children: a tree of siblings; a cycle or a dangling index is damage.
    std::vector<bool> seen(FEntries.size());
    // An explicit stack keeps a long, one-sided tree from deepening the call stack.
    std::vector<uint32_t> stack;
    if (FEntries[0].Child != kNoStream)
        stack.push_back(FEntries[0].Child);
    while (!stack.empty()) {
        const uint32_t i = stack.back();
        stack.pop_back();
        // The range test must come before seen is indexed. Entry 0 is the root and cannot be its
        // own descendant.
        if (i >= FEntries.size() || seen[i] || i == 0)
            return corDamaged;
        seen[i] = true;
        const TEntry& e = FEntries[i];
        // Right first, so that the left subtree comes out first.
        if (e.Right != kNoStream)
            stack.push_back(e.Right);
        if (e.Left != kNoStream)
            stack.push_back(e.Left);
        // An entry precedes its subtrees: 5 with left 3 and right 8 is listed as 5, 3, 8. Child is
        // not followed, so the contents of nested storages stay out.
        FTopLevel.push_back(i);
    }
    return corOk;
}

QStringList TCompoundFileReader::TopLevelNames() const
{
    QStringList names;
    for (uint32_t i : FTopLevel)
        names << FEntries[i].Name;
    return names;
}

// The first stream or storage of that name decides. A storage answers false without setting
// damaged, just like a missing name.
bool TCompoundFileReader::ReadTopLevelStream(const QString& name, QByteArray& out, bool& damaged) const
{
    damaged = false;
    out.clear();
    for (uint32_t i : FTopLevel) {
        const TEntry& e = FEntries[i];
        if (e.Name != name || (e.Type != kTypeStream && e.Type != kTypeStorage))
            continue;
        if (e.Type != kTypeStream)
            return false;
        bool ok;
        // The size alone tells which table Start belongs to: with a cutoff of 4096, a stream of
        // 4095 bytes is mini and one of 4096 is not.
        if (e.Size < FMiniCutoff) {
            ok = ReadMini(e.Start, e.Size, out);
        } else {
            std::vector<uint32_t> chain;
            ok = ReadChain(FFat, e.Start, chain) && ReadSectors(chain, e.Size, out);
        }
        if (!ok) {
            // A failed copy may have filled part of out, so it is emptied.
            out.clear();
            damaged = true;
        }
        return ok;
    }
    return false;
}

} // namespace harlock::sorrel
