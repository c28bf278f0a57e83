// Field values: conversions by kind, ranges, texts and BLOB streams.
#include "platform/db/MemData.h"

#include <QBuffer>

#include "tests/platform/db/QtPrinters.h"

#include <gtest/gtest.h>

using namespace harlock;

TEST(Fields, ConversionsByKind)
{
    TdxMemData ds;
    TField* s = ds.AddField("S", ftSmallint);
    TField* w = ds.AddField("W", ftWord);
    TField* l = ds.AddField("L", ftLargeint);
    TField* b = ds.AddField("B", ftBoolean);
    TField* d = ds.AddField("D", ftBCD);
    d->SetSize(2);
    TField* t = ds.AddField("T", ftTimeStamp);
    TField* dt = ds.AddField("DT", ftDate);
    TField* f = ds.AddField("F", ftFloat);
    TField* str = ds.AddField("STR", ftString, 5);
    ds.Open();
    ds.Append();

    // A smallint runs from -32768 to 32767, so the lowest value is taken and 32768, one past the
    // highest, is refused. A word has no negative values.
    s->SetText("-32768");
    EXPECT_EQ(s->AsInteger(), -32768);
    EXPECT_THROW(s->SetAsInteger(32768), EDatabaseError);
    EXPECT_THROW(w->SetAsInteger(-1), EDatabaseError);
    EXPECT_THROW(s->SetText("12x"), EDatabaseError);
    EXPECT_EQ(s->AsInteger(), -32768); // a bad value leaves the field
    // A fraction is rounded, not cut off: 2.6 becomes 3.
    s->SetValue(2.6);
    EXPECT_EQ(s->AsInteger(), 3);

    // The highest 64-bit value is passed as text because a double would round it up to 2^63, which
    // no longer fits. AsInteger must then throw instead of dropping the upper half.
    l->SetAsBCD("9223372036854775807");
    EXPECT_EQ(l->AsLargeInt(), INT64_MAX);
    EXPECT_THROW(l->AsInteger(), EDatabaseError);

    for (const char* yes : {"True", "yes", "1", "T"}) {
        b->SetText(yes);
        EXPECT_TRUE(b->AsBoolean()) << yes;
    }
    b->SetText("no");
    EXPECT_EQ(b->DisplayText(), "False");
    // The format names the true text first and the false one second, so the stored false shows as
    // Nein.
    b->SetDisplayFormat("Ja;Nein");
    EXPECT_EQ(b->DisplayText(), "Nein");
    EXPECT_THROW(b->SetText("maybe"), EDatabaseError);

    d->SetAsBCD("1234.567");
    EXPECT_EQ(d->AsBCD(), "1234.57"); // rounded to the field's scale, exactly
    d->SetDisplayFormat("#,##0.00");
    EXPECT_EQ(d->DisplayText(), "1,234.57");
    // The display format affects DisplayText only; Text keeps the plain form used for editing.
    EXPECT_EQ(d->Text(), "1234.57");
    // Thousand separators are accepted on input, and the result is filled up to the field's scale
    // of 2: 1,000.1 is stored as 1000.10.
    d->SetText("1,000.1");
    EXPECT_EQ(d->AsBCD(), "1000.10");
    d->SetAsFloat(0.1);
    EXPECT_EQ(d->AsBCD(), "0.10");

    t->SetText("2024-01-02 03:04:05.1234");
    // The remainder by 10000 takes the fraction of a second out of the time count, here 1234 of
    // 10000.
    EXPECT_EQ(t->AsTimeStamp().Time % 10000, 1234u);
    EXPECT_EQ(t->Text(), "2024-01-02 03:04:05.1234");
    t->SetDisplayFormat("dd MM yyyy");
    EXPECT_EQ(t->DisplayText(), "02 01 2024");
    EXPECT_THROW(t->SetText("yesterday"), EDatabaseError);
    dt->SetValue(QDateTime(QDate(2020, 5, 6), QTime(7, 8)));
    EXPECT_EQ(dt->AsTimeStamp().Time, 0u); // a date keeps no time
    EXPECT_EQ(dt->Text(), "2020-05-06");
    EXPECT_DOUBLE_EQ(dt->AsDateTime(), TSQLTimeStamp::FromDate(QDate(2020, 5, 6)).ToDouble());
    // A null date, alone or in a date and time, makes the field null.
    for (const QVariant& none : {QVariant(QDate()), QVariant(QDateTime())}) {
        for (TField* field : {dt, t}) {
            // A real date is set first, so the null value has something to clear and the check
            // cannot pass on a field that was null already.
            field->SetValue(QDate(2020, 5, 6));
            field->SetValue(none);
            EXPECT_TRUE(field->IsNull()) << field->FieldName().toStdString() << none.typeName();
        }
    }
    dt->SetValue(QDate(2020, 5, 6));

    // The settings are passed with each call. In the format #,##0.00 the comma and the point only
    // mark places, so the same format gives 1.234,57 here and 1,234.57 by default.
    TFieldFormatSettings german;
    german.DecimalSeparator = QLatin1Char(',');
    german.ThousandSeparator = QLatin1Char('.');
    german.ShortDateFormat = "dd.mm.yyyy";
    d->SetAsBCD("1234.567");
    EXPECT_EQ(d->DisplayText(german), "1.234,57");
    EXPECT_EQ(d->DisplayText(), "1,234.57"); // the default settings are untouched
    EXPECT_EQ(dt->Text(german), "06.05.2020");
    f->SetText("2.5");
    EXPECT_DOUBLE_EQ(f->AsFloat(), 2.5);
    f->SetText("");
    EXPECT_TRUE(f->IsNull());

    str->SetAsString(QByteArray("abcde"));
    EXPECT_THROW(str->SetAsString(QByteArray("abcdefgh")), EStringTruncation);
    EXPECT_EQ(str->AsString(), QByteArray("abcde")); // a refused value leaves the field
    str->SetAsInteger(12);
    EXPECT_EQ(str->AsInteger(), 12);
    ds.Post();
    EXPECT_FALSE(str->IsNull());
    ds.Edit();
    str->Clear();
    ds.Post();
    EXPECT_TRUE(str->IsNull());
    EXPECT_TRUE(str->Value().isNull());
}

