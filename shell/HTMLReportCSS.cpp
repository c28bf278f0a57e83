/*
 * Keeps the style sheet of HTML reports as a list of lines and derives recoloured sheets from one
 * default text. The sheet in use is a process-wide list behind a mutex: it starts as the default,
 * and the getter and setter exchange whole lists, so a reader gets one complete sheet. The
 * built-in sheets are made afresh on each call by swapping the default's colours for those of a
 * table row and adding two rules at the end. Making one leaves the sheet in use as it was; a
 * caller passes the lines to the setter for that.
 */
#include "shell/HTMLReportCSS.h"

#include <QMutex>
#include <QMutexLocker>

#include <iterator>
#include <utility>

namespace harlock {

namespace {

// The colour values here double as search keys for Recoloured: a colour changed here but not in
// its map stays the same in every built-in sheet, as the named colour red of .RedHeader does. The
// text ends with a line break, which the functions that split it remove first.
const char* const DefaultSheet = R"css(body
        {
        margin: 0px 0px 0px 0px;
        padding: 0px 0px 0px 0px;
        background: #ffffff;
        color: #000000;
        font-family: Verdana, Arial, Helvetica, sans-serif;
        font-size: 70%;
        width: 100%;
        }

div#nsbanner
        {
        position: relative;
        left: 0px;
        padding: 0px 0px 5px 0px;
        border-bottom: 1px solid #999999;
        background-color: #ffffff;
        }

div#bannerrow1
        {
        background-color: #ffffff;
        }

div#titlerow
        {
        width: 100%; /* Forces tables to have correct right margin */
        padding: 0px 10px 0px 22px;
        background-color: #ffffff;
        }

div.tablediv
        {
        width: 100%;
        margin-top: -.4em;
        }

.dtH1, .dtH2, .dtH3, .dtH4
        {
        margin-left: -16px;
        font-weight: bold;
        font-size: 10pt;
        }

table
        {
        margin-top: .6em;
        margin-bottom: .3em;
        font-size: 100%; /* Text in Table is same size as text outside table */
        }

table.bannerparthead, table.bannertitle
        {
        position: relative;
        left: 0px;
        top: 0px;
        padding: 0px 0px 0px 0px;
        margin: 0px 0px 0px 0px;
        width: 100%;
        height: 21px;
        border-collapse: collapse;
        border-style: solid;
        border-width: 0px;
        background-color: #ffffff;
        }

table.bannerparthead td
        {
        margin: 0px 0px 0px 0px;
        padding: 2px 0px 0px 8px;
        vertical-align: top;
        /*border-width: 0px 0px 1px 0px; */
        border-width: 0px
        border-style: solid;
        border-color: #999999;
        background: transparent;
        font-style: italic;
        font-weight: normal;
        }

table.bannerparthead td.product /* Values for top right cell in running head */
        { /* Allows for a second text block in the running head */
        text-align: right;
        padding: 2px 5px 0px 5px;
        }

table.bannertitle td /* General Values for cells in the bottom row of running head */
        {
        margin: 0px 0px 0px 0px;
        padding: 0px 0px 0px 3px;
        vertical-align: middle;
        border-width: 0px 0px 1px 0px;
        border-style: solid;
        border-color: #999999;
        background: transparent;
        font-weight: bold;
        }

td.button1 /* Values for button cells */
        {
        width: 13px;
        cursor: hand;
        }

.dtTABLE
        {
        border-width: 1px 1px 0px 0px;
        border-style: solid;
        border-color: #999999;
        }

table.dtTABLE th, table.dtTABLE td
        {
        border-style: solid; /* Creates the cell border and color */
        border-width: 0px 0px 1px 1px;
        border-style: solid;
        border-color: #999999;
        text-align: left;
        }

/* Arguments table  */
.dtArg
        {
        margin-left: 25px;
        border-width: 1px 1px 0px 0px;
        border-style: solid;
        border-color: #999999;
        }

table.dtArg th
        {
        border-style: solid; /* Creates the cell border and color */
        border-width: 0px 0px 1px 1px;
        border-style: solid;
        border-color: #999999;
        background: #E0E0E0;
        text-align: left;
        vertical-align: top;
        }

table.dtArg td
        {
        border-style: solid; /* Creates the cell border and color */
        border-width: 0px 0px 1px 1px;
        border-style: solid;
        border-color: #999999;
        vertical-align: top;
        }

.Base
        {
        font-size: 8pt;
        margin: 4pt  4pt  3pt  25px;
        }

.Base2
        {
        font-size: 8pt;
        margin: 2pt  2pt  3pt  5px
        }

.Header1
        {
        font-size: 8pt;
        font-weight: bold;
        margin: 4pt  4pt  3pt  5pt
        }

.RedHeader
        {
        font-size: 8pt;
        font-weight: bold;
        margin: 4pt  4pt  3pt  5pt;
        color: red
        }

