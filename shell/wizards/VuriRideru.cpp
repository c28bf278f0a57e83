/*
 * Fetches a news document in a worker thread, shows its HTML part and offers the program upgrades
 * it lists. Whether it comes from the network, the cache file or the built-in text, a document
 * goes through TfmVuriRideru::ProcessDocument, which checks the expiry, extracts the page with
 * MimeHtmlPart and hands the bytes to the upgrader. DocumentReady then makes the controller show
 * the window, so the controller has to exist before Start is called. A cancel flag per fetch keeps
 * an abandoned download from reaching the window. TNetDetector stands apart and polls the network
 * interfaces on a timer.
 */
#include "shell/wizards/VuriRideru.h"

#include "platform/Clock.h"
#include "settings/SettingsRoutines.h"

#include "foundation/locale/LanguageSource.h"

#include <QRegularExpression>
#include <QStringConverter>
#include <QStringDecoder>

namespace harlock {

namespace {

// Both markers are searched for as exact bytes in the whole document, so their case and spacing
// matter, unlike the names given to HeaderValue.
const QByteArray kExpireHeader = "X-Dunmere-Content-Expire:";
const QByteArray kUpdatePart = "Content-Type: application/x-dunmere-update";

// Turns "=3D" into the byte 0x3D ('=') and drops an '=' at a line end together with its CR, LF or
// CRLF, which joins the two lines. An '=' without two hex digits after it is kept as it stands, so
// malformed input loses nothing.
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
        // Continuation lines start with a space or tab and are joined by one space:
        // "multipart/related;" followed by a tabbed "boundary=x" gives "multipart/related;
        // boundary=x". Without this a boundary on its own line would be missed.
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

// Reads one parameter from a header value, quoted or bare: both charset="utf-8" and charset=utf-8;
// give utf-8. Group 2 holds the quoted form and group 3 the bare one. A missing parameter and an
// empty one both come back empty.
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
    // The earlier of the two kinds of blank line wins, so a bare LF document splits properly even
    // when its body contains CRLF pairs. For "a\n\nb" the end is 1 and the skip 2, giving the
    // headers "a" and the body "b".
    if (end < 0 || (lf >= 0 && lf < end)) {
        end = lf;
        skip = 2;
    }
    // Without a blank line everything counts as headers and the body is empty.
    if (end < 0) {
        headers = entity;
        body.clear();
        return;
    }
    headers = entity.left(end);
    body = entity.mid(end + skip);
}

// A charset that is missing or that Qt has no decoder for falls back to UTF-8 instead of failing.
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

// Leaves one of three results in Expiry: invalid when the header is absent, the last moment of the
// year 9999 when the header has no value, or midnight at the start of the given day. It is reset
// first, so an analyzer that is used again, or one that throws on a bad date, keeps no earlier
// date.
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
    // Takes "5/3/2030" with the day first, so 5 March, or else "05 Mar 2030".
    QDate date = QDate::fromString(value, QStringLiteral("d/M/yyyy"));
    if (!date.isValid())
        date = QDate::fromString(value, QStringLiteral("dd MMM yyyy"));
    if (!date.isValid())
        throw ENewsDocumentError(QStringLiteral("'%1' is not a valid date").arg(value));
    Expiry = QDateTime(date, QTime(0, 0));
}

// No expiry header counts as expired, which is how an empty or missing cache file leads to a
// fetch. As the expiry is midnight, a document dated 5 March is already expired one millisecond
// into that day.
bool TTolvUpdateInfoAnalyzer::IsExpired(const QDateTime& now) const
{
    return !Expiry.isValid() || now > Expiry;
}

// Returns the first text/html part of a multipart document, decoded from its transfer encoding and
// charset. A document without a boundary is returned whole as UTF-8, and a multipart one without
// an HTML part gives an empty string.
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
        // A boundary line closes the part before it and opens the next, except for the closing
        // form with a trailing "--", after which lines are ignored. A part is stored only when
        // such a line follows it. Text ahead of the first boundary is skipped because inPart is
        // still false.
        if (line.startsWith("--" + boundary)) {
            if (inPart)
                entities.append(current);
            current.clear();
            inPart = !line.startsWith("--" + boundary + "--");
            continue;
        }
        // Lines are put back with CRLF whatever they ended with, so SplitEntity finds the blank
        // line of the part in one form.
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

