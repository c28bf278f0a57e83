#include "sqleditor/control/SQLUniMemo.h"


namespace harlock {

namespace {

bool isInterbaseKind(TServerType t)
{
    return t >= TServerTypes::sqlInterbase6 && t <= TServerTypes::sqlFirebird21;
}

// Walks UTF-8 byte offsets forward and answers the matching UTF-16 offsets.
class TOffsetMap {
public:
    explicit TOffsetMap(const QByteArray& utf8)
        : FText(utf8)
    {
    }
    int64_t ToUtf16(int64_t bytePos)
    {
        const auto* s = reinterpret_cast<const unsigned char*>(FText.constData());
        while (FByte < bytePos && FByte < FText.size()) {
            const unsigned char c = s[FByte];
            const int len = c < 0x80 ? 1 : (c & 0xE0) == 0xC0 ? 2 : (c & 0xF0) == 0xE0 ? 3 : (c & 0xF8) == 0xF0 ? 4 : 1;
            FByte += len;
            FUnits += len == 4 ? 2 : 1;
        }
        return FUnits;
    }

private:
    const QByteArray& FText;
    int64_t FByte = 0;
    int64_t FUnits = 0;
};

} // namespace

QString NormalizeIdentifier(const QString& text, TServerType t, int dialect, bool linuxServer)
{
    QChar open, close;
    switch (t) {
    case TServerTypes::sqlOracle:
    case TServerTypes::sqlPostgreSQL:
    case TServerTypes::sqlDB2:
        open = close = QLatin1Char('"');
        break;
    case TServerTypes::sqlMySQL:
    case TServerTypes::sqlMySQL5:
        open = close = QLatin1Char('`');
        break;
    case TServerTypes::sqlMSSQL7:
    case TServerTypes::sqlMSSQL2K:
    case TServerTypes::sqlMSSQL_CS:
    case TServerTypes::sqlMSSQL_CI:
        if (text.startsWith(QLatin1Char('"'))) {
            open = close = QLatin1Char('"');
        } else {
            open = QLatin1Char('[');
            close = QLatin1Char(']');
        }
        break;
    default:
        if (isInterbaseKind(t) && dialect >= 2) {
            open = close = QLatin1Char('"');
            break;
        }
        return text;
    }
    if (text.size() <= 2 || text.startsWith(QLatin1Char('.')) || text.endsWith(QLatin1Char('.')))
        return text;

    auto fold = [&](const QString& part) {
        if (isInterbaseKind(t) || t == TServerTypes::sqlOracle || t == TServerTypes::sqlDB2)
            return part.toUpper();
        if (t == TServerTypes::sqlPostgreSQL)
            return part.toLower();
        if (t == TServerTypes::sqlMySQL || t == TServerTypes::sqlMySQL5)
            return linuxServer ? part : part.toLower();
        return part;
    };

    QString result, part;
    bool quotedPart = false, inQuotes = false;
    const qsizetype n = text.size();
    for (qsizetype i = 0; i < n; ++i) {
        const QChar c = text[i];
        if (inQuotes) {
            if (c != close) {
                part += c;
                continue;
            }
            if (i + 1 < n && text[i + 1] == close) {
                part += c;
                ++i;
            } else if (i + 1 == n) {
                inQuotes = false;
            } else if (text[i + 1] == QLatin1Char('.') && i + 2 < n) {
                inQuotes = false;
            } else {
                return text;
            }
            continue;
        }
        if (c == QLatin1Char('.')) {
            result += quotedPart ? part : fold(part);
            result += c;
            part.clear();
            quotedPart = false;
        } else if (c == open && part.isEmpty() && !quotedPart) {
            quotedPart = inQuotes = true;
        } else if (c == open || c == close) {
            return text;
        } else if (quotedPart) {
            return text; // text after a closed quote
        } else {
            part += c;
        }
    }
    if (inQuotes)
        return text;
    result += quotedPart ? part : fold(part);
    return result;
}

bool IsShortCutAllowedOnLayout(uint16_t shortCut, int layout)
{
    static const uint16_t croatian[] = {0xC045, 0xC057, 0xC0DB, 0xC051, 0xC0DD, 0xC046, 0xC047, 0xC04B,
                                        0xC04C, 0xC0DE, 0xC056, 0xC042, 0xC04E, 0xC0BC, 0xC0BE, 0xC031,
                                        0xC032, 0xC034, 0xC036, 0xC037, 0xC039, 0xC0DC};
    static const uint16_t polish[] = {0xC045, 0xC055, 0xC04F, 0xC041, 0xC043,
                                      0xC053, 0xC04C, 0xC05A, 0xC058, 0xC04E};
    if (layout == 1050)
        return std::find(std::begin(croatian), std::end(croatian), shortCut) == std::end(croatian);
    if (layout == 1045)
        return std::find(std::begin(polish), std::end(polish), shortCut) == std::end(polish);
    return true;
}

// ---- TSQLHighlighterThread

TSQLHighlighterThread::TSQLHighlighterThread(TSQLUniMemo* memo, TSQLUniSyn* syn)
    : FMemo(memo)
    , FClient(std::make_unique<TSQLClientSyntAnalyzer>(syn))
{
}

TSQLHighlighterThread::~TSQLHighlighterThread()
{
    Stop();
}

void TSQLHighlighterThread::Schedule(TJob job)
{
    {
        std::lock_guard lock(FMutex);
        FJob = std::move(job);
        FHasJob = true;
    }
    FWake.notify_one();
}

void TSQLHighlighterThread::Stop()
{
    {
        std::lock_guard lock(FMutex);
        FStop = true;
    }
    FWake.notify_one();
    wait();
}

void TSQLHighlighterThread::run()
{
    for (;;) {
        TJob job;
        {
            std::unique_lock lock(FMutex);
            FWake.wait(lock, [this] { return FHasJob || FStop; });
            if (FStop)
                return;
            job = std::move(FJob);
            FHasJob = false;
        }
        Process(job);
        ++FPasses;
    }
}

void TSQLHighlighterThread::Process(const TJob& job)
{
    const QByteArray bytes = job.Text.toUtf8();
    // The client analyser, made on the memo's thread with the analyser's settings, is used
    // by this thread only.
    TSQLClientSyntAnalyzer& client = *FClient;
    client.Tokenize(bytes);
    const auto& tokens = client.Tokens();
    if (tokens.empty()) {
        FMemo->PostStyleRuns(job.Revision, 0, std::numeric_limits<int>::max(), {});
        return;
    }
    // Line starts of the snapshot in bytes.
    std::vector<int64_t> lineStarts{0};
    for (qsizetype i = 0; i < bytes.size(); ++i)
        if (bytes[i] == '\n')
            lineStarts.push_back(i + 1);
    TSQLAnalysisView view;
    view.TopLine = job.TopLine;
    view.BottomLine = job.BottomLine;
    view.LineOffset = [&](int line) {
        return line < int(lineStarts.size()) ? lineStarts[size_t(line)] : int64_t(bytes.size());
    };
    int32_t first = 0, last = 0;
    client.GetAnalysisBounds(first, last, &view);
    client.ApplyBlockRules(bytes, first, last);
    if (isInterruptionRequested())
        return;

    auto lineOf = [&](int64_t pos) {
        return int(std::upper_bound(lineStarts.begin(), lineStarts.end(), pos) - lineStarts.begin()) - 1;
    };
    const int firstLine = lineOf(tokens[size_t(first)].StartPos);
    const int lastLine = lineOf(tokens[size_t(last)].EndPos);
    TOffsetMap map(bytes);
    map.ToUtf16(lineStarts[size_t(firstLine)]);
    std::vector<TStyleRun> runs;
    std::vector<TStyledRange> names;
    QStringList nameTexts;
    for (int32_t i = first; i <= last; ++i) {
        const TSQLSyntToken& t = tokens[size_t(i)];
        const int64_t from = map.ToUtf16(t.StartPos);
        const int64_t to = map.ToUtf16(t.EndPos);
        if (t.Style > ssNone)
            runs.push_back({from, to - from, FMemo->SQLStyle(TSQLStyle(t.Style))});
        // The text's very first token is never marked as a link.
        if (t.TokenType == ttIdentifier && i > 0) {
            names.push_back({from, to - from, 0});
            QString name = QString::fromUtf8(bytes.constData() + t.StartPos, int(t.EndPos - t.StartPos));
            if (i >= 2 && tokens[size_t(i - 1)].EndPos - tokens[size_t(i - 1)].StartPos == 1
                && bytes[tokens[size_t(i - 1)].StartPos] == '.'
                && tokens[size_t(i - 2)].TokenType == ttIdentifier) {
                const TSQLSyntToken& q = tokens[size_t(i - 2)];
                name = QString::fromUtf8(bytes.constData() + q.StartPos, int(q.EndPos - q.StartPos))
                    + QLatin1Char('.') + name;
            }
            nameTexts << name;
        }
    }
    FMemo->PostStyleRuns(job.Revision, firstLine, lastLine, std::move(runs));
    QPointer<TSQLUniMemo> memo(FMemo);
    const uint64_t revision = job.Revision;
    QMetaObject::invokeMethod(
        FMemo,
        [memo, revision, names = std::move(names), nameTexts = std::move(nameTexts)]() mutable {
            if (memo)
                memo->ApplyLinks(revision, std::move(names), std::move(nameTexts));
        },
        Qt::QueuedConnection);
}

// ---- TSQLUniMemo

TSQLUniMemo::TSQLUniMemo(TSQLUniSyn* syn, QWidget* parent)
    : TSyntaxMemo(parent)
    , FSyn(syn)
{
    FStyleIndex[ssDefault] = 0;
    for (int s = 1; s < ssCount; ++s) {
        TMemoStyle style;
        style.Name = SQLStyleNames()[s];
        const int existing = IndexOfStyle(style.Name);
        FStyleIndex[s] = existing >= 0 ? existing : AddStyle(style);
    }
    auto set = [this](TSQLStyle s, QColor color, bool bold = false) {
        TMemoStyle style = Style(FStyleIndex[s]);
        style.Color = color;
        style.Bold = bold;
        SetStyle(FStyleIndex[s], style);
    };
    set(ssSQLKeyword, Qt::black, true);
    set(ssSymbol, QColor(Qt::darkRed), true);
    set(ssString, QColor(Qt::darkRed));
    set(ssNumber, QColor(Qt::darkBlue), true);
    set(ssComment, QColor(Qt::blue));
    set(ssSQLDatatype, QColor(Qt::darkMagenta), true);
    set(ssTableAlias, QColor(Qt::magenta));
    set(ssCollation, Qt::black, true);
    TMemoStyle link;
    link.Name = SQLStyleNames()[ssIdentifierLink];
    link.Color = QColor(Qt::darkCyan);
    link.Underline = true;
    FLinkStyle = AddRangeStyle(link);

    if (FSyn) {
        FThread = new TSQLHighlighterThread(this, FSyn);
        FThread->start();
        connect(FSyn, &TSQLUniSyn::AnalyserChanged, &FReanalyseTimer, qOverload<>(&QTimer::start));
    }
    // textChanged comes before the memo counts the change: the pass is scheduled after it,
    // which also folds a burst of changes into one pass.
    FReanalyseTimer.setSingleShot(true);
    FReanalyseTimer.setInterval(0);
    connect(&FReanalyseTimer, &QTimer::timeout, this, &TSQLUniMemo::Reanalyse);
    connect(this, &QsciScintilla::textChanged, &FReanalyseTimer, qOverload<>(&QTimer::start));
}

TSQLUniMemo::~TSQLUniMemo()
{
    if (FThread) {
        FThread->requestInterruption();
        FThread->Stop();
        delete FThread;
    }
}

QString TSQLUniMemo::NormalizeIdentifier(const QString& text) const
{
    return FSyn ? harlock::NormalizeIdentifier(text, FSyn->ServerType(), FSyn->SQLDialect()) : text;
}

void TSQLUniMemo::Reanalyse()
{
    if (!FThread)
        return;
    TSQLHighlighterThread::TJob job;
    job.Text = text();
    job.Revision = ChangeCount();
    job.TopLine = firstVisibleLine();
    job.BottomLine = job.TopLine + int(SendScintilla(SCI_LINESONSCREEN));
    FThread->Schedule(std::move(job));
}

void TSQLUniMemo::ApplyLinks(uint64_t revision, std::vector<TStyledRange> candidates, QStringList names)
{
    if (revision != ChangeCount() || !FSyn)
        return;
    const bool caseSensitive = FSyn->ServerType() != TServerTypes::sqlMSSQL_CI;
    std::vector<TStyledRange> add;
    for (size_t i = 0; i < candidates.size(); ++i) {
        const QStringList parts = names[qsizetype(i)].split(QLatin1Char('.'));
        QString name;
        for (const QString& p : parts)
            name += (name.isEmpty() ? QString() : QStringLiteral(".")) + NormalizeIdentifier(p);
        if (FSyn->IsLinkName(name, caseSensitive) || FSyn->IsLinkName(NormalizeIdentifier(parts.last()), caseSensitive))
            add.push_back({candidates[i].Offset, candidates[i].Length, FLinkStyle});
    }
    ApplyStyledRanges(add, FLinks);
    FLinks = std::move(add);
}

} // namespace harlock
