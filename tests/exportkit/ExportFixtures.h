/*
 * Shared helpers that build in-memory datasets for the export tests, run an export and judge what
 * it left behind. A test first fixes the format defaults, then takes a dataset that is already
 * open and positioned on its first record. It exports either into a byte array, which can be split
 * into lines, or to a named file, where a failed run is checked for both the target's content and
 * leftover staging. The builders hand the dataset to the caller, who must keep it alive while an
 * export reads from it.
 */
#pragma once

#include "exportkit/Halvane4ASCII.h"
#include "exportkit/Halvane4Formats.h"
#include "platform/db/MemData.h"

#include <QBuffer>
#include <QByteArray>
#include <QDate>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringList>
#include <QTime>

#include <gtest/gtest.h>

#include <memory>

namespace harlock::exporttest {

// What a run that did not end complete leaves: under fileName the earlier bytes (no file
// when earlier is null), and no staged folder beside it.
inline ::testing::AssertionResult NothingSaved(const QString& fileName, const QByteArray& earlier = QByteArray())
{
    const QFileInfo info(fileName);
    // For out.csv the pattern is ".out.csv.*.part". Names with a leading dot are hidden on Unix,
    // so without QDir::Hidden the list would be empty and the check would pass wrongly.
    const QStringList staged = info.dir().entryList({QLatin1Char('.') + info.fileName() + QStringLiteral(".*.part")},
                                                    QDir::AllEntries | QDir::Hidden);
    if (!staged.isEmpty())
        return ::testing::AssertionFailure() << "staged files left: " << staged.join(QLatin1Char(' ')).toStdString();
    // Null and empty differ here: a default QByteArray demands that no file exists, while a
    // non-null empty one demands an existing file of zero bytes.
    if (earlier.isNull())
        return info.exists() ? ::testing::AssertionFailure() << fileName.toStdString() << " was written"
                             : ::testing::AssertionSuccess();
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly))
        return ::testing::AssertionFailure() << "the earlier " << fileName.toStdString() << " is gone";
    if (file.readAll() != earlier)
        return ::testing::AssertionFailure() << "the earlier " << fileName.toStdString() << " was changed";
    return ::testing::AssertionSuccess();
}

// Locale defaults every export test runs under: "." decimal, "," grouping,
// day.month.year dates and 24-hour times.
inline void UseFixedFormatDefaults()
{
    THalvaneFormatDefaults d;
    d.DecimalSeparator = QLatin1Char('.');
    d.ThousandSeparator = QLatin1Char(',');
    d.DateSeparator = QLatin1Char('.');
    d.TimeSeparator = QLatin1Char(':');
    // In these patterns mm is the month, so minutes are written nn.
    d.ShortDateFormat = QStringLiteral("dd.mm.yyyy");
    d.ShortTimeFormat = QStringLiteral("hh:nn");
    d.LongTimeFormat = QStringLiteral("hh:nn:ss");
    d.CurrencyFormat = QStringLiteral("$#,###,##0.00");
    THalvaneFormatDefaults::SetCurrent(d);
}

// With the time left out the result is midnight, so one helper serves both date and timestamp
// columns.
inline QVariant Stamp(int y, int mo, int d, int h = 0, int mi = 0, int s = 0)
{
    return QVariant::fromValue(TSQLTimeStamp::FromDateTime(QDateTime(QDate(y, mo, d), QTime(h, mi, s))));
}

inline QVariant TimeOnly(int h, int mi, int s)
{
    return QVariant::fromValue(TSQLTimeStamp::FromTime(QTime(h, mi, s)));
}

// A dataset of ten rows with one integer column ID = 1..10 and a text column.
inline std::unique_ptr<TdxMemData> MakeNumbered(int rows = 10)
{
    auto ds = std::make_unique<TdxMemData>();
    ds->AddField(QStringLiteral("ID"), ftInteger);
    ds->AddField(QStringLiteral("NAME"), ftString, 20);
    ds->Open();
    // The leading empty QVariant fills a slot ahead of the added fields, so two fields take three
    // values and ID is the second.
    for (int i = 1; i <= rows; ++i)
        ds->AppendRecord({QVariant(), i, QStringLiteral("row%1").arg(i)});
    ds->First();
    return ds;
}