// With no known total the scale is a guess that stays ahead of the data: 1,000,000 bytes received
// give 5,000,000, and 6,000,000 give 6,050,000, so the bar never reaches its end early.
int64_t NewsProgressMaximum(int64_t received, int64_t total)
{
    if (total > 0)
        return total;
    return std::max<int64_t>(received + 50000, 5000000);
}

// Reads the lines after the update marker as "name=a|b|c" or "name=title|version|size|url|more".
// Lines that do not fit, such as "item1=Packages", are skipped, whereas a document without the
// marker throws.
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
        // Boundary lines and part headers follow the marker too and are dropped before the pattern
        // sees them.
        if (line.contains(QStringLiteral("------=")) || line.contains(QStringLiteral("----="))
            || line.contains(QStringLiteral("Content-")))
            continue;
        const QRegularExpressionMatch match = pattern.match(line);
        if (!match.hasMatch())
            continue;
        // Counts the groups that took part in the match; the optional tail adds two, so the short
        // form gives 3 and the long form 5.
        int groups = 0;
        while (groups < match.lastCapturedIndex() && match.hasCaptured(groups + 1))
            ++groups;
        TUpdateInfo info;
        if (groups == 3) {
            info.Url = match.captured(2).trimmed();
        } else if (groups == 5) {
            info.Title = match.captured(1).trimmed();
            info.Version = match.captured(2).trimmed();
            // Only the digits before a decimal point are used, so "1234.5" becomes 1234; text that
            // is not a number gives 0.
            info.Size = match.captured(3).section(QLatin1Char('.'), 0, 0).trimmed().toLongLong();
            info.Url = match.captured(4).trimmed();
        } else {
            throw ENewsDocumentError(QStringLiteral("Invalid string format"));
        }
        result.append(info);
    }
    return result;
}

// All lines are parsed before the first question is asked, so a format error further down prevents
// every offer of the document.
void TProductUpgrader::ProcessDocument(const QByteArray& document)
{
    for (const TUpdateInfo& info : ParseUpdateLines(document))
        CheckLine(info);
}

// Offers an update only if its address ends in "/" plus this product's archive name and its
// version is higher than the running one; an equal version is passed over. The version is added to
// Offered before the question, whatever the answer.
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

#include "shell/CommonFunx.h"
#include "shell/dialogs/dnDialogs.h"

#include "foundation/locale/VersionInfo.h"
#include "foundation/util/HttpRequests.h"
#include "metamodel/servers/ServerKind.h"
#include "platform/Messages.h"
#include "settings/IBOptions.h"
#include "widgets/core/Controls.h"

#include <QApplication>
#include <QHostAddress>
#include <QNetworkInterface>
#include <QTimer>

#include <QCheckBox>
#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QSpinBox>
#include <QStackedWidget>
#include <QStandardPaths>
#include <QThread>
#include <QToolButton>
#include <QVBoxLayout>

