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
#include <functional>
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

// What the search engine needs of a text editor. Positions are 0-based
// character offsets into Text().
class ISearchMemo {
public:
    virtual ~ISearchMemo() = default;
    virtual QString Text() const = 0;
    virtual int32_t CaretPos() const = 0;
    virtual void SetCaretPos(int32_t pos) = 0;
    virtual int32_t SelStart() const = 0;
    virtual int32_t SelLength() const = 0;
    virtual void Select(int32_t start, int32_t length) = 0;
    virtual QString WordAtCaret() const = 0;
    virtual void MarkSearchResult(int32_t start, int32_t length) = 0;
    virtual void ClearSearchMarks() = 0;
    virtual void MarkLine(int32_t pos) = 0;
    virtual void ReplaceRange(int32_t start, int32_t length, const QString& text) = 0;
    virtual void BeginUpdate() = 0;
    virtual void EndUpdate() = 0;
    virtual void Repaint() = 0;
    virtual void SetFocus() = 0;
    // The editor option that shows a match selected rather than marked.
    virtual bool SelectSearchResult() const = 0;
};

// What the search engine needs of a tree list; nodes are opaque, 0 is none.
class ISearchTree {
public:
    using Node = quintptr;
    virtual ~ISearchTree() = default;
    virtual Node FocusedNode() const = 0;
    virtual Node FirstNode() const = 0;
    virtual Node LastNode() const = 0;
    virtual Node NextNode(Node node) const = 0;
    virtual Node PrevNode(Node node) const = 0;
    virtual QString NodeText(Node node, int32_t column) const = 0;
    virtual int32_t SelectedCount() const = 0;
    // Selected itself or below a selected node.
    virtual bool InSelection(Node node) const = 0;
    virtual void ShowNode(Node node) = 0; // expand the parent, focus and select the node
    virtual void SetFocus() = 0;
};

// Find and replace in an editor or find in a tree list, with the prompts and
// result messages of the program.
class TSearchingEngine {
public:
    enum TReplaceAnswer { raYes, raNo, raCancel, raYesToAll };

    explicit TSearchingEngine(ISearchMemo* memo);
    explicit TSearchingEngine(ISearchTree* tree);
    TSearchingEngine(const TSearchingEngine&) = delete;
    TSearchingEngine& operator=(const TSearchingEngine&) = delete;

    void CopyFrom(const TSearchingEngine& other);
    void Find();
    void FindNext();
    void Replace();
    bool SearchText(const QString& text, int32_t& start, const TSearchInfo& info, bool backward,
                    int32_t& end, QString* matched = nullptr) const;

    int32_t Column = 0;
    std::function<void(TSearchingEngine* sender, ISearchTree::Node node, uint8_t& answer)> OnCanSelectNode;
    std::function<bool(TSearchingEngine* sender, const QString& text, bool selectedOnly)> OnReplaceDialog;
    std::function<bool(TSearchingEngine* sender)> OnFindDialog;
    // The program's information box and replace prompt.
    std::function<void(const QString& text)> OnInformation;
    std::function<TReplaceAnswer(const QString& text)> OnAskReplace;

    TSearchInfo* Info = nullptr;
    TSearchInfo OwnInfo;
    ISearchTree::Node LastNode = 0;
    int32_t MatchStart = 0;
    int32_t MatchEnd = 0;

private:
    void PresetFromMemo(TSearchInfo& info) const;
    void SearchRange(const TSearchInfo& info, int32_t& start, int32_t& end) const;
    void ShowMatch(int32_t start, int32_t end, bool backward);
    void FindInMemo(bool fromDialog);
    void FindInTree(bool fromDialog);
    void Inform(const QString& text) const;

    ISearchMemo* FMemo = nullptr;
    ISearchTree* FTree = nullptr;
};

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

// The header of the volume being read, and the names of a decompression.
struct TCompressedFileHeader {
    uint8_t Bytes[9] = {};
    int64_t Counter = 0;
    QString SourceName;
    QString OutputName;
};

// Restores the text of a compressed script (all its volumes) into a plain file.
class TDecompressor {
public:
    // terminated answers whether the worker running the decompression was stopped.
    TDecompressor(const QString& fileName, std::function<bool()> terminated,
                  const QString& outputFileName, const TCompressedFileHeader& header);

    // Writes the text to the output file (a new temporary file when none was
    // given) and answers its name.
    QString Decompress();

    // sender, first volume's name, size of the volume being read, position in it (-1 at its start).
    std::function<void(TDecompressor* sender, const QString& fileName, int64_t volumeSize,
                       int64_t position)>
        OnProgress;

    const TCompressedFileHeader& HeaderRecord() const { return FHeaderRecord; }

private:
    bool Terminated() const { return FOwner && FOwner(); }
    // The highest volume number after the first that exists, or 0.
    int32_t LastVolumeNumber() const;

    QString FFileName;
    TCompressedFileHeader FHeaderRecord;
    int64_t FVolumeSize = 0;
    QString FOutputFileName;
    std::function<bool()> FOwner;
};


} // namespace harlock