// Every column kind, with NULLs, quotes, ";", CR LF inside a value and non-ASCII text.
inline std::unique_ptr<TdxMemData> MakeEveryKind()
{
    auto ds = std::make_unique<TdxMemData>();
    ds->AddField(QStringLiteral("ID"), ftInteger);
    ds->AddField(QStringLiteral("NAME"), ftString, 30);
    ds->AddField(QStringLiteral("SMALL"), ftSmallint);
    ds->AddField(QStringLiteral("BIG"), ftLargeint);
    ds->AddField(QStringLiteral("AMOUNT"), ftFloat);
    TField* price = ds->AddField(QStringLiteral("PRICE"), ftBCD, 2);
    price->SetPrecision(15);
    ds->AddField(QStringLiteral("CUR"), ftCurrency);
    ds->AddField(QStringLiteral("FLAG"), ftBoolean);
    ds->AddField(QStringLiteral("BORN"), ftDate);
    ds->AddField(QStringLiteral("AT"), ftTime);
    ds->AddField(QStringLiteral("STAMP"), ftTimeStamp);
    ds->AddField(QStringLiteral("WIDE"), ftWideString, 20);
    ds->AddField(QStringLiteral("NOTE"), ftMemo);
    ds->Open();
    // 9007199254740993 is 2^53 + 1, which a double cannot hold; an export that passes it through
    // one would show a final 2 instead of 3.
    ds->AppendRecord({QVariant(), 1, QStringLiteral("Plain"), 7, qlonglong(9007199254740993LL), 1234.5,
                      QVariant::fromValue(TDecimal::FromString(QStringLiteral("1234.50"))), 12.34,
                      true, Stamp(2023, 12, 24), TimeOnly(15, 30, 5), Stamp(2023, 12, 24, 15, 30, 5),
                      QStringLiteral("wide"), QStringLiteral("memo text")});
    // False and 0.0 are real values here, to be told apart from the NULLs of the third row.
    ds->AppendRecord({QVariant(), 2, QStringLiteral("Say \"hi\"; then"), -3, qlonglong(-5), -0.25,
                      QVariant::fromValue(TDecimal::FromString(QStringLiteral("-0.01"))), 0.0, false,
                      Stamp(1999, 1, 2), TimeOnly(0, 0, 1), Stamp(1999, 1, 2, 23, 59, 59),
                      QStringLiteral("Grüße žluť"), QStringLiteral("line1\r\nline2")});
    ds->AppendRecord({QVariant(), 3, QVariant(), QVariant(), QVariant(), QVariant(), QVariant(),
                      QVariant(), QVariant(), QVariant(), QVariant(), QVariant(), QVariant(),
                      QVariant()});
    ds->First();
    return ds;
}

// Runs an export into memory and returns the bytes.
inline QByteArray ExportBytes(THalvane4& component)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    // The buffer writes straight into bytes, which must therefore outlive it.
    buffer.open(QIODevice::WriteOnly);
    component.ExportToStream(&buffer);
    return bytes;
}

// The data lines of a CSV or TXT export (CR LF separated, without the last empty part).
inline QStringList Lines(const QByteArray& bytes)
{
    QString text = QString::fromUtf8(bytes);
    if (text.startsWith(QChar(0xFEFF)))
        text.remove(0, 1);
    QStringList lines = text.split(QStringLiteral("\r\n"));
    // "a\r\nb\r\n" splits into a, b and an empty part, and just that last part goes, so a blank
    // line at the end of the data still counts. Empty input gives an empty list. A CR LF inside a
    // quoted value also splits, so such a record spans two entries.
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    return lines;
}

} // namespace harlock::exporttest
