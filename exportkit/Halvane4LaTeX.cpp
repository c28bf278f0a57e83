#include "exportkit/Halvane4LaTeX.h"

#include "exportkit/Halvane4Common.h"
#include "exportkit/Halvane4Formats.h"
#include "foundation/charsets/Charsets.h"

namespace harlock {

namespace {

const QString kCRLF = QStringLiteral("\r\n");
const QString kCellEnd = QStringLiteral(" & ");
const QString kRowEnd = QStringLiteral("\\\\");
const QString kHLine = QStringLiteral("\\hline");
// A line break inside a cell: a \\ that no following "[" or "*" can take as its option.
const QString kCellLineBreak = QStringLiteral("\\\\{}");
// A line break inside a wrapping cell, also as its first or after another.
const QString kWrappedLineBreak = QStringLiteral("\\mbox{}\\newline{}");
// Characters of the table's font across the text: the columns beyond go on in further tables.
constexpr int kBandChars = 60;
// A column's share of the text, in characters: at least a few, long texts wrap.
constexpr int kLeastColumnChars = 4;
constexpr int kMostColumnChars = 30;
// The characters of a column a band keeps at least: narrower, its columns go on in a further band.
constexpr int kBandLeastChars = 8;
// A run of characters without a blank longer than this may break after every few.
constexpr int kUnbrokenRun = 8;
constexpr int kBreakEvery = 4;

// The pages inputenc reads by its own option names.
const int kInputEncPages[] = {1250, 1251, 1252, 1257, 437, 850, 852, 866};

QString codePageOption(int codePage)
{
    for (int page : kInputEncPages)
        if (page == codePage)
            return QStringLiteral("cp%1").arg(codePage);
    return QStringLiteral("utf8");
}

} // namespace

TLaTeXOptions::TLaTeXOptions(QObject* parent) : QObject(parent)
{
    SetCodePage(0);
}

void TLaTeXOptions::SetCodePage(int value)
{
    FCodePage = value <= 0 ? GetAnsiCodePage() : value;
}

void TLaTeXOptions::Assign(const TLaTeXOptions& source)
{
    FStyle = source.FStyle;
    FParams = source.FParams;
    FVersion = source.FVersion;
    FLanguages = source.FLanguages;
    SetCodePage(source.FCodePage);
}

THalvane4LaTeX::THalvane4LaTeX(QObject* owner)
    : THalvane4FormatText(owner), FOptions(new TLaTeXOptions(this))
{
}

void THalvane4LaTeX::SetOptions(TLaTeXOptions* value)
{
    if (value && value != FOptions)
        FOptions->Assign(*value);
}

QString THalvane4LaTeX::InputEncoding(THalvaneEncoding encoding)
{
    static const THalvaneCharsetNames names{
        QStringLiteral("utf8"),  QStringLiteral("utf8"),     QStringLiteral("utf8"),
        QStringLiteral("macce"), QStringLiteral("applemac"), codePageOption,
        codePageOption};
    return HalvaneCharsetName(encoding, names);
}

QList<QChar> THalvane4LaTeX::GetSpecialChars()
{
    return {u'#', u'$', u'%', u'&', u'\\', u'^', u'_', u'{', u'}', u'~'};
}

std::unique_ptr<THalvaneWriter> THalvane4LaTeX::CreateWriter(QIODevice* stream)
{
    return std::make_unique<TQLaTeXWriter>(this, stream);
}

void TQLaTeXWriter::Write(const QString& text)
{
    const THalvaneEncoding encoding = Owner() ? Owner()->Encoding() : enUTF8;
    if (encoding == enUTF16 || encoding == enUTF32)
        WriteBytes(text.toUtf8());
    else
        THalvaneWriter::Write(text);
}

void THalvane4LaTeX::Abort()
{
    THalvane4FormatText::Abort();
}

QString THalvane4LaTeX::EscapeText(const QString& text)
{
    QString out;
    out.reserve(text.size() + 8);
    bool lines = false;
    const bool breaking = FOptions->LaTeXVersion() == TLaTeXOptions::LaTeX2e;
    qsizetype runLength = 0, runAt = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar ch = text[i];
        if (breaking) {
            if (ch.isSpace()) {
                runAt = 0;
            } else {
                if (runAt == 0) {
                    runLength = 0;
                    while (i + runLength < text.size() && !text[i + runLength].isSpace())
                        ++runLength;
                }
                // A long value breaks inside its narrow cell, never inside a surrogate pair.
                if (runLength > kUnbrokenRun && runAt > 0 && runAt % kBreakEvery == 0 && !ch.isLowSurrogate())
                    out += QStringLiteral("\\allowbreak{}");
                ++runAt;
            }
        }
        switch (ch.unicode()) {
        case u'\r':
            if (i + 1 < text.size() && text[i + 1] == QLatin1Char('\n'))
                ++i;
            [[fallthrough]];
        case u'\n':
            // An empty source line would end the paragraph inside the table: the wrapping
            // columns of LaTeX 2e take a new line, those of LaTeX 2.09 a stack of lines.
            out += breaking ? kWrappedLineBreak : kCellLineBreak;
            lines = !breaking;
            break;
        case u'\t':
            out += QLatin1Char(' ');
            break;
        case u'&':
        case u'%':
        case u'$':
        case u'#':
        case u'_':
        case u'{':
        case u'}':
            out += QLatin1Char('\\');
            out += ch;
            break;
        case u'~':
            out += QStringLiteral("\\textasciitilde{}");
            break;
        case u'^':
            out += QStringLiteral("\\textasciicircum{}");
            break;
        case u'\\':
            out += QStringLiteral("\\textbackslash{}");
            break;
        case u'<':
            out += QStringLiteral("$<$");
            break;
        case u'>':
            out += QStringLiteral("$>$");
            break;
        default:
            // Control characters (a binary BLOB read as text) are no characters TeX reads.
            if (ch.unicode() >= 0x20 && (ch.unicode() < 0x7F || ch.unicode() > 0x9F))
                out += ch;
        }
    }
    // The lines of a cell stack in a table of their own.
    if (lines)
        return QStringLiteral("\\begin{tabular}[t]{@{}l@{}}") + out + QStringLiteral("\\end{tabular}");
    return out;
}

