// The older diagram stream: little-endian records, each opening with a 16-bit tag.
#include "designer/diagram/vDBDModel.h"

#include <QtEndian>

namespace harlock {

namespace {

// Values not listed here can still turn up in a record's Tag, because ReadAll assigns the raw 16
// bits.
enum TLegacyTag : uint16_t {
    ltEnd = 0,
    ltShort = 1,
    ltHeader = 2,
    ltLong = 3,
    ltTable = 16,
    ltRelation = 32,
    ltProcedure = 48,
    ltView = 64
};

// The bytes an item record carries after its position.
constexpr int vDBDLegacyItemTail = 18;

// One shape serves all stored kinds: X and Y are filled for tables, procedures and views, while
// Table, SideFrom and SideTo are filled for relations. The rest stay at their defaults.
struct TLegacyRecord {
    uint16_t Tag = 0;
    QString Name;
    QString Table;
    // Read as unsigned, so a position runs from 0 to 65535 and is never negative.
    uint16_t X = 0, Y = 0;
    uint16_t SideFrom = 0, SideTo = 0;
};

// Reads the records, every length checked against the bytes left.
class TLegacyReader {
public:
    TLegacyReader(const QByteArray& bytes, const QString& file) : FBytes(bytes), FFile(file) {}

    // Only an ltEnd tag finishes the loop normally; a stream that runs out before it throws from
    // U16.
    std::vector<TLegacyRecord> ReadAll()
    {
        std::vector<TLegacyRecord> records;
        while (true) {
            TLegacyRecord r;
            r.Tag = U16();
            switch (r.Tag) {
            case ltEnd:
                return records;
            case ltShort:
                Skip(2);
                continue;
            case ltHeader:
            case ltLong:
                Skip(4);
                continue;
            case ltTable:
            case ltProcedure:
            case ltView:
                r.Name = Text();
                r.X = U16();
                r.Y = U16();
                Skip(vDBDLegacyItemTail);
                break;
            case ltRelation: {
                r.Name = Text();
                r.Table = Text();
                r.SideFrom = U16();
                r.SideTo = U16();
                const int32_t points = I32();
                if (points > 0) {
                    // The product is taken in 64 bits because a large count times 8 would overflow
                    // 32. Three points take 24 bytes, which are passed over unread;
                    // LoadLegacyStream calls Route instead.
                    if (int64_t(points) * 8 > Left())
                        Fail(QStringLiteral("a relation has more points than the stream holds"));
                    Skip(qsizetype(points) * 8);
                }
                break;
            }
            // An unlisted tag uses up just its own two bytes, and the next two are read as a tag.
            default:
                continue;
            }
            records.push_back(std::move(r));
        }
    }

private:
    qsizetype Left() const { return FBytes.size() - FPos; }
    [[noreturn]] void Fail(const QString& why) const
    {
        throw EvDBDDiagramError(QStringLiteral("Cannot open %1: %2").arg(FFile, why));
    }
    // Must run before each read through constData(), which does no bounds check of its own.
    void Need(qsizetype n) const
    {
        if (n > Left())
            Fail(QStringLiteral("the stream ends early"));
    }
    void Skip(qsizetype n)
    {
        Need(n);
        FPos += n;
    }
    uint16_t U16()
    {
        Need(2);
        const uint16_t v = qFromLittleEndian<uint16_t>(FBytes.constData() + FPos);
        FPos += 2;
        return v;
    }
    int32_t I32()
    {
        Need(4);
        const int32_t v = qFromLittleEndian<int32_t>(FBytes.constData() + FPos);
        FPos += 4;
        return v;
    }
    // A 32-bit length, then that many Latin-1 bytes: a name of 5 characters takes 9 bytes. A zero
    // or negative length gives an empty name and uses up just the 4 length bytes.
    QString Text()
    {
        const int32_t length = I32();
        if (length <= 0)
            return {};
        if (length > Left())
            Fail(QStringLiteral("a name is longer than the stream"));
        const QString text = QString::fromLatin1(FBytes.constData() + FPos, length);
        FPos += length;
        return text;
    }

    // Held by reference, so the caller's array must outlive the reader.
    const QByteArray& FBytes;
    QString FFile;
    qsizetype FPos = 0;
};

} // namespace

void TvDBDModel::LoadLegacyStream(const QByteArray& bytes, const QString& fileName)
{
    const QString file = fileName.isEmpty() ? QStringLiteral("the diagram") : fileName;
    // Parsing completes before ClearPages, so a malformed stream throws while the old pages are
    // still in place.
    const std::vector<TLegacyRecord> records = TLegacyReader(bytes, file).ReadAll();
    ClearPages();
    TvDBDCustomModelPage* page = NewPage();
    SetCurrentPage(page);
    TUpdateGuard lock(this);
    for (const TLegacyRecord& r : records) {
        const QPoint at(r.X, r.Y);
        switch (r.Tag) {
        case ltTable:
            AddTable(page, r.Name, at);
            break;
        case ltProcedure:
            AddProcedure(page, r.Name, at);
            break;
        case ltView:
            AddView(page, r.Name, at);
            break;
        case ltRelation:
            // A null result means no relation was made, and the record is dropped without an
            // error.
            if (TvDBDRelation* relation = AddRelationByName(page, r.Name, r.Table)) {
                relation->BeginUpdate();
                // The value is unsigned, so one upper bound is enough; a larger one leaves the
                // side the relation already has.
                if (r.SideFrom <= sdBottom)
                    relation->SideFrom = r.SideFrom;
                if (r.SideTo <= sdBottom)
                    relation->SideTo = r.SideTo;
                relation->Route();
                relation->EndUpdate();
            }
            break;
        default:
            break;
        }
    }
    // The loop walks a copy, so changes to the model's own list during the calls cannot invalidate
    // it.
    const std::vector<TvDBDFloatObject*> all = AllObjects().Items();
    for (TvDBDFloatObject* obj : all)
        if (auto* relation = qobject_cast<TvDBDRelation*>(obj)) {
            // This second pass waits until the last record is handled, so relations are told about
            // their ends once all the stream's items have been placed.
            relation->BeginUpdate();
            if (relation->Source())
                relation->EndObjectChanged(relation->Source());
            if (relation->Dest())
                relation->EndObjectChanged(relation->Dest());
            relation->EndUpdate();
        }
}

} // namespace harlock