     .Syntax { font-size: 8pt ; margin: 2pt  2pt  3pt  0.2in ; font-family: Courier New; }
     .Syntax2 { font-size: 8pt ; margin: 0pt  0pt  0pt  0.05in; font-family: Courier New; }
     .Bullet { font-size: 8pt ; margin: 2pt  2pt  3pt  0.2in ; font-family: Wingdings; }
     .Tbl { position: relative; left: 0.23px; width: 96% }
     .SyntaxTbl { position: relative; left: 0.23px; width: 96% }
     .Tbl2 { position : relative; left: 0.25px }
     .Tbl3 { margin: 2pt 2pt 3pt 0.25px }
     .NavTbl { position : relative; left: 0pt; width: 100% }
     .BannerBase { font-size: 9pt ; font-style: italic; color: #0000a0; margin: 0pt  0pt  0pt  0.05in ; font-family:
     Verdana; }
     .BannerBase1 { font-size: 10pt ; font-weight: bold; color: #0000a0; margin: 0pt  0pt  0pt  2pt ; font-family:
     Verdana; }
     .Base1 { font-size: 9pt ; margin: 2pt  0pt  3pt  0pt ; font-family: ITCGaramondMM_350_550_,sans-serif; }
     .Example { font-size: 10pt ; margin: 2pt  0pt  3pt  34pt ; text-indent: -0.2291in ; font-family: MS Sans Serif,sans-
     serif; }
     .IBMain { font-size: 10pt ; margin: 2pt  0pt  3pt  0pt ; font-family: Microsoft Sans Serif,sans-serif; }
     .Syntax1 { font-size: 10pt ; font-family: Courier New,sans-serif; }
     .UnderlinedHeader { font-size: 10pt ; font-weight: bold; text-decoration: underline ; margin: 12pt  10pt  15pt
     0.256in ; text-indent: -0.256in ;
     font-family: MS Sans Serif,sans-serif; }
     .UnderlinedHeader1 { font-size: 10pt ; font-weight: bold; margin: 2pt  0pt  5pt  0pt ; border: thin solid ; border-
     left-width: 0; border-right-width: 0; border-top-width: 0; font-family: Tahoma,sans-serif; }

div.footer
        {
        font-style: italic;
        }

div.footer hr
        {
        color: #999999;
        height: 1px;
        }

/* LINK STYLES */
a:link
        {
        color: #0000ff;
        }

a:visited
        {
        color: #0000ff;
        }

a:hover
        {
        color: #3366ff;
        }
)css";

// Guards the list that Sheet() returns. As a local static it is constructed on first use, whatever
// the order in which other statics start.
QMutex& SheetMutex()
{
    static QMutex mutex;
    return mutex;
}

// Returns a reference to the shared list itself, so the caller must hold SheetMutex for as long as
// it uses it.
QStringList& Sheet()
{
    // Runs once, on the first call, which comes with the mutex already held;
    // FillDefaultReportStyleSheet must therefore not lock it, since a QMutex is not recursive by
    // default.
    static QStringList sheet = [] {
        QStringList lines;
        FillDefaultReportStyleSheet(lines);
        return lines;
    }();
    return sheet;
}

} // namespace

// Replaces whatever the list held with the default sheet, one entry per line. It touches no shared
// state and needs no lock.
void FillDefaultReportStyleSheet(QStringList& list)
{
    list.clear();
    QString text = QString::fromLatin1(DefaultSheet);
    // Without the chop, split would add an empty last entry: "a\n" gives "a" and "", while "a"
    // gives just "a".
    if (text.endsWith(QLatin1Char('\n')))
        text.chop(1);
    list = text.split(QLatin1Char('\n'));
}