// A text longer than its field is refused, never stored cut; blanks past the size go as
// the server drops them. Lengths count characters: a surrogate pair or a multi-byte UTF-8
// sequence is one.
TEST(Fields, AValueLongerThanItsFieldIsRefusedNeverCut)
{
    // One character outside the basic plane takes two QChar units, so five of them have a QString
    // size of 10 but must fit a field of 5.
    const QString smile = QString::fromUcs4(U"\U0001F600");
    struct Case {
        const char* name;
        TFieldType type;
        int size;
        QVariant value;
        bool refused;
        QVariant stored; // when not refused
    };
    // Only blanks at the end are dropped: "abcde   " is stored as abcde, while in "abcde  x" a
    // letter follows the blanks and the whole value is refused.
    const std::vector<Case> cases = {
        {"fits", ftString, 5, QStringLiteral("toolo"), false, QStringLiteral("toolo")},
        {"one too many", ftString, 5, QStringLiteral("toolong"), true, {}},
        {"wide", ftWideString, 3, QStringLiteral("Жжжж"), true, {}},
        {"fixed", ftFixedChar, 2, QStringLiteral("abc"), true, {}},
        {"fixed wide", ftFixedWideChar, 2, QStringLiteral("äöü"), true, {}},
        {"trailing blanks dropped", ftString, 5, QStringLiteral("abcde   "), false,
         QStringLiteral("abcde")},
        {"a blank inside is kept", ftString, 5, QStringLiteral("abcde  x"), true, {}},
        {"pairs count once", ftWideString, 5, QString(smile).repeated(5), false,
         QString(smile).repeated(5)},
        {"pairs past the size", ftWideString, 5, QString(smile).repeated(6), true, {}},
        {"UTF-8 bytes count as characters", ftString, 5,
         QByteArray("\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9"), false,
         QStringLiteral("ééééé")},
        {"UTF-8 bytes past the size", ftString, 5,
         QByteArray("\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9x"), true, {}},
        {"bytes fit", ftBytes, 4, QByteArray("\x01\x02\x03\x04", 4), false,
         QByteArray("\x01\x02\x03\x04", 4)},
        {"bytes past the size", ftBytes, 4, QByteArray("\x01\x02\x03\x04\x05", 5), true, {}},
    };
    for (const Case& c : cases) {
        TdxMemData ds;
        TField* f = ds.AddField("NAME", c.type, c.size);
        ds.Open();
        ds.Append();
        // A known value is stored before each attempt, in the form read back as before, so a
        // refusal can be told from a cleared or cut field.
        f->SetValue(QStringLiteral("x"));
        if (c.type == ftBytes)
            f->SetAsBytes(QByteArray("x"));
        const QVariant before = f->Value();
        if (c.refused) {
            // A try block stands here in place of EXPECT_THROW because the message is checked as
            // well: it must name the field and the length it allows.
            try {
                f->SetValue(c.value);
                ADD_FAILURE() << c.name << ": stored " << f->Value().toString().toStdString();
            } catch (const EStringTruncation& e) {
                EXPECT_TRUE(e.Message().contains("string right truncation")) << c.name;
                EXPECT_TRUE(e.Message().contains("'NAME'")) << c.name;
                EXPECT_TRUE(e.Message().contains(QStringLiteral("expected length %1").arg(c.size)))
                    << c.name << " " << e.Message().toStdString();
            }
            EXPECT_EQ(f->Value(), before) << c.name;
            // Every setter refuses alike.
            if (c.value.metaType().id() == QMetaType::QString) {
                EXPECT_THROW(f->SetText(c.value.toString()), EStringTruncation) << c.name;
                EXPECT_THROW(f->SetAsWideString(c.value.toString()), EStringTruncation) << c.name;
                EXPECT_THROW(f->SetAsString(c.value.toString().toUtf8()), EStringTruncation)
                    << c.name;
                EXPECT_EQ(f->Value(), before) << c.name;
            }
        } else {
            f->SetValue(c.value);
            EXPECT_EQ(f->Value(), c.stored) << c.name;
        }
        // Post must still work after a refusal, which shows that the record being appended was not
        // damaged by it.
        ds.Post();
        EXPECT_EQ(ds.RowCount(), 1) << c.name;
    }
}

