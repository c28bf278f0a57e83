#include "shell/wizards/VuriRideru.h"

#include "settings/SettingsRoutines.h"

#include "foundation/locale/LanguageSource.h"

#include <QRegularExpression>
#include <QStringConverter>
#include <QStringDecoder>

namespace harlock {

namespace {

const QByteArray kExpireHeader = "X-Dunmere-Content-Expire:";
const QByteArray kUpdatePart = "Content-Type: application/x-dunmere-update";

QByteArray DecodeQuotedPrintable(const QByteArray& data)
{
    QByteArray out;
    out.reserve(data.size());
    for (qsizetype i = 0; i < data.size(); ++i) {
        const char c = data.at(i);
        if (c != '=') {
            out.append(c);
            continue;
        }
        if (i + 1 < data.size() && (data.at(i + 1) == '\r' || data.at(i + 1) == '\n')) {
            ++i;
            if (data.at(i) == '\r' && i + 1 < data.size() && data.at(i + 1) == '\n')
                ++i;
            continue;
        }
        bool ok = false;
        const int value = i + 2 < data.size() ? data.mid(i + 1, 2).toInt(&ok, 16) : 0;
        if (ok) {
            out.append(char(value));
            i += 2;
        } else {
            out.append(c);
        }
    }
    return out;
}

// The value of a header in a header block (case-insensitive name), unfolded.
QByteArray HeaderValue(const QByteArray& headers, const QByteArray& name)
{
    const QList<QByteArray> lines = headers.split('\n');
    for (qsizetype i = 0; i < lines.size(); ++i) {
        const QByteArray line = lines.at(i).trimmed();
        if (!line.toLower().startsWith(name.toLower() + ':'))
            continue;
        QByteArray value = line.mid(name.size() + 1).trimmed();
        for (qsizetype j = i + 1; j < lines.size(); ++j) {
            const QByteArray next = lines.at(j);
            if (next.isEmpty() || (next.at(0) != ' ' && next.at(0) != '\t'))
                break;
            value += ' ' + next.trimmed();
        }
        return value;
    }
    return {};
}

QByteArray Parameter(const QByteArray& value, const QByteArray& name)
{
    const QRegularExpression pattern(QStringLiteral("%1\\s*=\\s*(\"([^\"]*)\"|([^;\\s]+))")
                                         .arg(QRegularExpression::escape(QString::fromLatin1(name))),
                                     QRegularExpression::CaseInsensitiveOption);
    const QRegularExpressionMatch match = pattern.match(QString::fromLatin1(value));
    if (!match.hasMatch())
        return {};
    return (match.captured(2).isEmpty() ? match.captured(3) : match.captured(2)).toLatin1();
}

// Splits a MIME entity into its header block and body.
void SplitEntity(const QByteArray& entity, QByteArray& headers, QByteArray& body)
{
    qsizetype end = entity.indexOf("\r\n\r\n");
    qsizetype skip = 4;
    const qsizetype lf = entity.indexOf("\n\n");
    if (end < 0 || (lf >= 0 && lf < end)) {
        end = lf;
        skip = 2;
    }
    if (end < 0) {
        headers = entity;
        body.clear();
        return;
    }
    headers = entity.left(end);
    body = entity.mid(end + skip);
}

QString DecodeText(const QByteArray& data, const QByteArray& charset)
{
    if (!charset.isEmpty()) {
        QStringDecoder decoder(charset.constData());
        if (decoder.isValid())
            return decoder.decode(data);
    }
    return QString::fromUtf8(data);
}

} // namespace

void TTolvUpdateInfoAnalyzer::Analyze(const QByteArray& text)
{
    Expiry = QDateTime();
    const qsizetype at = text.indexOf(kExpireHeader);
    if (at < 0)
        return;
    qsizetype end = at + kExpireHeader.size();
    while (end < text.size() && text.at(end) != '\r' && text.at(end) != '\n')
        ++end;
    const QString value = QString::fromLatin1(text.mid(at + kExpireHeader.size(), end - at - kExpireHeader.size())).trimmed();
    if (value.isEmpty()) {
        Expiry = QDateTime(QDate(9999, 12, 31), QTime(23, 59, 59, 999));
        return;
    }
    QDate date = QDate::fromString(value, QStringLiteral("d/M/yyyy"));
    if (!date.isValid())
        date = QDate::fromString(value, QStringLiteral("dd MMM yyyy"));
    if (!date.isValid())
        throw ENewsDocumentError(QStringLiteral("'%1' is not a valid date").arg(value));
    Expiry = QDateTime(date, QTime(0, 0));
}

bool TTolvUpdateInfoAnalyzer::IsExpired(const QDateTime& now) const
{
    return !Expiry.isValid() || now > Expiry;
}

QString MimeHtmlPart(const QByteArray& document)
{
    QByteArray headers;
    QByteArray body;
    SplitEntity(document, headers, body);
    const QByteArray boundary = Parameter(HeaderValue(headers, "Content-Type"), "boundary");
    if (boundary.isEmpty())
        return QString::fromUtf8(document);
    const QList<QByteArray> parts = body.split('\n');
    // Reassemble the parts between boundary lines.
    QList<QByteArray> entities;
    QByteArray current;
    bool inPart = false;
    for (const QByteArray& rawLine : parts) {
        const QByteArray line = rawLine.endsWith('\r') ? rawLine.chopped(1) : rawLine;
        if (line.startsWith("--" + boundary)) {
            if (inPart)
                entities.append(current);
            current.clear();
            inPart = !line.startsWith("--" + boundary + "--");
            continue;
        }
        if (inPart)
            current += line + "\r\n";
    }
    for (const QByteArray& entity : entities) {
        QByteArray partHeaders;
        QByteArray partBody;
        SplitEntity(entity, partHeaders, partBody);
        const QByteArray type = HeaderValue(partHeaders, "Content-Type");
        if (!type.toLower().startsWith("text/html"))
            continue;
        const QByteArray encoding = HeaderValue(partHeaders, "Content-Transfer-Encoding").toLower();
        QByteArray data = partBody;
        if (encoding == "quoted-printable")
            data = DecodeQuotedPrintable(partBody);
        else if (encoding == "base64")
            data = QByteArray::fromBase64(partBody);
        return DecodeText(data, Parameter(type, "charset"));
    }
    return {};
}

int64_t NewsProgressMaximum(int64_t received, int64_t total)
{
    if (total > 0)
        return total;
    return std::max<int64_t>(received + 50000, 5000000);
}

QList<TUpdateInfo> TProductUpgrader::ParseUpdateLines(const QByteArray& document)
{
    const qsizetype at = document.indexOf(kUpdatePart);
    if (at < 0)
        throw ENewsDocumentError(QStringLiteral("Invalid file format"));
    static const QRegularExpression pattern(
        QStringLiteral("=([^\\|]+)\\|([^\\|]+)\\|([^\\|]+)(?:\\|([^\\|]+)\\|([^\\|]+))?"));
    QList<TUpdateInfo> result;
    const QString text = QString::fromUtf8(document.mid(at));
    for (QString line : text.split(QRegularExpression(QStringLiteral("[\r\n]+")), Qt::SkipEmptyParts)) {
        if (line.contains(QStringLiteral("------=")) || line.contains(QStringLiteral("----="))
            || line.contains(QStringLiteral("Content-")))
            continue;
        const QRegularExpressionMatch match = pattern.match(line);
        if (!match.hasMatch())
            continue;
        int groups = 0;
        while (groups < match.lastCapturedIndex() && match.hasCaptured(groups + 1))
            ++groups;
        TUpdateInfo info;
        if (groups == 3) {
            info.Url = match.captured(2).trimmed();
        } else if (groups == 5) {
            info.Title = match.captured(1).trimmed();
            info.Version = match.captured(2).trimmed();
            info.Size = match.captured(3).section(QLatin1Char('.'), 0, 0).trimmed().toLongLong();
            info.Url = match.captured(4).trimmed();
        } else {
            throw ENewsDocumentError(QStringLiteral("Invalid string format"));
        }
        result.append(info);
    }
    return result;
}

void TProductUpgrader::ProcessDocument(const QByteArray& document)
{
    for (const TUpdateInfo& info : ParseUpdateLines(document))
        CheckLine(info);
}

void TProductUpgrader::CheckLine(const TUpdateInfo& info)
{
    if (!info.Url.endsWith(QLatin1Char('/') + FProductInfo->GetUpdateArchiveName()))
        return;
    if (VersionStringToNumber(info.Version) <= FProductInfo->GetVersion())
        return;
    Offered.append(info.Version);
    const QString question = LocalizeFormat(QStringLiteral("sWantToUpgrade"),
                                            QStringLiteral("New %s version of the program is available. Do you want to upgrade?"),
                                            {info.Version});
    if (FUi->Confirm(question))
        FUi->OpenUrl(info.Url);
}

} // namespace harlock