namespace harlock {

// The fallback page when no usable document is at hand. Its expiry header has no value, so it does
// not expire, and its update part holds no line that ParseUpdateLines accepts, so the upgrader
// neither throws nor offers anything. The boundary lines have to stay "--" plus the declared
// boundary, or MimeHtmlPart finds no page.
QByteArray BuiltInNewsDocument()
{
    return "MIME-Version: 1.0\r\n"
           "Content-Type: multipart/related; boundary=\"----=_NextPart_000\"\r\n"
           "X-Dunmere-Content-Expire:\r\n\r\n"
           "------=_NextPart_000\r\n"
           "Content-Type: text/html; charset=\"utf-8\"\r\n"
           "Content-Transfer-Encoding: 8bit\r\n\r\n"
           "<html><body><h2>Dunmere Direct</h2>"
           "<p>The latest news about the program could not be fetched.</p>"
           "<p>Press <b>Update</b> to try again when the network is available.</p></body></html>\r\n"
           "------=_NextPart_000\r\n"
           "Content-Type: application/x-dunmere-update\r\n\r\n"
           "item1=Packages\r\n"
           "------=_NextPart_000--\r\n";
}

// An empty result keeps the browser from loading anything the page refers to, such as images or
// style sheets, from disk or network.
QVariant TNewsBrowser::loadResource(int, const QUrl&)
{
    return {};
}

TfmVuriRideru::TfmVuriRideru(QWidget* parent) : TBaseForm(parent)
{
    setObjectName(QStringLiteral("fmVuriRideru"));
    setWindowTitle(QStringLiteral("Dunmere Direct"));
    // The program ends with its main window even while the news stay open.
    setAttribute(Qt::WA_QuitOnClose, false);
    resize(561, 474);
    auto* layout = Unpadded(new QVBoxLayout(this));
    auto* top = new QWidget(this);
    top->setFixedHeight(32);
    auto* topLayout = new QHBoxLayout(top);
    topLayout->setContentsMargins(4, 2, 4, 2);
    auto tool = [top, topLayout](const char* name, const QString& text, const char* icon) {
        auto* button = Named(name, new QToolButton(top));
        button->setText(text);
        button->setIcon(QIcon::fromTheme(QLatin1String(icon)));
        button->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
        topLayout->addWidget(button);
        return button;
    };
    sbuBack = tool("sbuBack", QStringLiteral("Back"), "go-previous");
    sbuForward = tool("sbuForward", QStringLiteral("Forward"), "go-next");
    sbuUpdate = tool("sbuUpdate", QStringLiteral("Update"), "view-refresh");
    sbuBack->setEnabled(false);
    sbuForward->setEnabled(false);
    chAutoPoll = Named(
        "chAutoPoll",
        new QCheckBox(QStringLiteral("Automatically poll network in interval (in days)"), top));
    edPollInterval = Named("edPollInterval", new QSpinBox(top));
    edPollInterval->setRange(1, 30);
    edPollInterval->setValue(7);
    edPollInterval->setAlignment(Qt::AlignRight);
    edPollInterval->setEnabled(false);
    topLayout->addStretch();
    topLayout->addWidget(chAutoPoll);
    topLayout->addWidget(edPollInterval);
    layout->addWidget(top);

    pcMain = new QStackedWidget(this);
    wbExplorer = new TNewsBrowser;
    wbExplorer->setObjectName(QStringLiteral("wbExplorer"));
    // With link opening off, a click arrives only as anchorClicked, where the scheme is checked
    // before the desktop opens it.
    wbExplorer->setOpenLinks(false);
    pcMain->addWidget(wbExplorer);
    tsWaiting = new QWidget;
    tsWaiting->setObjectName(QStringLiteral("tsWaiting"));
    auto* waitLayout = new QVBoxLayout(tsWaiting);
    waitLayout->addStretch();
    auto* waitLabel = new QLabel(LocalizeString(QStringLiteral("sPleaseWait"), QStringLiteral("Please wait...")), tsWaiting);
    waitLabel->setAlignment(Qt::AlignCenter);
    waitLayout->addWidget(waitLabel);
    auto* cancel = Named("buCancelWaiting", new QPushButton(QStringLiteral("Cancel"), tsWaiting));
    waitLayout->addWidget(cancel, 0, Qt::AlignCenter);
    waitLayout->addStretch();
    pcMain->addWidget(tsWaiting);
    layout->addWidget(pcMain, 1);

    auto* status = new QWidget(this);
    auto* statusLayout = new QHBoxLayout(status);
    statusLayout->setContentsMargins(4, 2, 4, 2);
    laStatus = Named("laStatus", new QLabel(status));
    ProgressBar = Named("ProgressBar", new QProgressBar(status));
    ProgressBar->setFixedWidth(100);
    ProgressBar->setTextVisible(false);
    ProgressBar->hide();
    statusLayout->addWidget(laStatus, 1);
    statusLayout->addWidget(ProgressBar);
    layout->addWidget(status);

    const QStringList defaults = {
        QDir::homePath(),
        QStandardPaths::writableLocation(QStandardPaths::AppDataLocation),
        QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation),
        QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation),
    };
    // The order matters, as FCacheFile takes the first folder that can be used. Standard locations
    // may be empty or coincide, so both cases are filtered out.
    for (const QString& folder : defaults)
        if (!folder.isEmpty() && !CacheFolders.contains(folder))
            CacheFolders.append(folder);

    connect(sbuBack, &QToolButton::clicked, wbExplorer, &QTextBrowser::backward);
    connect(sbuForward, &QToolButton::clicked, wbExplorer, &QTextBrowser::forward);
    connect(wbExplorer, &QTextBrowser::backwardAvailable, sbuBack, &QWidget::setEnabled);
    connect(wbExplorer, &QTextBrowser::forwardAvailable, sbuForward, &QWidget::setEnabled);
    connect(wbExplorer, &QTextBrowser::anchorClicked, this, [](const QUrl& url) {
        if (url.scheme() == QStringLiteral("https") || url.scheme() == QStringLiteral("http"))
            QDesktopServices::openUrl(url);
    });
    connect(sbuUpdate, &QToolButton::clicked, this, [this] { Update(); });
    connect(chAutoPoll, &QCheckBox::toggled, edPollInterval, &QWidget::setEnabled);
    // FLoadingSettings marks changes made by LoadPollSettings; without that test, loading would
    // write the values straight back. The interval handler below needs it even more: a stored 0 is
    // shown as 1 because of the 1 to 30 range, and would be overwritten.
    connect(chAutoPoll, &QCheckBox::toggled, this, [this](bool checked) {
        if (TIBAppSettings* settings = GetAppSettings(); settings && !FLoadingSettings)
            settings->GetInfoDirect()->AutoPoll = checked;
    });
    connect(edPollInterval, &QSpinBox::valueChanged, this, [this](int value) {
        if (TIBAppSettings* settings = GetAppSettings(); settings && !FLoadingSettings)
            settings->GetInfoDirect()->PollInterval = uint8_t(value);
    });
    connect(cancel, &QPushButton::clicked, this, [this] { CancelWaiting(); });
}

