/*
 * Converts batches of documents with a headless soffice and reads CSV files back into cells.
 * Convert first serves jobs from a cache keyed by content, then groups the rest by input filter,
 * runs soffice once for each group and stores the new results. A lock file shared between
 * processes is held from the first lookup until Convert returns. Where the version, the cache
 * directory or the lock is not to be had, conversion goes on without the cache.
 */
#include "tests/support/SofficeConvert.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLockFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QUrl>

#include <map>
#include <memory>

namespace harlock::testsupport {

namespace {

// In milliseconds. The run limit covers one soffice process with all the inputs of its filter, not
// each input.
constexpr int kRunTimeoutMs = 180000;
constexpr int kVersionTimeoutMs = 60000;

// The installed LibreOffice's version line; empty when it gives none.
QString sofficeVersion()
{
    // Asked once per process; an empty answer is kept too, which turns the cache off for the rest
    // of that process.
    static const QString version = [] {
        QProcess soffice;
        soffice.start(QStringLiteral("soffice"), {QStringLiteral("--version")});
        if (!soffice.waitForFinished(kVersionTimeoutMs)) {
            soffice.kill();
            // Waits for the killed process to end before its QProcess is destroyed.
            soffice.waitForFinished();
            return QString();
        }
        return QString::fromLocal8Bit(soffice.readAllStandardOutput()).trimmed();
    }();
    return version;
}

// The cached result of a job: keyed by the input's content, the filters and the version.
QString cacheKey(const TSofficeJob& job, const QString& convertTo, const QString& version)
{
    QFile input(job.Input);
    // An empty key means that the job is neither looked up nor stored.
    if (version.isEmpty() || !input.open(QIODevice::ReadOnly))
        return QString();
    QCryptographicHash hash(QCryptographicHash::Sha256);
    // The line breaks keep neighbouring fields apart, so "ab" and "c" do not hash like "a" and
    // "bc". The path is left out: equal files with the same suffix share a result wherever they
    // lie.
    hash.addData(version.toUtf8() + '\n' + job.InFilter.toUtf8() + '\n' + convertTo.toUtf8() + '\n' +
                 QFileInfo(job.Input).suffix().toUtf8() + '\n');
    hash.addData(&input);
    return QString::fromLatin1(hash.result().toHex());
}

} // namespace

bool TSofficeConvert::Available()
{
    // Searches the executable path only and does not start the program.
    return !QStandardPaths::findExecutable(QStringLiteral("soffice")).isEmpty();
}

bool TSofficeConvert::Convert(std::vector<TSofficeJob>& jobs, const QString& convertTo,
                              const QString& outDir, QString& error)
{
    // A profile of its own keeps these runs apart from any other soffice of the user, which would
    // otherwise take over the request. It is deleted on return.
    QTemporaryDir profile;
    if (!profile.isValid()) {
        error = profile.errorString();
        return false;
    }
    QDir().mkpath(outDir);
    // The part before the first colon: "csv:Some Filter" gives "csv", and a plain "pdf" stays
    // "pdf".
    const QString extension = convertTo.section(QLatin1Char(':'), 0, 0);
    auto outputOf = [&](const TSofficeJob& job) {
        // Only the last suffix is replaced: "a.b.xlsx" becomes "a.b.csv". Directory and suffix of
        // the input are dropped, so the inputs of one call need distinct base names.
        return QDir(outDir).filePath(QFileInfo(job.Input).completeBaseName() + QLatin1Char('.') + extension);
    };
    // Results are kept in the build tree, so that test processes running at once convert
    // an input once; the lock covers the lookup, the runs and the stores.
    const QString version = sofficeVersion();
    QDir cache(QStringLiteral(HARLOCK_SOFFICE_CACHE_DIR));
    std::unique_ptr<QLockFile> lock;
    if (!version.isEmpty() && cache.mkpath(QStringLiteral("."))) {
        lock = std::make_unique<QLockFile>(cache.filePath(QStringLiteral("cache.lock")));
        // Six minutes, twice the limit of one run, so that a single long run does not make its
        // lock look abandoned to a waiting process.
        lock->setStaleLockTime(2 * kRunTimeoutMs);
        if (!lock->lock())
            lock.reset();
    }
    std::vector<QString> keys(jobs.size());
    std::map<QString, std::vector<size_t>> byFilter;
    for (size_t i = 0; i < jobs.size(); ++i) {
        // Stays empty for a job that yields no file, which is how the caller tells it from the
        // others.
        jobs[i].Output.clear();
        if (lock)
            keys[i] = cacheKey(jobs[i], convertTo, version);
        const QString cached = keys[i].isEmpty() ? QString() : cache.filePath(keys[i]);
        if (!cached.isEmpty() && QFile::exists(cached)) {
            const QString out = outputOf(jobs[i]);
            // QFile::copy does not overwrite, so an earlier output has to go first. If the copy
            // fails, the job is converted like an uncached one.
            QFile::remove(out);
            if (QFile::copy(cached, out)) {
                jobs[i].Output = out;
                continue;
            }
        }
        byFilter[jobs[i].InFilter].push_back(i);
    }
    // The input filter applies to a whole command line, hence one run per filter: jobs with
    // filters A, A and none take two runs. When the cache served every job, soffice is not started
    // here.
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
        // Also false when soffice could not be started. Returning here leaves the outputs of
        // earlier groups set.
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
            const QString out = outputOf(jobs[i]);
            // A normal exit does not prove that each input was converted; a missing file leaves
            // this job's Output empty while Convert still returns true.
            if (!QFile::exists(out))
                continue;
            jobs[i].Output = out;
            if (!keys[i].isEmpty()) {
                // Written under a temporary name first: a reader never sees half a file.
                const QString stored = cache.filePath(keys[i]);
                const QString part = stored + QStringLiteral(".part");
                // Clears what an interrupted store may have left, since neither copy nor rename
                // replaces an existing file. A failed store does not affect the job, whose Output
                // is already set.
                QFile::remove(part);
                if (QFile::copy(out, part) && !QFile::rename(part, stored))
                    QFile::remove(part);
            }
        }
    }
    return true;
}

