#pragma once

#include <QProcess>
#include <QString>
#include <QStringList>

namespace harlock::test {

// The text of each page of a PDF file (poppler's pdftotext); empty when it cannot be read.
inline QStringList PdfPages(const QString& file)
{
    QProcess process;
    process.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), file, QStringLiteral("-")});
    if (!process.waitForFinished(60000) || process.exitCode() != 0)
        return {};
    QStringList pages = QString::fromUtf8(process.readAllStandardOutput())
                            .normalized(QString::NormalizationForm_KC) // ligatures as letters
                            .split(QLatin1Char('\f'));
    if (!pages.isEmpty() && pages.last().trimmed().isEmpty())
        pages.removeLast();
    return pages;
}

} // namespace harlock::test
