// Gallery page of the syntax memo: line numbers, bookmarks, line marks and a styled range.
#include "tests/gallery/Gallery.h"

#include "widgets/memo/SyntaxMemo.h"

#include <QRegularExpression>

#include <algorithm>

using namespace harlock;

namespace {

// Fills a syntax memo with a short procedure and styles it by hand, with no highlighter involved.
// Styles are registered first, because the runs and the styled range refer to them by the index
// returned. The text is then scanned line by line for comments and keywords, and the runs found
// are sorted and applied together. Marks and one small edit come last.
TSyntaxMemo* sampleMemo()
{
    auto* memo = new TSyntaxMemo;
    memo->resize(640, 360);
    memo->SetText(QStringLiteral("create procedure NEW_ORDER (CUSTOMER integer)\n"
                                 "returns (ORDER_ID integer)\n"
                                 "as\n"
                                 "begin\n"
                                 "  insert into ORDERS (CUSTOMER_ID, CREATED)\n"
                                 "  values (:CUSTOMER, current_timestamp)\n"
                                 "  returning ID into :ORDER_ID;\n"
                                 "  -- Привет, 漢字 😀\n"
                                 "  suspend;\n"
                                 "end"));
    memo->AddGutterBand({gbLineNumbers, 0, true});
    memo->AddGutterBand({gbBookmarks, 18, true});
    memo->AddGutterBand({gbLineState, 4, true});
    TMemoStyle keyword;
    keyword.Name = QStringLiteral("Keyword");
    keyword.Bold = true;
    keyword.Color = QColor(0, 0, 0x80);
    const int kw = memo->AddStyle(keyword);
    TMemoStyle comment;
    comment.Name = QStringLiteral("Comment");
    comment.Italic = true;
    comment.Color = QColor(0, 0x80, 0);
    const int cm = memo->AddStyle(comment);
    std::vector<TStyleRun> runs;
    const QStringList words = {"create", "procedure", "returns", "as", "begin", "insert", "into", "values",
                               "returning", "suspend", "end", "integer", "current_timestamp"};
    for (int line = 0; line < memo->LineCount(); ++line) {
        const QString text = memo->LineText(line);
        if (text.trimmed().startsWith(QLatin1String("--"))) {
            // One run covers the rest of the line. Lengths count UTF-16 units: the dashes are at 2
            // in a line of 18, the emoji taking two, so the run is 16 long.
            runs.push_back({memo->LineOffset(line) + text.indexOf(QLatin1String("--")),
                            text.size() - text.indexOf(QLatin1String("--")), cm});
            // Keywords inside a comment are not looked for, which keeps runs from overlapping.
            continue;
        }
        for (const QString& w : words) {
            qsizetype at = -1;
            // Whole words only and case-sensitive, so "create" doesn't match in CREATED.
            while ((at = text.indexOf(QRegularExpression(QStringLiteral("\\b%1\\b").arg(w)), at + 1)) >= 0)
                runs.push_back({memo->LineOffset(line) + at, w.size(), kw});
        }
    }
    std::sort(runs.begin(), runs.end(), [](const TStyleRun& a, const TStyleRun& b) { return a.Offset < b.Offset; });
    memo->ApplyStyleRuns(0, memo->LineCount() - 1, runs);
    TMemoStyle link;
    link.Name = QStringLiteral("Identifier link");
    link.Color = Qt::blue;
    link.Underline = true;
    const int ln = memo->AddRangeStyle(link);
    memo->AddStyledRange({memo->LineOffset(4) + 14, 6, ln});
    memo->SetBookmark(1, 3);
    memo->SetBookmark(5, 8);
    memo->SetLineMark(lmError, 6);
    memo->SetLineMark(lmDebug, 4);
    memo->SelectRange(memo->LineOffset(6), memo->LineOffset(6));
    memo->ReplaceSelText(QStringLiteral(" "));
    return memo;
}

} // namespace

HARLOCK_GALLERY_PAGE("Syntax memo", "line numbers, bookmarks, marks and a styled range", [] { return sampleMemo(); });