// CancelFetch only lets go of the current worker, so the destructor waits for each one that is
// left, including those of earlier cancelled fetches. FThreads holds guarded pointers because
// finished threads delete themselves.
TfmVuriRideru::~TfmVuriRideru()
{
    CancelFetch();
    // A cancelled transfer ends at its next read.
    for (const QPointer<QThread>& thread : std::as_const(FThreads))
        if (thread)
            thread->wait();
}

void TfmVuriRideru::LoadPollSettings()
{
    TIBAppSettings* settings = GetAppSettings();
    if (!settings)
        return;
    FLoadingSettings = true;
    chAutoPoll->setChecked(settings->GetInfoDirect()->AutoPoll);
    edPollInterval->setValue(settings->GetInfoDirect()->PollInterval);
    // The check box is disabled while the waiting page is up, so the interval must stay disabled
    // then too, even if polling is on.
    edPollInterval->setEnabled(chAutoPoll->isEnabled() && chAutoPoll->isChecked());
    FLoadingSettings = false;
}

QString TfmVuriRideru::CacheFileName() const
{
    return QStringLiteral("ntuserdirect_Harlock.dat");
}

// Gives the path in the first folder that exists and is readable; the file itself need not exist
// yet. An empty result means there is no place for a cache, and callers then do without one.
QString TfmVuriRideru::FCacheFile() const
{
    for (const QString& folder : CacheFolders)
        if (QDir(folder).exists() && QFileInfo(QDir(folder).filePath(CacheFileName())).dir().isReadable())
            return QDir(folder).filePath(CacheFileName());
    return {};
}

bool TfmVuriRideru::IsWaiting() const
{
    return pcMain->currentWidget() == tsWaiting;
}

QString TfmVuriRideru::StatusText() const
{
    return laStatus->text();
}

// Switches between the waiting page and the browser. The navigation buttons are taken from the
// browser's history when waiting ends, since their state was overridden meanwhile.
void TfmVuriRideru::ShowWaiting(bool waiting)
{
    pcMain->setCurrentWidget(waiting ? tsWaiting : static_cast<QWidget*>(wbExplorer));
    sbuUpdate->setEnabled(!waiting);
    chAutoPoll->setEnabled(!waiting);
    edPollInterval->setEnabled(!waiting && chAutoPoll->isChecked());
    if (waiting) {
        sbuBack->setEnabled(false);
        sbuForward->setEnabled(false);
    } else {
        sbuBack->setEnabled(wbExplorer->isBackwardAvailable());
        sbuForward->setEnabled(wbExplorer->isForwardAvailable());
    }
}

// Uses the cached document while it has not expired and fetches otherwise. A cache with an
// unreadable date also ends in a fetch, because expired stays true when Analyze throws. In the
// cached case DocumentReady is emitted before this returns.
void TfmVuriRideru::Start(bool fetchFirst)
{
    if (fetchFirst) {
        Fetch();
        return;
    }
    QByteArray cached;
    const QString cacheFile = FCacheFile();
    QFile file(cacheFile);
    if (!cacheFile.isEmpty() && file.open(QIODevice::ReadOnly))
        cached = file.readAll();
    TTolvUpdateInfoAnalyzer analyzer;
    bool expired = true;
    try {
        analyzer.Analyze(cached);
        expired = analyzer.IsExpired();
    } catch (const Exception& error) {
        laStatus->setText(error.Message());
    }
    if (expired)
        Fetch();
    else
        ProcessDocument(cached);
}