// Walks the text once, with one flag for being inside quotes and one for a row begun. A file that
// cannot be opened gives no rows, just like an empty one.
std::vector<QStringList> ReadCsvCells(const QString& fileName)
{
    std::vector<QStringList> rows;
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly))
        return rows;
    QString text = QString::fromUtf8(file.readAll());
    // A byte order mark would otherwise become part of the first cell.
    if (text.startsWith(QChar(0xFEFF)))
        text.remove(0, 1);
    QStringList row;
    QString cell;
    bool quoted = false;
    // Tells an unfinished last row from a line break at the end: "a,b" with or without a final
    // break gives one row.
    bool any = false;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar ch = text[i];
        if (quoted) {
            if (ch == QLatin1Char('"')) {
                // A doubled quote inside quotes stands for one: "a""b" in the file reads as a"b.
                if (i + 1 < text.size() && text[i + 1] == QLatin1Char('"')) {
                    cell += ch;
                    ++i;
                } else {
                    quoted = false;
                }
            } else {
                cell += ch;
            }
            // Commas and line breaks inside quotes are thus text and end neither cell nor row.
            continue;
        }
        if (ch == QLatin1Char('"')) {
            quoted = true;
            // Set for the quote itself, so that a last line holding just "" still gives a row with
            // one empty cell.
            any = true;
        } else if (ch == QLatin1Char(',')) {
            row << cell;
            cell.clear();
            any = true;
        } else if (ch == QLatin1Char('\n') || ch == QLatin1Char('\r')) {
            // CR LF counts as one break, a lone CR or LF as one too. An empty line gives a row
            // with a single empty cell.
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
    // The last line has no break to close it; "a," at the end gives the cells "a" and an empty
    // one.
    if (any) {
        row << cell;
        rows.push_back(row);
    }
    return rows;
}

} // namespace harlock::testsupport