void THalvane4LaTeX::BeginExport()
{
    THalvane4FormatText::BeginExport();
    THalvaneWriter* w = GetWriter();
    const QString style = FOptions->DocumentStyle() == TLaTeXOptions::dsBook ? QStringLiteral("book")
                                                                              : QStringLiteral("article");
    const QString params = FOptions->DocumentParams();
    if (FOptions->LaTeXVersion() == TLaTeXOptions::LaTeX2e) {
        const QString input = InputEncoding(Encoding());
        const bool unicode = input == QLatin1String("utf8");
        // UTF-8 text of any script needs the system's OpenType fonts: LuaLaTeX with fontspec,
        // the characters DejaVu Sans lacks from Noto Sans CJK and Symbola. Data keep their
        // quotes and dashes: no TeX ligatures.
        w->WriteLn(unicode ? QStringLiteral("% Compile with LuaLaTeX (lualatex): UTF-8 text, fonts DejaVu Sans, "
                                            "Noto Sans CJK SC and Symbola.")
                           : QStringLiteral("% Compile with pdfLaTeX (pdflatex): text in the code page %1.").arg(input));
        w->WriteLn(params.isEmpty() ? QStringLiteral("\\documentclass{%1}").arg(style)
                                    : QStringLiteral("\\documentclass[%1]{%2}").arg(params, style));
        if (unicode) {
            w->WriteLn(QStringLiteral("\\usepackage{fontspec}"));
            w->WriteLn(QStringLiteral("\\directlua{luaotfload.add_fallback(\"exportfallback\", "
                                      "{\"Noto Sans CJK SC:mode=harf;\", \"Symbola:mode=harf;\"})}"));
            w->WriteLn(QStringLiteral("\\setmainfont{DejaVu Sans}[Ligatures={TeXOff,CommonOff}, "
                                      "RawFeature={fallback=exportfallback}]"));
        } else {
            w->WriteLn(QStringLiteral("\\usepackage[%1]{inputenc}").arg(input));
        }
        // The table breaks across pages; its columns wrap their lines.
        w->WriteLn(QStringLiteral("\\usepackage{array}"));
        w->WriteLn(QStringLiteral("\\usepackage{longtable}"));
        // Values break only at their blanks and break points, never with an added hyphen.
        w->WriteLn(QStringLiteral("\\hyphenpenalty=10000 \\exhyphenpenalty=10000"));
        // babel without a language stops the run.
        if (!FOptions->Languages().trimmed().isEmpty())
            w->WriteLn(QStringLiteral("\\usepackage[%1]{babel}").arg(FOptions->Languages()));
        if (!FPreambula.isEmpty()) {
            for (const QString& line : FPreambula)
                w->WriteLn(line);
            w->EmptyLine();
        }
    } else {
        w->WriteLn(params.isEmpty() ? QStringLiteral("\\documentstyle{%1}").arg(style)
                                    : QStringLiteral("\\documentstyle[%1]{%2}").arg(params, style));
    }
    w->WriteLn(QStringLiteral("\\begin{document}"));
    w->EmptyLine();
    for (const QString& line : Header())
        w->WriteLn(line);
    w->WriteLn(QStringLiteral("\\par\\bigskip"));
    FBands.assign(1, 0);
    FBandFiles.clear();
    if (FOptions->LaTeXVersion() == TLaTeXOptions::LaTeX2e) {
        // Bands of the columns that fit across the text; the first is written as it comes,
        // the others wait in files of their own and follow as tables of their own.
        for (int i = 0, sum = 0; i < Columns().Count(); ++i) {
            const int chars = std::min(ColumnChars(i), kBandLeastChars) + 1;
            if (i > FBands.back() && sum + chars > kBandChars) {
                FBands.push_back(i);
                sum = 0;
            }
            sum += chars;
        }
        for (size_t b = 1; b < FBands.size(); ++b) {
            FBandFiles.push_back(std::make_unique<QTemporaryFile>());
            if (!FBandFiles.back()->open())
                throw EHalvaneError(QStringLiteral("Cannot create file \"%1\". %2")
                                        .arg(FBandFiles.back()->fileTemplate(), FBandFiles.back()->errorString()));
        }
    }
    FBands.push_back(Columns().Count());
    BeginTable(0, *w);
}