namespace {

// One row of the colour table. The rows are filled by position, so a field that is moved or
// inserted here must move in each row too.
struct TSheetColours {
    const char* Name;
    // Page, text, rules and frames, table headings, links, banner text, visited links.
    const char* Page;
    const char* Text;
    const char* Rule;
    // Reaches the sheet twice: in place of #E0E0E0 in the .dtArg headings, and as the .dtTABLE
    // heading background in the rules added at the end.
    const char* Heading;
    const char* Link;
    const char* Banner;
    // Replaces #3366ff, which the default sheet uses for a:hover. The a:visited rule shares
    // #0000ff with a:link and so takes Link.
    const char* Hover;
};

const TSheetColours SheetColours[] = {
    {"Black&White", "#ffffff", "#000000", "#000000", "#d8d8d8", "#000000", "#000000", "#404040"},
    {"Classic", "#fffff4", "#202020", "#8c8c6c", "#e8e4c8", "#00318c", "#00318c", "#8c0000"},
    {"ColorFull", "#f4f8ff", "#10203c", "#3c78c8", "#ffd860", "#c80064", "#0050c8", "#00a050"},
    {"Olive", "#f8f8ec", "#2c3018", "#6b7b2b", "#d4dca8", "#4b5b0b", "#4b5b0b", "#8b6b0b"},
};

// Works on its own copy of the text in two passes, colour to numbered placeholder, then
// placeholder to new colour. Replacing directly would chain: with a Text of #999999, the body's
// #000000 would become #999999 and then turn into Rule.
QString Recoloured(QString text, const TSheetColours& c)
{
    // The default sheet's colours, each mapped to the sheet's own.
    const std::pair<const char*, const char*> map[] = {
        {"#ffffff", c.Page}, {"#000000", c.Text}, {"#999999", c.Rule}, {"#E0E0E0", c.Heading},
        {"#0000ff", c.Link}, {"#0000a0", c.Banner}, {"#3366ff", c.Hover},
    };
    // Placeholders first, so that one colour's replacement is not replaced again.
    for (size_t i = 0; i < std::size(map); ++i)
        text.replace(QLatin1String(map[i].first), QStringLiteral("@@%1@@").arg(i), Qt::CaseInsensitive);
    // The number in the placeholder is the map index, so both loops must run over the same map:
    // #999999 became @@2@@ and now becomes c.Rule.
    for (size_t i = 0; i < std::size(map); ++i)
        text.replace(QStringLiteral("@@%1@@").arg(i), QLatin1String(map[i].second));
    return text;
}

} // namespace

// Lists the names in table order, so a name's position is its index for BuiltInReportStyleSheet.
// The plain default sheet is not among them.
QStringList BuiltInReportStyleSheetNames()
{
    QStringList names;
    for (const TSheetColours& c : SheetColours)
        names << QLatin1String(c.Name);
    return names;
}

// Builds the sheet of one table row; an index outside the table, such as -1 or 4 with the present
// four rows, gives an empty list.
QStringList BuiltInReportStyleSheet(int index)
{
    if (index < 0 || index >= int(std::size(SheetColours)))
        return {};
    const TSheetColours& c = SheetColours[index];
    QString text = Recoloured(QString::fromLatin1(DefaultSheet), c);
    // With the final line break gone, the two that open the added text leave exactly one empty
    // line before it.
    if (text.endsWith(QLatin1Char('\n')))
        text.chop(1);
    // These rules add colours the default sheet does not set for its .dtH headings and .dtTABLE
    // heading cells, so replacing alone could not reach them. The arg call applies to this literal
    // before it is appended, so the percent signs of the sheet itself are not involved.
    text += QStringLiteral("\n\n/* %1 */\n.dtH1, .dtH2, .dtH3, .dtH4\n        {\n        color: %2;\n        }\n"
                           "\ntable.dtTABLE th\n        {\n        background: %3;\n        }")
                .arg(QLatin1String(c.Name), QLatin1String(c.Banner), QLatin1String(c.Heading));
    return text.split(QLatin1Char('\n'));
}

// Returns a copy made while the lock is still held, so a later SetHTMLReportStyleSheet does not
// alter a list already handed out.
QStringList HTMLReportStyleSheet()
{
    QMutexLocker lock(&SheetMutex());
    return Sheet();
}

// Stores the lines as they are. An empty list stays empty and does not bring back the default; to
// restore that, pass in a list filled by FillDefaultReportStyleSheet.
void SetHTMLReportStyleSheet(const QStringList& lines)
{
    QMutexLocker lock(&SheetMutex());
    Sheet() = lines;
}

} // namespace harlock
