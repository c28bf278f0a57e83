#pragma once

// The product news: a MIME HTML document fetched over HTTP, cached on disk and shown in a
// text browser (no scripts, nothing loaded from the network), with its expiry date and
// the update lines that may offer a newer version of the program.

#include "foundation/util/Exception.h"
#include "platform/Clock.h"

#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QString>

#include <cstdint>

namespace harlock {

class ENewsDocumentError : public Exception {
public:
    using Exception::Exception;
};

// Reads the document's "X-Dunmere-Content-Expire:" header.
class TTolvUpdateInfoAnalyzer {
public:
    // Without the header the document counts as expired; an empty value never expires; a
    // date is dd/mm/yyyy. A date that cannot be read raises ENewsDocumentError.
    void Analyze(const QByteArray& text);
    bool IsExpired(const QDateTime& now = CurrentDateTime()) const;
    // The last moment the document is valid (invalid: expired at once).
    QDateTime Expiry;
};

// The first HTML part of a MIME HTML document, decoded (quoted-printable, base64, 8 bit);
// a plain HTML text is returned as it is.
QString MimeHtmlPart(const QByteArray& document);

// The progress maximum for a download: the total, or when unknown the bytes received
// + 50,000 but at least 5,000,000.
int64_t NewsProgressMaximum(int64_t received, int64_t total);

// One update line of the document.
struct TUpdateInfo {
    int ProductKind = 0;
    QString Version;
    int64_t Size = 0;
    QString Url;
    QString Title;
};

// What the upgrade check needs of the running program and of the user.
class IProductInfo {
public:
    virtual ~IProductInfo() = default;
    virtual int64_t GetVersion() const = 0;
    virtual QString GetUpdateArchiveName() const = 0;
};

class IUiOperations {
public:
    virtual ~IUiOperations() = default;
    virtual bool Confirm(const QString& text) = 0;
    // Opens an address in the desktop's browser.
    virtual void OpenUrl(const QString& url) = 0;
};

// Reads the update part and offers a newer version of the program. Nothing is downloaded
// or started: a confirmed offer opens the archive's address in the browser (the package
// manager owns the installed program).
class TProductUpgrader {
public:
    TProductUpgrader(IProductInfo* productInfo, IUiOperations* ui) : FProductInfo(productInfo), FUi(ui) {}

    // Raises ENewsDocumentError "Invalid file format" without an update part and
    // "Invalid string format" for a line that matches with another group count.
    void ProcessDocument(const QByteArray& document);
    // The parsed lines of the document's update part.
    static QList<TUpdateInfo> ParseUpdateLines(const QByteArray& document);
    // The offers the user was asked about (their versions), in order.
    QStringList Offered;

private:
    void CheckLine(const TUpdateInfo& info);
    IProductInfo* FProductInfo;
    IUiOperations* FUi;
};

} // namespace harlock

#include "shell/BaseF.h"

#include <QPointer>
#include <QStringList>
#include <QTextBrowser>

#include <atomic>
#include <functional>
#include <memory>

class QCheckBox;
class QLabel;
class QProgressBar;
class QSpinBox;
class QStackedWidget;
class QThread;
class QTimer;
class QToolButton;

namespace harlock {

// The built-in news document (never expires; shown when nothing better is at hand).
QByteArray BuiltInNewsDocument();

// Shows HTML without loading anything: only the document's own text is shown.
class TNewsBrowser : public QTextBrowser {
    Q_OBJECT
public:
    using QTextBrowser::QTextBrowser;
    QVariant loadResource(int type, const QUrl& name) override;
};

class TfmVuriRideru : public TBaseForm {
    Q_OBJECT
public:
    explicit TfmVuriRideru(QWidget* parent = nullptr);
    ~TfmVuriRideru() override;

    // Fetches first, or shows the cached document unless it expired.
    void Start(bool fetchFirst);
    void Update() { Fetch(); }
    void CancelWaiting();

    // The news address; the folders tried in order for the cache file.
    QString NewsUrl;
    QStringList CacheFolders;
    QString CacheFileName() const;
    // The upgrade check of every processed document (none: no check).
    std::unique_ptr<TProductUpgrader> Upgrader;