int THalvane4LaTeX::ColumnChars(int column) const
{
    const THalvaneColumn& c = Columns().Items(column);
    return std::clamp(std::max(c.Width, int(c.Caption.size())), kLeastColumnChars, kMostColumnChars);
}

void THalvane4LaTeX::BeginTable(int band, THalvaneWriter& w)
{
    QString alignment = QStringLiteral("|");
    const int first = FBands[size_t(band)], end = FBands[size_t(band) + 1];
    if (FOptions->LaTeXVersion() == TLaTeXOptions::LaTeX2e) {
        // The band across the text: each column a share as wide as its characters, or, where
        // the band is wider than the text, its least width and a share of the rest; its lines
        // wrap.
        int want = 0, least = 0;
        for (int i = first; i < end; ++i) {
            want += ColumnChars(i) + 1;
            least += std::min(ColumnChars(i), kBandLeastChars) + 1;
        }
        const double rest = want > kBandChars ? double(kBandChars - least) / double(want - least) : 1;
        for (int i = first; i < end; ++i) {
            const int floor = std::min(ColumnChars(i), kBandLeastChars) + 1;
            const double chars = floor + (ColumnChars(i) + 1 - floor) * rest;
            alignment += QStringLiteral(">{%1\\arraybackslash}p{\\dimexpr %2\\linewidth-2\\tabcolsep-\\arrayrulewidth\\relax}|")
                             .arg(Columns().Items(i).IsNumeric ? QStringLiteral("\\raggedleft") : QStringLiteral("\\raggedright"))
                             .arg(QString::number(chars / std::min(want, kBandChars), 'f', 3));
        }
    } else {
        for (int i = first; i < end; ++i)
            alignment += (Columns().Items(i).IsNumeric ? QStringLiteral("r") : QStringLiteral("l")) + QLatin1Char('|');
    }
    if (band > 0) {
        w.WriteLn(QStringLiteral("\\bigskip"));
        w.EmptyLine();
    }
    if (FOptions->LaTeXVersion() == TLaTeXOptions::LaTeX2e && band == 0)
        w.WriteLn(QStringLiteral("\\setlength{\\tabcolsep}{3pt}"));
    w.WriteLn(QStringLiteral("\\begin{%1}{%2}").arg(TableEnvironment(), alignment));
    w.WriteLn(kHLine);
}