// Abandons the running fetch without waiting for it. The flag tells the worker to stop and the
// disconnect removes this window's handler, while the thread's own deleteLater connection remains,
// so the object is still freed once it ends.
void TfmVuriRideru::CancelFetch()
{
    if (!FThread)
        return;
    FCancel->store(true);
    disconnect(FThread, nullptr, this, nullptr);
    FThread = nullptr;
}

void TfmVuriRideru::Fetch()
{
    CancelFetch();
    if (NewsUrl.isEmpty()) {
        laStatus->setText(QStringLiteral("No news address is set"));
        ProcessDocument({});
        return;
    }
    ShowWaiting(true);
    // The flag, result and error are shared with the worker and made anew for each fetch. A
    // cancelled worker can still be running when the next one starts, and must not see its flag or
    // write into its result.
    auto cancel = std::make_shared<std::atomic<bool>>(false);
    FCancel = cancel;
    auto result = std::make_shared<QByteArray>();
    auto error = std::make_shared<QString>();
    const QByteArray url = NewsUrl.toUtf8();
    QPointer<TfmVuriRideru> self(this);
    FThread = QThread::create([url, cancel, result, error, self] {
        try {
            // Progress reaches the window through the main thread, where a window that went
            // is noticed.
            HttpGet(url, cancel.get(), *result, [cancel, self](void*, int64_t read, int64_t total) {
                if (cancel->load())
                    return;
                // The guarded pointer is tested on the main thread, where the window is also
                // destroyed; a test in the worker could pass just before the window goes.
                QMetaObject::invokeMethod(
                    QCoreApplication::instance(),
                    [self, read, total] {
                        if (self)
                            PostMessageEvent(self.data(), WM_NEWSDOWNLOADPROGRESS, intptr_t(read), intptr_t(total));
                    },
                    Qt::QueuedConnection);
            });
        } catch (const Exception& e) {
            *error = e.Message();
        } catch (const std::exception& e) {
            *error = QString::fromUtf8(e.what());
        }
    });
    QThread* thread = FThread;
    FThreads.removeAll(nullptr);
    FThreads.append(thread);
    connect(thread, &QThread::finished, thread, &QObject::deleteLater);
    // Runs on the window's thread after the worker function has returned, so result and error are
    // no longer being written. The comparison keeps a late end from clearing the pointer of a
    // newer fetch.
    connect(thread, &QThread::finished, this, [this, thread, cancel, result, error] {
        if (thread == FThread)
            FThread = nullptr;
        FetchDone(*result, *error, cancel->load());
    });
    thread->start();
}

void TfmVuriRideru::FetchDone(const QByteArray& data, const QString& error, bool cancelled)
{
    // A finished notification already queued when CancelFetch disconnected can still arrive, so
    // the flag is tested here as well.
    if (cancelled)
        return;
    ProgressBar->hide();
    if (!error.isEmpty()) {
        laStatus->setText(error);
        // Empty data makes ProcessDocument fall back to the cache file. LastUpdate is left alone,
        // so a failed fetch does not count as an update.
        ProcessDocument({});
    } else {
        ProcessDocument(data);
        if (TIBAppSettings* settings = GetAppSettings())
            settings->GetInfoDirect()->LastUpdate = TBaseInfoDirect::TimeValue(CurrentDateTime());
    }
}

void TfmVuriRideru::CancelWaiting()
{
    CancelFetch();
    ProgressBar->hide();
    ProcessDocument({});
}

