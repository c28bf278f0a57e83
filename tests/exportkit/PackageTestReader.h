#pragma once

// Reading packages back in the tests: the zip's entries in archive order and one
// xmllint run over the XML parts of several packages.

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QString>
#include <QStringList>

#include <minizip/unzip.h>

#include <utility>
#include <vector>

namespace harlock::packagetest {

using TEntries = std::vector<std::pair<QString, QByteArray>>;

inline TEntries ReadZip(const QString& fileName)
{
    TEntries entries;
    const QByteArray name = QFile::encodeName(fileName);
    unzFile zip = unzOpen64(name.constData());
    if (!zip)
        return entries;
    for (int rc = unzGoToFirstFile(zip); rc == UNZ_OK; rc = unzGoToNextFile(zip)) {
        char entryName[1024] = {};
        unz_file_info64 info{};
        unzGetCurrentFileInfo64(zip, &info, entryName, sizeof entryName, nullptr, 0, nullptr, 0);
        QByteArray data;
        if (unzOpenCurrentFile(zip) == UNZ_OK) {
            data.resize(qsizetype(info.uncompressed_size));
            const int n = unzReadCurrentFile(zip, data.data(), unsigned(data.size()));
            data.resize(n < 0 ? 0 : n);
            unzCloseCurrentFile(zip);
        }
        entries.emplace_back(QString::fromUtf8(entryName), data);
    }
    unzClose(zip);
    return entries;
}

inline QStringList EntryNames(const TEntries& entries)
{
    QStringList names;
    for (const auto& e : entries)
        names << e.first;
    return names;
}

inline QByteArray Entry(const TEntries& entries, const QString& name)
{
    for (const auto& e : entries)
        if (e.first == name)
            return e.second;
    return QByteArray("<missing>");
}

inline bool XmlLintPresent()
{
    return !QStandardPaths::findExecutable(QStringLiteral("xmllint")).isEmpty();
}

// Extracts the XML parts of the packages under folder and lints them in one run;
// empty when all are well formed, else xmllint's complaints. The entries named in
// emptyPlaceholders are left out when they are empty.
inline QString LintPackages(const QStringList& packages, const QString& folder,
                            const QStringList& emptyPlaceholders = {})
{
    QStringList files;
    int n = 0;
    for (const QString& package : packages) {
        const QString dir = folder + QStringLiteral("/lint%1").arg(n++);
        for (const auto& [name, data] : ReadZip(package)) {
            if (!name.endsWith(QLatin1String(".xml")) && !name.endsWith(QLatin1String(".rels")))
                continue;
            if (data.isEmpty() && emptyPlaceholders.contains(name))
                continue;
            const QString path = dir + QLatin1Char('/') + name;
            QDir().mkpath(QFileInfo(path).path());
            QFile out(path);
            if (!out.open(QIODevice::WriteOnly))
                return QStringLiteral("cannot write ") + path;
            out.write(data);
            files << path;
        }
    }
    if (files.isEmpty())
        return QStringLiteral("no XML parts");
    QProcess lint;
    lint.start(QStringLiteral("xmllint"), QStringList{QStringLiteral("--noout")} + files);
    if (!lint.waitForFinished(120000))
        return QStringLiteral("xmllint did not finish");
    if (lint.exitCode() != 0)
        return QString::fromUtf8(lint.readAllStandardError());
    return QString();
}

} // namespace harlock::packagetest
