// Large byte values kept as shared QByteArrays in stored record images.
#include "platform/db/Fields.h"
#include "platform/db/MemData.h"
#include "platform/db/RecordBuffer.h"

#include <gtest/gtest.h>

#include <memory>

using namespace harlock;

namespace {

QByteArray Pattern(qsizetype size, char seed)
{
    QByteArray bytes(size, Qt::Uninitialized);
    for (qsizetype i = 0; i < size; ++i)
        bytes[i] = char(seed + i * 7);
    return bytes;
}

} // namespace

// Values around the limit, mixed with small ones and NULLs, in every order: each reads back
// as written, the large ones shared by every reader and by a clone.
TEST(SharedBytes, ImagesKeepLargeValuesSharedAndWhole)
{
    struct Case {
        const char* Name;
        qsizetype A, B; // -1: NULL
    } cases[] = {
        {"small only", 10, 0},
        {"just below the limit", kSharedBytesMin - 1, 3},
        {"at the limit", kSharedBytesMin, 5},
        {"large then small", 3 * kSharedBytesMin + 1, 9},
        {"small then large", 9, 2 * kSharedBytesMin},
        {"two large", kSharedBytesMin + 3, kSharedBytesMin + 1},
        {"large and NULL", -1, kSharedBytesMin * 2},
    };
    TRecordLayout layout;
    layout.Reset({TStorageKind::Bytes, TStorageKind::Int, TStorageKind::Bytes, TStorageKind::Variant});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        const QByteArray a = Pattern(std::max<qsizetype>(c.A, 0), 'a');
        const QByteArray b = Pattern(std::max<qsizetype>(c.B, 0), 'b');
        const QVariant variant(QStringLiteral("variant"));
        TRecordBuilder builder(&layout);
        builder.Clear();
        if (c.A >= 0)
            builder.SetBytes(0, a);
        builder.SetInt(1, 42);
        builder.SetBytes(2, QByteArrayView("replaced"));
        builder.SetBytes(2, b); // leaves dead bytes behind
        builder.SetVariant(3, variant);
        auto image = std::make_unique<TRecordImage>(builder.Finish());

        auto check = [&](const TRecordView& v) {
            EXPECT_EQ(v.IsNull(0), c.A < 0);
            if (c.A >= 0) {
                EXPECT_EQ(v.Bytes(0), QByteArrayView(a));
            }
            EXPECT_EQ(v.Int(1), 42);
            EXPECT_EQ(v.Bytes(2), QByteArrayView(b));
            EXPECT_EQ(v.Variant(3), variant);
        };
        const TRecordView view = image->View(layout);
        check(view);
        for (int field : {0, 2}) {
            const qsizetype size = field == 0 ? c.A : c.B;
            const QByteArray* shared = view.IsNull(field) ? nullptr : view.SharedBytes(field);
            EXPECT_EQ(shared != nullptr, size >= kSharedBytesMin) << field;
        }

        // A clone shares the values and outlives the original; so does a value read out.
        const TRecordImage clone = image->Clone();
        QByteArray kept;
        if (const QByteArray* shared = view.SharedBytes(2)) {
            kept = *shared;
            EXPECT_EQ(clone.View(layout).SharedBytes(2)->constData(), shared->constData());
        }
        image.reset();
        check(clone.View(layout));
        if (c.B >= kSharedBytesMin) {
            EXPECT_EQ(kept, b);
        }

        // Edited and finished again: the values stay, a set NULL goes.
        TRecordBuilder edit(&layout);
        edit.Load(clone.View(layout));
        edit.SetNull(3);
        TRecordImage edited = edit.Finish();
        EXPECT_TRUE(edited.View(layout).IsNull(3));
        EXPECT_EQ(edited.View(layout).Bytes(2), QByteArrayView(b));
        EXPECT_TRUE(TRecordView::SameValue(clone.View(layout), edited.View(layout), 2));
        edited = TRecordImage(); // a move-assign frees the shared values it held
        EXPECT_TRUE(edited.IsEmpty());
    }
}

// A field read twice gives the same bytes without a copy; changing what was read leaves
// the record as it is.
TEST(SharedBytes, BlobFieldReadsShareTheRecordsValue)
{
    TdxMemData data;
    data.AddField(QStringLiteral("B"), ftBlob);
    data.Open();
    const QByteArray value = Pattern(kSharedBytesMin * 4, 'q');
    data.AppendRecord({QVariant(), value}); // after the hidden RecId field
    data.First();
    TField* field = data.FieldByName(QStringLiteral("B"));
    QByteArray first = field->AsBytes();
    const QByteArray second = field->AsBytes();
    EXPECT_EQ(first.constData(), second.constData());
    EXPECT_EQ(first, value);
    first[0] = 'X';
    EXPECT_EQ(field->AsBytes(), value);

    data.Edit();
    field->SetAsBytes(Pattern(kSharedBytesMin * 2, 'r'));
    data.Post();
    EXPECT_EQ(field->AsBytes(), Pattern(kSharedBytesMin * 2, 'r'));
    EXPECT_EQ(second, value); // read before the edit: still the old value
}