// Shows a document and brings the window out of its waiting state. Non-empty data is written to
// the cache before it is examined; empty data means "use what the cache holds". With no cache
// either, the empty document counts as expired and the built-in page takes its place.
void TfmVuriRideru::ProcessDocument(const QByteArray& data)
{
    QByteArray document = data;
    const QString cacheFile = FCacheFile();
    if (!data.isEmpty() && !cacheFile.isEmpty()) {
        QFile file(cacheFile);
        if (file.open(QIODevice::WriteOnly | QIODevice::Truncate))
            file.write(data);
    } else if (data.isEmpty() && !cacheFile.isEmpty()) {
        QFile file(cacheFile);
        if (file.open(QIODevice::ReadOnly))
            document = file.readAll();
    }
    try {
        TTolvUpdateInfoAnalyzer analyzer;
        analyzer.Analyze(document);
        if (analyzer.IsExpired())
            document = BuiltInNewsDocument();
        FDocumentHtml = MimeHtmlPart(document);
        // The page is set before the upgrader runs, so a document whose update part is missing or
        // malformed still shows its news and only the status line reports the error.
        wbExplorer->setHtml(FDocumentHtml);
        if (Upgrader)
            Upgrader->ProcessDocument(document);
    } catch (const Exception& error) {
        laStatus->setText(error.Message());
        // After an error the page shown before stays; the built-in one is used only when there has
        // been none, so the browser is not left blank.
        if (FDocumentHtml.isEmpty()) {
            FDocumentHtml = MimeHtmlPart(BuiltInNewsDocument());
            wbExplorer->setHtml(FDocumentHtml);
        }
    }
    // Reached after a handled error too; otherwise the window would stay on the waiting page and
    // the controller would never show it.
    ShowWaiting(false);
    emit DocumentReady();
}

void TfmVuriRideru::FormShow()
{
    TBaseForm::FormShow();
    if (!FDocumentHtml.isEmpty())
        wbExplorer->setHtml(FDocumentHtml);
}

void TfmVuriRideru::LanguageChanged()
{
    TBaseForm::LanguageChanged();
    if (!FDocumentHtml.isEmpty())
        wbExplorer->setHtml(FDocumentHtml);
}

// Handles the progress posted by the fetch, with the bytes read in WParam and the total in LParam.
// With 2,500,000 bytes read and no known total, the maximum is 5,000,000 and the bar stands at
// 2500 of 5000.
bool TfmVuriRideru::event(QEvent* event)
{
    if (EventTypeMessage(event->type()) == WM_NEWSDOWNLOADPROGRESS) {
        auto* message = static_cast<TMessageEvent*>(event);
        ProgressBar->show();
        const int64_t maximum = NewsProgressMaximum(message->WParam, message->LParam);
        // The bar counts in kilobytes so that large downloads fit its range.
        ProgressBar->setMaximum(int(maximum / 1000));
        ProgressBar->setValue(int(std::min<int64_t>(message->WParam, maximum) / 1000));
        FProgressMaximum = maximum;
        return true;
    }
    return TBaseForm::event(event);
}

// ---------------------------------------------------------------------------------------

int64_t TVuriRideruProductInfo::GetVersion() const
{
    return VersionStringToNumber(GetAppFileVersion());
}

bool TVuriRideruProductInfo::Confirm(const QString& text)
{
    return ConfirmMessage(text);
}

// The address comes from the fetched document, so any scheme other than http and https is ignored
// instead of being passed to the desktop.
void TVuriRideruProductInfo::OpenUrl(const QString& url)
{
    const QUrl address(url);
    if (address.scheme() == QStringLiteral("https") || address.scheme() == QStringLiteral("http"))
        QDesktopServices::openUrl(address);
}

namespace {
// The current controller, not an owner. Each place that clears it first checks that it still
// points to itself, so an old controller cannot wipe out its successor.
TVuriRideruController* gController = nullptr;
}

// Connects the window to the upgrader and to the settings. FProduct serves as both the product
// information and the user interface of the upgrader, which keeps pointers to it. An address
// already set on the window takes precedence over the server kind's.
TVuriRideruController::TVuriRideruController(TfmVuriRideru* window) : FWindow(window)
{
    gController = this;
    window->Upgrader = std::make_unique<TProductUpgrader>(&FProduct, &FProduct);
    if (window->NewsUrl.isEmpty())
        if (IServerKind* kind = GetServerKind())
            window->NewsUrl = kind->GetNewsAddress();
    window->LoadPollSettings();
    connect(window, &TfmVuriRideru::DocumentReady, this, [this] { ShowWindow(); });
    connect(window, &QObject::destroyed, this, [this] { WindowClosing(); });
}

TVuriRideruController::~TVuriRideruController()
{
    if (gController == this)
        gController = nullptr;
    // A window that outlives the controller must lose the upgrader, or the next document would use
    // the destroyed FProduct.
    if (FWindow) {
        // The upgrader refers to this controller's product information.
        disconnect(FWindow, nullptr, this, nullptr);
        FWindow->Upgrader.reset();
    }
}