QString THalvane4LaTeX::BandRow(const QStringList& cells, int band) const
{
    const int first = FBands[size_t(band)], end = FBands[size_t(band) + 1];
    return cells.mid(first, end - first).join(kCellEnd);
}

void THalvane4LaTeX::WriteBandRow(const QStringList& cells, bool caption)
{
    THalvaneWriter* w = GetWriter();
    w->WriteLn(BandRow(cells, 0));
    w->WriteLn(kRowEnd);
    w->WriteLn(kHLine);
    if (caption && FOptions->LaTeXVersion() == TLaTeXOptions::LaTeX2e)
        w->WriteLn(QStringLiteral("\\endhead"));
    for (size_t b = 1; b + 1 < FBands.size(); ++b) {
        QByteArray& line = FBandLine;
        line = BandRow(cells, int(b)).toUtf8();
        line += "\r\n\\\\\r\n\\hline\r\n";
        if (caption)
            line += "\\endhead\r\n";
        if (FBandFiles[b - 1]->write(line) != line.size())
            throw EHalvaneError(QStringLiteral("Cannot create file \"%1\". %2")
                                    .arg(FBandFiles[b - 1]->fileName(), FBandFiles[b - 1]->errorString()));
    }
}

QString THalvane4LaTeX::TableEnvironment() const
{
    return FOptions->LaTeXVersion() == TLaTeXOptions::LaTeX2e ? QStringLiteral("longtable") : QStringLiteral("tabular");
}

QString THalvane4LaTeX::GetColCaption(int index)
{
    return THalvane4FormatText::GetColCaption(index) + kCellEnd;
}

QString THalvane4LaTeX::GetCaptionRow()
{
    QString row = THalvane4FormatText::GetCaptionRow();
    row.chop(kCellEnd.size());
    return row;
}

void THalvane4LaTeX::WriteCaptionRow()
{
    // The captions head every page of a long table.
    QStringList cells;
    for (int i = 0; i < Columns().Count(); ++i) {
        cells << GetColCaption(i);
        cells.last().chop(kCellEnd.size());
    }
    WriteBandRow(cells, true);
}

QString THalvane4LaTeX::FormatCellValue(const QString& text, const THalvaneColumn& column)
{
    return THalvane4FormatText::FormatCellValue(text, column) + kCellEnd;
}

QString THalvane4LaTeX::GetDataRow()
{
    QString row = THalvane4FormatText::GetDataRow();
    row.chop(kCellEnd.size());
    return row;
}

void THalvane4LaTeX::WriteDataRow()
{
    if (FBands.size() <= 2) {
        THalvaneWriter* w = GetWriter();
        w->WriteLn(GetDataRow());
        w->WriteLn(kRowEnd);
        w->WriteLn(kHLine);
        return;
    }
    QStringList& cells = FRowCells;
    cells.clear();
    for (int i = 0; i < ExportRow().Count(); ++i) {
        cells << GetCellText(*ExportRow().Items(i));
        cells.last().chop(kCellEnd.size());
    }
    WriteBandRow(cells, false);
}

