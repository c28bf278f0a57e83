#include "tests/support/SofficeConvert.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QUrl>

#include <map>

namespace harlock::testsupport {

namespace {

constexpr int kRunTimeoutMs = 180000;

} // namespace

bool TSofficeConvert::Available()
{
    return !QStandardPaths::findExecutable(QStringLiteral("soffice")).isEmpty();
}

bool TSofficeConvert::Convert(std::vector<TSofficeJob>& jobs, const QString& convertTo,
                              const QString& outDir, QString& error)
{
    QTemporaryDir profile;
    if (!profile.isValid()) {
        error = profile.errorString();
        return false;
    }
    QDir().mkpath(outDir);
    std::map<QString, std::vector<size_t>> byFilter;
    for (size_t i = 0; i < jobs.size(); ++i) {
        jobs[i].Output.clear();
        byFilter[jobs[i].InFilter].push_back(i);
    }
    const QString extension = convertTo.section(QLatin1Char(':'), 0, 0);
    for (const auto& [filter, indexes] : byFilter) {
        QStringList args{
            QStringLiteral("-env:UserInstallation=") + QUrl::fromLocalFile(profile.path()).toString(),
            QStringLiteral("--headless"), QStringLiteral("--norestore"),
            QStringLiteral("--nolockcheck")};
        if (!filter.isEmpty())
            args << QStringLiteral("--infilter=") + filter;
        args << QStringLiteral("--convert-to") << convertTo << QStringLiteral("--outdir") << outDir;
        for (size_t i : indexes)
            args << jobs[i].Input;
        QProcess soffice;
        soffice.setProcessChannelMode(QProcess::MergedChannels);
        soffice.start(QStringLiteral("soffice"), args);
        if (!soffice.waitForFinished(kRunTimeoutMs)) {
            soffice.kill();
            soffice.waitForFinished();
            error = QStringLiteral("soffice did not finish: ") + QString::fromLocal8Bit(soffice.readAll());
            return false;
        }
        if (soffice.exitStatus() != QProcess::NormalExit || soffice.exitCode() != 0) {
            error = QStringLiteral("soffice failed: ") + QString::fromLocal8Bit(soffice.readAll());
            return false;
        }
        for (size_t i : indexes) {
            const QString out = QDir(outDir).filePath(QFileInfo(jobs[i].Input).completeBaseName() +
                                                      QLatin1Char('.') + extension);
            if (QFile::exists(out))
                jobs[i].Output = out;
        }
    }
    return true;
}

std::vector<QStringList> ReadCsvCells(const QString& fileName)
{
    std::vector<QStringList> rows;
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly))
        return rows;
    QString text = QString::fromUtf8(file.readAll());
    if (text.startsWith(QChar(0xFEFF)))
        text.remove(0, 1);
    QStringList row;
    QString cell;
    bool quoted = false;
    bool any = false;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar ch = text[i];
        if (quoted) {
            if (ch == QLatin1Char('"')) {
                if (i + 1 < text.size() && text[i + 1] == QLatin1Char('"')) {
                    cell += ch;
                    ++i;
                } else {
                    quoted = false;
                }
            } else {
                cell += ch;
            }
            continue;
        }
        if (ch == QLatin1Char('"')) {
            quoted = true;
            any = true;
        } else if (ch == QLatin1Char(',')) {
            row << cell;
            cell.clear();
            any = true;
        } else if (ch == QLatin1Char('\n') || ch == QLatin1Char('\r')) {
            if (ch == QLatin1Char('\r') && i + 1 < text.size() && text[i + 1] == QLatin1Char('\n'))
                ++i;
            row << cell;
            rows.push_back(row);
            row.clear();
            cell.clear();
            any = false;
        } else {
            cell += ch;
            any = true;
        }
    }
    if (any) {
        row << cell;
        rows.push_back(row);
    }
    return rows;
}

} // namespace harlock::testsupport