TVuriRideruController* TVuriRideruController::Instance()
{
    return gController;
}

void TVuriRideruController::Update()
{
    if (FWindow)
        FWindow->Update();
}

void TVuriRideruController::ShowWindow()
{
    if (!FWindow || FWindow->isVisible())
        return;
    // The window never comes up over a dialog or wizard that waits for the user: it shows
    // once that is closed.
    if (QApplication::activeModalWidget()) {
        // The timer is bound to this controller, so a pending retry is dropped if the controller
        // goes first. The check repeats until no modal widget is active.
        QTimer::singleShot(ModalRetryInterval, this, [this] { ShowWindow(); });
        return;
    }
    FWindow->show();
}

// Giving up the global pointer at once lets ShowNewsWindow start afresh before the deferred
// deletion has run.
void TVuriRideruController::WindowClosing()
{
    if (gController == this)
        gController = nullptr;
    deleteLater();
}

// With a controller and its window in place this only triggers an update, whatever fetchFirst
// says. Otherwise it takes over an existing window without a controller or creates one, and the
// window becomes visible later, on DocumentReady.
TfmVuriRideru* ShowNewsWindow(bool fetchFirst)
{
    if (TVuriRideruController* controller = TVuriRideruController::Instance(); controller && controller->Window()) {
        controller->Update();
        return controller->Window();
    }
    TfmVuriRideru* window = nullptr;
    for (QWidget* widget : QApplication::allWidgets())
        if ((window = qobject_cast<TfmVuriRideru*>(widget)))
            break;
    if (!window) {
        window = new TfmVuriRideru;
        window->setAttribute(Qt::WA_DeleteOnClose);
    }
    // A controller left without a window is removed first; deleting a null pointer does nothing.
    // The new one must be connected before Start, which can emit DocumentReady at once for a
    // cached document.
    delete TVuriRideruController::Instance();
    new TVuriRideruController(window);
    window->Start(fetchFirst);
    return window;
}

// ---------------------------------------------------------------------------------------

TNetDetector::TNetDetector(QObject* parent) : QObject(parent), FTimer(new QTimer(this))
{
    // Exceptions are caught here because Qt does not support letting them pass through its event
    // loop.
    connect(FTimer, &QTimer::timeout, this, [this] {
        try {
            Check();
        } catch (const std::exception& error) {
            ShowErrorText(QString::fromUtf8(error.what()));
        }
    });
    // The default source lists the addresses of interfaces that are up and running. It is a
    // replaceable function, and Check treats an empty one as no addresses.
    Addresses = [] {
        QStringList list;
        for (const QNetworkInterface& face : QNetworkInterface::allInterfaces()) {
            if (!(face.flags() & QNetworkInterface::IsUp) || !(face.flags() & QNetworkInterface::IsRunning))
                continue;
            for (const QNetworkAddressEntry& entry : face.addressEntries())
                list << entry.ip().toString();
        }
        return list;
    };
}

TNetDetector::~TNetDetector()
{
    FTimer->stop();
}

void TNetDetector::SetEnabled(bool value)
{
    FEnabled = value;
    Restart();
}

void TNetDetector::SetInterval(int value)
{
    FInterval = value;
    Restart();
}

// Stops before deciding, so a change of either setting begins a full new interval, and an interval
// of 0 or less leaves the timer off.
void TNetDetector::Restart()
{
    FTimer->stop();
    if (FEnabled && FInterval > 0)
        FTimer->start(FInterval);
}

void TNetDetector::Check()
{
    bool online = false;
    for (const QString& text : Addresses ? Addresses() : QStringList()) {
        const QHostAddress address(text);
        if (!address.isNull() && !address.isLoopback() && !address.isLinkLocal()) {
            online = true;
            break;
        }
    }
    // Only the change from offline to online counts: for the states off, on, on it is true once,
    // at the second check. FOnline is stored before OnNetAvailable is called, so a Check made from
    // that handler does not see the same change again.
    const bool cameOnline = online && !FOnline;
    FOnline = online;
    if ((cameOnline || FCheckRequested) && OnNetAvailable) {
        FCheckRequested = false;
        OnNetAvailable(this);
    }
}

} // namespace harlock
