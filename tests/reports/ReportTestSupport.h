/*
 * Golden-file helpers for the report tests: ExpectGolden either compares bytes with a checked-in
 * file or rewrites it, and ReadAll fetches a file for a test's own comparison.
 */
#pragma once

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QString>

#include <gtest/gtest.h>

namespace harlock::test {

inline QString ReportGoldenPath(const QString& name)
{
    return QStringLiteral(HARLOCK_TEST_DATA_DIR "/reports/") + name;
}

// Compares bytes with a checked-in file; HARLOCK_WRITE_GOLDEN=1 writes the file instead.
inline void ExpectGolden(const QString& name, const QByteArray& actual)
{
    const QString path = ReportGoldenPath(name);
    if (qEnvironmentVariableIntValue("HARLOCK_WRITE_GOLDEN") == 1) {
        QDir().mkpath(QFileInfo(path).absolutePath());
        QFile out(path);
        // A failed ASSERT here returns from this helper only, so the calling test carries on after
        // it.
        ASSERT_TRUE(out.open(QIODevice::WriteOnly | QIODevice::Truncate));
        out.write(actual);
        return;
    }
    QFile in(path);
    ASSERT_TRUE(in.open(QIODevice::ReadOnly)) << path.toStdString();
    const QByteArray expected = in.readAll();
    EXPECT_EQ(expected.toStdString(), actual.toStdString()) << "golden file " << path.toStdString();
}

inline QByteArray ReadAll(const QString& path)
{
    QFile file(path);
    // A file that cannot be opened gives the same empty result as an empty one.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace harlock::test