    bool IsWaiting() const;
    QString StatusText() const;
    QString DocumentHtml() const { return FDocumentHtml; }
    // The progress maximum of the last progress message, in bytes.
    int64_t ProgressMaximum() const { return FProgressMaximum; }
    // The check box and the spin edit take the settings' AutoPoll and PollInterval; their
    // changes go back to the settings.
    void LoadPollSettings();

signals:
    // A document is shown (fetched, cached, built-in or after an error).
    void DocumentReady();

public:
    QToolButton* sbuBack = nullptr;
    QToolButton* sbuForward = nullptr;
    QToolButton* sbuUpdate = nullptr;
    QCheckBox* chAutoPoll = nullptr;
    QSpinBox* edPollInterval = nullptr;
    QStackedWidget* pcMain = nullptr;
    TNewsBrowser* wbExplorer = nullptr;
    QWidget* tsWaiting = nullptr;
    QLabel* laStatus = nullptr;
    QProgressBar* ProgressBar = nullptr;

protected:
    bool event(QEvent* event) override;
    // The form's texts are localized on show and on a change of language; the document is
    // shown again afterwards (the localizer knows the browser's text only as plain text).
    void FormShow() override;
    void LanguageChanged() override;

private:
    void Fetch();
    void FetchDone(const QByteArray& data, const QString& error, bool cancelled);
    void ProcessDocument(const QByteArray& data);
    void ShowWaiting(bool waiting);
    void CancelFetch();
    QString FCacheFile() const;

    bool FLoadingSettings = false;
    QThread* FThread = nullptr;
    // Every fetch thread started, so that the window outlives none of them.
    QList<QPointer<QThread>> FThreads;
    std::shared_ptr<std::atomic<bool>> FCancel;
    QString FDocumentHtml;
    int64_t FProgressMaximum = 0;
};

// The running program and the user, as the upgrade check sees them.
class TVuriRideruProductInfo : public IProductInfo, public IUiOperations {
public:
    int64_t GetVersion() const override;
    QString GetUpdateArchiveName() const override { return UpdateArchiveName; }
    bool Confirm(const QString& text) override;
    void OpenUrl(const QString& url) override;
    // The archive name the update lines must end with.
    QString UpdateArchiveName = QStringLiteral("harlock_exe.zip");
};

// Binds one news window to the program: one controller at a time, made by ShowNewsWindow
// and gone when its window closes.
class TVuriRideruController : public QObject {
    Q_OBJECT
public:
    explicit TVuriRideruController(TfmVuriRideru* window);
    ~TVuriRideruController() override;

    static TVuriRideruController* Instance();
    TfmVuriRideru* Window() const { return FWindow; }
    // Fetches the document again.
    void Update();
    // Forgets the window; the next ShowNewsWindow builds everything anew.
    void WindowClosing();
    // Shows the window when it is hidden, or once no modal dialog is open.
    void ShowWindow();
    // How often (ms) a window held back by a modal dialog looks again.
    int ModalRetryInterval = 500;

private:
    QPointer<TfmVuriRideru> FWindow;
    TVuriRideruProductInfo FProduct;
};

// The news window: with a controller its Update runs; otherwise a controller is made for
// the open news window (or a new one), which starts by fetching (fetchFirst) or by the
// cached document. The window shows as soon as a document is ready.
TfmVuriRideru* ShowNewsWindow(bool fetchFirst);

// Notices when the machine gets a network address: every Interval milliseconds while
// Enabled, the addresses of the interfaces that are up are read; online means one that is
// not a loopback or link-local address. OnNetAvailable fires when the state turns from offline to
// online, or at the next check after RequestCheck.
class TNetDetector : public QObject {
    Q_OBJECT
public:
    explicit TNetDetector(QObject* parent = nullptr);
    ~TNetDetector() override;

    bool Enabled() const { return FEnabled; }
    void SetEnabled(bool value);
    int Interval() const { return FInterval; }
    void SetInterval(int value);
    void RequestCheck() { FCheckRequested = true; }
    bool IsOnline() const { return FOnline; }
    // One check now (the timer's tick).
    void Check();

    std::function<void(QObject* sender)> OnNetAvailable;
    // The addresses of the machine (tests replace it); the interfaces' by default.
    std::function<QStringList()> Addresses;

private:
    void Restart();
    QTimer* FTimer;
    bool FEnabled = false;
    int FInterval = 1000;
    bool FOnline = false;
    bool FCheckRequested = false;
};

} // namespace harlock
