#pragma once

#include "sqleditor/control/SQLUniSyn.h"
#include "widgets/memo/SyntaxMemo.h"

#include <QPointer>
#include <QThread>
#include <QTimer>

#include <atomic>
#include <condition_variable>
#include <memory>
#include <mutex>

namespace harlock {

// `Text` as the server stores the name: quotes removed, unquoted parts case-folded by the
// server type; the text unchanged when it is not a valid name of that server.
QString NormalizeIdentifier(const QString& text, TServerType serverType, int dialect, bool linuxServer = false);

// False for the Ctrl+Alt shortcuts that type national letters on the given keyboard layout
// (1050 Croatian, 1045 Polish); shortcut values as in the key mapping (Ctrl 0x4000, Alt 0x8000).
bool IsShortCutAllowedOnLayout(uint16_t shortCut, int layout);

class TSQLUniMemo;

// Background analysis of a memo's text: tokens, block pass and style runs of the span near
// the view, computed on a snapshot and applied only while the text is at that revision.
class TSQLHighlighterThread : public QThread {
    Q_OBJECT
public:
    struct TJob {
        QString Text;
        uint64_t Revision = 0;
        int TopLine = 0;
        int BottomLine = 0;
    };

    TSQLHighlighterThread(TSQLUniMemo* memo, TSQLUniSyn* syn);
    ~TSQLHighlighterThread() override;

    // Replaces any job not yet started.
    void Schedule(TJob job);
    void Stop();
    // Passes finished, for tests.
    int Passes() const { return FPasses.load(); }

protected:
    void run() override;

private:
    void Process(const TJob& job);

    TSQLUniMemo* FMemo;
    std::unique_ptr<TSQLClientSyntAnalyzer> FClient;
    std::mutex FMutex;
    std::condition_variable FWake;
    bool FHasJob = false;
    bool FStop = false;
    TJob FJob;
    std::atomic<int> FPasses{0};
};

// The program's SQL editor: a syntax memo highlighted by the SQL analyser it is attached to.
class TSQLUniMemo : public TSyntaxMemo {
    Q_OBJECT
public:
    explicit TSQLUniMemo(TSQLUniSyn* syn, QWidget* parent = nullptr);
    ~TSQLUniMemo() override;

    TSQLUniSyn* SyntAnalyzer() const { return FSyn; }
    // `Text` as the server of the attached analyser stores the name.
    QString NormalizeIdentifier(const QString& text) const;
    // Style index of a style name of the analyser.
    int SQLStyle(TSQLStyle style) const { return FStyleIndex[style]; }
    int LinkRangeStyle() const { return FLinkStyle; }
    TSQLHighlighterThread* Highlighter() const { return FThread; }
    // Restarts the analysis of the text near the view.
    void Reanalyse();

private:
    friend class TSQLHighlighterThread;
    // On the memo's thread: marks the identifiers that are link names, when the text is
    // still at the revision they were found in.
    void ApplyLinks(uint64_t revision, std::vector<TStyledRange> candidates, QStringList names);

    TSQLUniSyn* FSyn;
    TSQLHighlighterThread* FThread = nullptr;
    int FStyleIndex[ssCount] = {};
    int FLinkStyle = -1;
    std::vector<TStyledRange> FLinks;
    QTimer FReanalyseTimer;
};

} // namespace harlock