void THalvane4LaTeX::EndExport()
{
    if (THalvaneWriter* w = GetWriter()) {
        w->WriteLn(QStringLiteral("\\end{%1}").arg(TableEnvironment()));
        w->EmptyLine();
        for (size_t b = 1; b < FBands.size() - 1 && b - 1 < FBandFiles.size(); ++b) {
            QTemporaryFile& file = *FBandFiles[b - 1];
            BeginTable(int(b), *w);
            file.seek(0);
            // Whole lines: a UTF-8 character is never cut.
            while (!file.atEnd())
                w->Write(QString::fromUtf8(file.readLine()));
            w->WriteLn(QStringLiteral("\\end{%1}").arg(TableEnvironment()));
            w->EmptyLine();
        }
        FBandFiles.clear();
        for (const QString& line : Footer())
            w->WriteLn(line);
        w->WriteLn(QStringLiteral("\\end{document}"));
    }
    THalvane4FormatText::EndExport();
}

// ---------------------------------------------------------------- clipboard

THalvane4Clipboard::THalvane4Clipboard(QObject* owner) : THalvane4Memory(owner)
{
    SetEncoding(enUTF16);
    FSeparator = GetListSeparator();
}

void THalvane4Clipboard::SetExportType(TQClipboardExportType value)
{
    FExportType = value;
    SetAutoCalcColWidth(value == etFixed);
}

void THalvane4Clipboard::BeginExport()
{
    THalvane4Memory::BeginExport();
    SetAutoCalcColWidth(FExportType == etFixed);
    THalvaneWriter* w = GetWriter();
    if (!Title().isEmpty())
        w->WriteLn(Title());
    QString header;
    for (const QString& line : Header())
        header += line + kCRLF;
    if (!header.isEmpty())
        w->WriteLn(header);
}

QString THalvane4Clipboard::Cell(const QString& text, const THalvaneColumn& column) const
{
    if (FExportType == etFixed)
        return THalvaneWriter::PadLeft(text, QLatin1Char(' '), column.Width);
    return text + FSeparator;
}

QString THalvane4Clipboard::GetColCaption(int index)
{
    return Cell(THalvane4Memory::GetColCaption(index), Columns().Items(index));
}

QString THalvane4Clipboard::FormatCellValue(const QString& text, const THalvaneColumn& column)
{
    return Cell(THalvane4Memory::FormatCellValue(text, column), column);
}

QString THalvane4Clipboard::GetCaptionRow()
{
    QString row = THalvane4Memory::GetCaptionRow();
    if (FExportType == etSeparated && !row.isEmpty())
        row.chop(1);
    return row;
}

void THalvane4Clipboard::WriteCaptionRow()
{
    GetWriter()->WriteLn(GetCaptionRow());
}

QString THalvane4Clipboard::GetDataRow()
{
    QString row = THalvane4Memory::GetDataRow();
    if (FExportType == etSeparated && !row.isEmpty())
        row.chop(1);
    return row;
}

void THalvane4Clipboard::WriteDataRow()
{
    GetWriter()->WriteLn(GetDataRow());
}

void THalvane4Clipboard::EndExport()
{
    if (THalvaneWriter* w = GetWriter()) {
        QString footer;
        for (const QString& line : Footer())
            footer += line + kCRLF;
        if (!footer.isEmpty())
            w->WriteLn(footer);
    }
    THalvane4Memory::EndExport();
}

THalvaneColumnSettings THalvane4Clipboard::ColumnSettings() const
{
    THalvaneColumnSettings s = THalvane4Memory::ColumnSettings();
    AddCaptionSettings(s);
    AddWidthSettings(s);
    return s;
}

} // namespace harlock
