#pragma once

#include "foundation/util/Exception.h"
#include "foundation/util/SafeThread.h"

#include <QAtomicInt>
#include <QByteArray>
#include <QFile>
#include <QMutex>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QWaitCondition>

#include <cstdint>
#include <memory>

class QAction;

namespace harlock {

class ELogFileException : public Exception {
public:
    using Exception::Exception;
};

class TLogFile;

// Waits at idle priority until the log asks for a flush, then has the main
// thread flush the file to disk.
class TLogFileThread : public TSafeThread {
    Q_OBJECT
public:
    explicit TLogFileThread(TLogFile* logFile);
    void RequestFlush();
    void Stop();

protected:
    void Execute() override;

private:
    TLogFile* LogFile;
    QMutex FWakeMutex;
    QWaitCondition FWake;
    bool FWakeSignalled = false;
    QAtomicInt FlushPending;
};

// A text log appended line by line and kept below MaxSize by cutting its
// oldest part; the newest text always survives.
class TLogFile {
public:
    TLogFile(const QString& fileName, int32_t maxSize);
    ~TLogFile();
    TLogFile(const TLogFile&) = delete;
    TLogFile& operator=(const TLogFile&) = delete;

    void SetFileName(const QString& fileName);
    // Rounded up to a multiple of 1024; 0 or less: no limit.
    void SetMaxSize(int32_t maxSize);
    void WriteBuffer(const void* buffer, int32_t count);
    void WriteLine(const QByteArray& text);

    QString FileName() const { return FFileName; }
    int32_t MaxSize() const { return FMaxSize; }
    int32_t CutSize() const { return FCutSize; }
    bool QuietErrors = true;

private:
    friend class TLogFileThread;
    void CheckSize(int64_t extra);
    void Cut(int64_t extra);
    void Flush();
    void CloseStreams();

    std::unique_ptr<TLogFileThread> Thread;
    std::unique_ptr<QFile> WriteStream;
    std::unique_ptr<QFile> ReadStream;
    QString FFileName;
    int32_t FMaxSize = 0;
    int32_t FCutSize = 0;
};

// Options of a find or replace.
struct TSearchInfo {
    enum : uint8_t {
        soCaseSensitive = 0x01,
        soWholeWords = 0x02,
        soRegularExpression = 0x04,
        soPrompt = 0x08,
        soRegExSubstitution = 0x10,
        soMarkLines = 0x20,
    };
    static constexpr int32_t ActionAll = 8;

    int32_t Reserved = 0;
    uint8_t Backward = 0;
    uint8_t Reserved2 = 0;
    uint8_t Options = 0;
    uint8_t EntireScope = 0;
    int32_t Action = 0;
    uint8_t SelectedOnly = 0;
    uint8_t Reserved3 = 0;
    QString ReplaceText;
    QString FindText;
};

// Equal in everything but Action.
bool SameSearchInfo(const TSearchInfo& a, const TSearchInfo& b);

// The options of the last find and of the last replace, kept for the process.
TSearchInfo& FindInfo();
TSearchInfo& ReplaceInfo();

// Searches Text for Info.FindText between the 1-based positions Start and End
// (End <= 0: the end of the text). On success Start is the first matched
// character and End the position after the match.
bool SearchText(const QString& text, int32_t& start, const TSearchInfo& info, bool backward,
                int32_t& end, QString* matched = nullptr);
// Letters, digits and @ # $ % _.
bool IsSearchWordChar(QChar c);

// A menu or toolbar layout: actions, separators and sub-menus.
class TActionsList : public QStringList {
public:
    int AddAction(QAction* action, bool separatorBefore);
    int AddMenu(const QString& caption, bool separatorBefore, QObject* subItem = nullptr);
    QAction* GetAction(int index) const;
    bool HasSeparatorBefore(int index) const;
    bool IsSubMenu(int index) const;
    QString GetCaption(int index) const;
    QObject* GetSubItem(int index) const;

private:
    QList<QPointer<QObject>> FObjects;
};

} // namespace harlock