TEST(Fields, BlobStreamsAndTexts)
{
    TdxMemData ds;
    auto* blob = static_cast<TBlobField*>(ds.AddField("DATA", ftBlob));
    auto* memo = static_cast<TBlobField*>(ds.AddField("NOTE", ftMemo));
    // With this character set the memo counts as Unicode text further down, while the binary
    // field, which gets none, does not.
    memo->SetCharsetID(4);
    ds.Open();
    ds.Append();
    // The spelling tells the states apart: (Blob) stands for a field without data and (BLOB) for
    // one that has some.
    EXPECT_EQ(blob->DisplayText(), "(Blob)");
    // At 70000 bytes the value is longer than 64 KB, so a length kept in 16 bits would show.
    QByteArray bytes(70000, '\0');
    for (int i = 0; i < bytes.size(); ++i)
        bytes[i] = char(i * 7);
    {
        auto stream = blob->CreateBlobStream(bmWrite);
        stream->write(bytes.left(1000));
        stream->write(bytes.mid(1000));
    } // stored when the stream closes
    EXPECT_EQ(blob->AsBytes(), bytes);
    EXPECT_EQ(blob->BlobSize(), bytes.size());
    EXPECT_EQ(blob->DisplayText(), "(BLOB)");
    {
        auto stream = blob->CreateBlobStream(bmReadWrite);
        // A stream opened with bmReadWrite starts with the present content, so the position is
        // moved to the end to append; written at the start, the tail would replace the first four
        // bytes.
        stream->seek(stream->size());
        stream->write("tail");
    }
    EXPECT_EQ(blob->AsBytes(), bytes + "tail");
    // The returned stream is a temporary and is destroyed at the end of this statement, so an
    // empty value is stored although nothing was written.
    blob->CreateBlobStream(bmWrite); // opening for write empties the value
    EXPECT_EQ(blob->BlobSize(), 0);

    memo->SetAsWideString(QStringLiteral("Grüße"));
    QBuffer out;
    out.open(QIODevice::WriteOnly);
    memo->SaveToStream(out);
    EXPECT_EQ(out.data(), QStringLiteral("Grüße").toUtf8());
    EXPECT_TRUE(memo->IsUnicodeText());
    EXPECT_FALSE(blob->IsUnicodeText());
    ds.Post();
    {
        auto reader = memo->CreateBlobStream(bmRead);
        EXPECT_EQ(QString::fromUtf8(reader->readAll()), QStringLiteral("Grüße"));
    }
    // Post above ended the append, and a stream for writing needs a record in insert or edit mode;
    // reading works without it.
    EXPECT_THROW(memo->CreateBlobStream(bmWrite), EDatabaseError); // browse mode

    // Goes through every field type by number, so this also fixes the enum's values: a type
    // inserted in the middle shifts the later ones and fails here, as does a new blob kind not
    // added to the condition.
    for (int t = 0; t <= ftLastFieldType; ++t) {
        const bool blobKind = (t >= 15 && t <= 21) || t == 30 || t == 31 || t == 39;
        EXPECT_EQ(IsBlobFieldType(TFieldType(t)), blobKind) << t;
    }
}
