#pragma once

// The OpenDocument package of the ODS and ODT exports (its folder, the node-code writer,
// meta.xml, the manifest, the part files and their merge) and the style objects the
// two exports are shaped by.

#include "exportkit/Halvane4Types.h"
#include "exportkit/Halvane4Xlsx.h"
#include "exportkit/Halvane4ZipMcpt.h"

#include <QDateTime>
#include <QObject>
#include <QPoint>
#include <QString>
#include <QStringList>

#include <functional>
#include <initializer_list>
#include <memory>
#include <vector>

class QIODevice;
class QPainter;
class QRect;

namespace harlock {

class TQIniFile;

struct TODFEnums {
    Q_GADGET
public:
    enum TODFTextAlignment : int { taODFLeft, taODFRight, taODFCenter, taODFJustify };
    Q_ENUM(TODFTextAlignment)
    enum TODFTextVerticalAligment : int { taODFTop, taODFMiddle, taODFBottom };
    Q_ENUM(TODFTextVerticalAligment)
    enum TODFStripStyleType : int { sstNone, sstColumn, sstRow };
    Q_ENUM(TODFStripStyleType)
    enum TODFBorderStyle : int { bsODFNone, bsODFSolid };
    Q_ENUM(TODFBorderStyle)
};

using TODFTextAlignment = TODFEnums::TODFTextAlignment;
using TODFTextVerticalAligment = TODFEnums::TODFTextVerticalAligment;
using TODFStripStyleType = TODFEnums::TODFStripStyleType;
using TODFBorderStyle = TODFEnums::TODFBorderStyle;

// Arial 10, black: the font every style starts from.
const TMSFont& DefaultODFFont();

class TODFBorder {
public:
    static constexpr int kMaxWidth = 10;

    TODFBorder() = default;
    void SetDefault() { *this = TODFBorder(); }
    void Assign(const TODFBorder& source)
    {
        BorderStyle = source.BorderStyle;
        SetBorderWidth(source.BorderWidth());
        BorderColor = source.BorderColor;
    }
    int BorderWidth() const { return FBorderWidth; }
    // Kept within 0..10.
    void SetBorderWidth(int value) { FBorderWidth = value < 0 ? 0 : (value > kMaxWidth ? kMaxWidth : value); }
    bool operator==(const TODFBorder&) const = default;

    TODFBorderStyle BorderStyle = TODFEnums::bsODFNone;
    TColor BorderColor = 0;

private:
    int FBorderWidth = 1;
};

// The accessors of the one border of a style or of the options; the gadgets that derive
// from it publish them as properties.
class TODFBordered {
public:
    TODFBorderStyle BorderStyle() const { return Border.BorderStyle; }
    void SetBorderStyle(TODFBorderStyle value)
    {
        SetStoredInRange(Border.BorderStyle, value, TODFEnums::bsODFNone, TODFEnums::bsODFSolid);
    }
    int BorderWidth() const { return Border.BorderWidth(); }
    void SetBorderWidth(int value) { Border.SetBorderWidth(value); }
    int BorderColor() const { return Border.BorderColor; }
    void SetBorderColor(int value) { Border.BorderColor = value; }
    bool operator==(const TODFBordered&) const = default;

    TODFBorder Border;
};

class TODSStylesList;
class TODTStylesList;

class TODSParagraphStyle {
    Q_GADGET
    Q_PROPERTY(harlock::TMSFont Font MEMBER Font)
    Q_PROPERTY(bool AllowBackground MEMBER AllowBackground)
    Q_PROPERTY(int BackgroundColor MEMBER BackgroundColor)
    Q_PROPERTY(harlock::TODFEnums::TODFTextAlignment Alignment MEMBER Alignment WRITE SetAlignment)
public:
    TODSParagraphStyle() = default;
    void SetAlignment(TODFTextAlignment value)
    {
        SetStoredInRange(Alignment, value, TODFEnums::taODFLeft, TODFEnums::taODFJustify);
    }
    virtual ~TODSParagraphStyle() = default;
    TODSParagraphStyle(const TODSParagraphStyle&) = default;
    TODSParagraphStyle& operator=(const TODSParagraphStyle&) = default;

    virtual bool IsDefault() const;
    virtual void SetDefault();
    // Values out of their range are clamped, never kept as read.
    virtual void LoadFromIni(TQIniFile& ini, const QString& section);
    virtual void SaveToIni(TQIniFile& ini, const QString& section) const;

    bool operator==(const TODSParagraphStyle&) const = default;

    TMSFont Font = DefaultODFFont();
    TColor BackgroundColor = 0xFFFFFF;
    bool AllowBackground = true;
    TODFTextAlignment Alignment = TODFEnums::taODFLeft;
};

class TODTParagraphStyle : public TODSParagraphStyle {
    Q_GADGET
    Q_PROPERTY(bool AllowHighlight MEMBER AllowHighlight)
    Q_PROPERTY(int HighlightColor MEMBER HighlightColor)
public:
    bool IsDefault() const override;
    void SetDefault() override;
    void LoadFromIni(TQIniFile& ini, const QString& section) override;
    void SaveToIni(TQIniFile& ini, const QString& section) const override;

    bool operator==(const TODTParagraphStyle&) const = default;

    TColor HighlightColor = 0xFFFFFF;
    bool AllowHighlight = false;
};

class TODSCellParagraphStyle : public TODSParagraphStyle, public TODFBordered {
    Q_GADGET
    Q_PROPERTY(harlock::TODFEnums::TODFTextVerticalAligment VerticalAlignment MEMBER
                   VerticalAligment WRITE SetVerticalAlignment)
    Q_PROPERTY(
        harlock::TODFEnums::TODFBorderStyle BorderStyle READ BorderStyle WRITE SetBorderStyle)
    Q_PROPERTY(int BorderWidth READ BorderWidth WRITE SetBorderWidth)
    Q_PROPERTY(int BorderColor READ BorderColor WRITE SetBorderColor)
public:
    void SetVerticalAlignment(TODFTextVerticalAligment value)
    {
        SetStoredInRange(VerticalAligment, value, TODFEnums::taODFTop, TODFEnums::taODFBottom);
    }
    bool IsDefault() const override;
    void SetDefault() override;
    void LoadFromIni(TQIniFile& ini, const QString& section) override;
    void SaveToIni(TQIniFile& ini, const QString& section) const override;

    bool operator==(const TODSCellParagraphStyle&) const = default;

    TODFTextVerticalAligment VerticalAligment = TODFEnums::taODFBottom;
};

// Where a strip style finds the data style whose border it may follow.
class TODSStripOwner {
public:
    virtual ~TODSStripOwner() = default;
    virtual const TODSCellParagraphStyle& StripDataStyle() const = 0;
};

class TODSStripCellParagraphStyle : public TODSCellParagraphStyle {
    Q_GADGET
    Q_PROPERTY(bool UseDataStyleBorder MEMBER UseDataStyleBorder)
public:
    bool IsDefault() const override;
    void SetDefault() override;
    void LoadFromIni(TQIniFile& ini, const QString& section) override;
    void SaveToIni(TQIniFile& ini, const QString& section) const override;

    // The data style's border of the owning options when UseDataStyleBorder is set;
    // the own border otherwise and when no options own the list.
    const TODFBorder& GetEffectiveBorder() const;
    TODSStylesList* Collection() const { return FCollection; }

    bool UseDataStyleBorder = true;

private:
    friend class TODSStylesList;
    TODSStylesList* FCollection = nullptr;
};

class TODTCellParagraphStyle : public TODTParagraphStyle {
    Q_GADGET
    Q_PROPERTY(harlock::TODFEnums::TODFTextVerticalAligment VerticalAlignment MEMBER
                   VerticalAligment WRITE SetVerticalAlignment)
public:
    void SetVerticalAlignment(TODFTextVerticalAligment value)
    {
        SetStoredInRange(VerticalAligment, value, TODFEnums::taODFTop, TODFEnums::taODFBottom);
    }
    bool IsDefault() const override;
    void SetDefault() override;
    void LoadFromIni(TQIniFile& ini, const QString& section) override;
    void SaveToIni(TQIniFile& ini, const QString& section) const override;
    bool operator==(const TODTCellParagraphStyle&) const = default;

    TODFTextVerticalAligment VerticalAligment = TODFEnums::taODFBottom;
};

// The strip styles of one options object, in order.
template <typename T>
class TODFStylesListOf {
public:
    TODFStylesListOf() = default;
    TODFStylesListOf(const TODFStylesListOf&) = delete;
    TODFStylesListOf& operator=(const TODFStylesListOf&) = delete;
    virtual ~TODFStylesListOf() = default;

    int Count() const { return int(FItems.size()); }
    T& Items(int index) const { return *FItems[size_t(index)]; }
    T& Add()
    {
        FItems.push_back(std::make_unique<T>());
        Adopt(*FItems.back());
        return *FItems.back();
    }
    void Delete(int index) { FItems.erase(FItems.begin() + index); }
    void Move(int from, int to)
    {
        auto item = std::move(FItems[size_t(from)]);
        FItems.erase(FItems.begin() + from);
        FItems.insert(FItems.begin() + to, std::move(item));
    }
    void Clear() { FItems.clear(); }
    void Assign(const TODFStylesListOf& source)
    {
        if (&source == this)
            return;
        Clear();
        for (int i = 0; i < source.Count(); ++i)
            Add() = source.Items(i);
        // The copy assignment brought the source's list along.
        for (auto& item : FItems)
            Adopt(*item);
    }

protected:
    virtual void Adopt(T&) {}

private:
    std::vector<std::unique_ptr<T>> FItems;
};

class TODSStylesList : public TODFStylesListOf<TODSStripCellParagraphStyle> {
public:
    explicit TODSStylesList(const TODSStripOwner* owner = nullptr) : FOwner(owner) {}
    const TODSStripOwner* GetOwner() const { return FOwner; }

protected:
    void Adopt(TODSStripCellParagraphStyle& item) override { item.FCollection = this; }

private:
    const TODSStripOwner* FOwner;
};

class TODTStylesList : public TODFStylesListOf<TODTCellParagraphStyle> {};

// The sample of a style in box: background, the font, "Aa Zz" placed by the alignments
// 5 pixels from the edges. A text style without vertical alignment is centred.
void DrawODSStyleSample(QPainter& painter, const QRect& box, const TODSCellParagraphStyle& style);
void DrawODTStyleSample(QPainter& painter, const QRect& box, const TODTParagraphStyle& style);
// The top-left corner of the sample text in a box of width x height.
QPoint ODFSamplePosition(const QFont& font, TODFTextAlignment alignment, int vertical, int width, int height);

// The package builder: the folder tree in TempDir, the part files written with node
// codes, merged at the end, and the folder zipped into FileName with "mimetype" first.
class TBaseODFFile : public TBaseArchiveClass {
public:
    // Node codes of WriteNode: n opens, 1000 + n closes (108 closes 8).
    enum TNode : int {
        ndDeclaration = 1,
        ndMetaRoot = 2,
        ndDocumentContent = 8,
        ndScripts = 9,
        ndFontFaceDecls = 10,
        ndAutomaticStyles = 11,
        ndBody = 12,
        ndSpreadsheet = 13,
        ndText = 14,
        ndTable = 15,
        ndTableRow = 16,
        ndTableCell = 17,
        ndParagraph = 18,
        ndTableColumn = 19,
        ndFontFace = 20,
        ndStyle = 21,
        ndTableProperties = 22,
        ndTableColumnProperties = 23,
        ndTableRowProperties = 24,
        ndTableCellProperties = 25,
        ndTextProperties = 26,
        ndStyles = 27,
        ndDocumentStyles = 28,
        ndParagraphProperties = 29,
        ndTableHeaderRows = 30,
        ndSpreadsheetManifest = 104,
        ndTextManifest = 204,
        ndEndDocumentContent = 108,
        ndEmptyAutomaticStyles = 211,
        ndClose = 1000,
    };
    enum TDocumentKind : int { dkNone = 0, dkText = 1, dkSpreadsheet = 2 };

    TBaseODFFile();
    // Closes an open part and removes a folder a failed run left.
    ~TBaseODFFile() override;

    // The moment meta.xml records; the system clock unless set.
    std::function<QDateTime()> Clock;
    int DocumentKind = dkNone;

    void Reset();
    bool CreateFolders();
    void WriteMetaAndManifest();
    void WriteDocumentFrames();
    // A deflated part is compressed while it is written and ends as a piece of the part
    // MergeParts makes of it.
    void OpenPart(const QString& name, bool deflated = false);
    void StartWriter();
    void CheckPart();
    void CloseWriter();
    void ClosePartStream();
    bool PartOpen() const { return FPartStream != nullptr; }
    halvanezip::TQXMLWriter* PartWriter() const { return FPartWriter.get(); }
    void WriteNode(int kind, const QString& text = QString(), const QStringList& names = {},
                   const QStringList& values = {});
    // Appends a node of a table's body (a row, a cell, a paragraph, their ends) to the
    // writer's bytes in the form WriteNode writes it; the caller ends the row with Done,
    // so that a whole row goes to the part at once.
    static void AppendNode(halvanezip::TQXMLWriter& out, int kind, halvanezip::TXmlPiece text = {},
                           std::initializer_list<halvanezip::TXmlPiece> names = {},
                           std::initializer_list<halvanezip::TXmlPiece> values = {});
    void WriteText(const QString& text);
    void MergeParts(const QString& target, const QStringList& sources);
    void DeleteParts(const QStringList& names);
    // The part files of a run in the order they are deleted.
    static QStringList PartFiles();
    // Merges, deletes the part files and zips (the steps after the exporter's parts).
    void Finish();

    // Starts a run of kind into fileName: the meta parts and the manifest, then the table
    // part open for writing.
    void BeginTablePart(int kind, const QString& fileName);
    // The font-face declaration of name, unless used already lists it.
    void WriteFontFace(const QString& name, QStringList& used);
    // How a writer fills the style parts of its run.
    struct TStyleParts {
        int Body = ndText; // the body's content element, opened after the automatic styles
        // The style every style of styles.xml names as its parent.
        QString ParentName;
        QString ParentFamily;
        // Runs once for content.xml and once for styles.xml.
        std::function<void()> FontFaces;
        std::function<void()> AutomaticStyles;
        std::function<void()> Styles;
    };
    // Closes the table part, writes the document frames and the style parts, and packs.
    void EndTablePart(const TStyleParts& parts);

    static QString ODFValueType(THalvaneColType colType);
    // The markup characters as entities, control characters dropped; blanks stay.
    static QString EscapeODFText(QString& text);
    // A text:p content: escaped, a leading or trailing blank and runs of blanks as
    // text:s, tabs and line breaks as their elements.
    static QString ODFParagraphText(const QString& text);

private:
    void WriteNodeTo(halvanezip::TQXMLWriter& w, int kind, const QString& text, const QStringList& names,
                     const QStringList& values);
    void WriteWholeFile(const QString& name, const std::function<void(halvanezip::TQXMLWriter&)>& write);

    std::unique_ptr<QIODevice> FPartStream;
    // FPartStream when the open part is deflated while written.
    TDeflatingFile* FDeflatingPart = nullptr;
    std::unique_ptr<halvanezip::TQXMLWriter> FPartWriter;
};

// The ODF data style (number:number-style, number:date-style or number:time-style
// named name) that shows a value of colType as the display format does; empty when
// the format has no such form (a general number, several sections, ...). "/" and ":"
// stand for the date and time separators given.
QString ODFDataStyle(const QString& name, THalvaneColType colType, const QString& format, QChar dateSeparator,
                     QChar timeSeparator);

// The paragraph styles the ODS and ODT writers number: header, footer, caption row, data,
// then the strips; and their style names ("Header", ..., "StripStyle1", ...).
inline constexpr int kODFHeaderStyle = 1;
inline constexpr int kODFFooterStyle = 2;
inline constexpr int kODFCaptionStyle = 3;
inline constexpr int kODFDataStyle = 4;
inline constexpr int kODFFirstStrip = 5;
QString ODFParagraphStyleName(int k);

// Colours and border widths as ODF attribute values.
QString ColorToODF(TColor color);
// A font's text properties (face, size, colour; italic, bold, underline and strike-out
// where set) as attribute names and values.
void AddODFFontProperties(const TMSFont& font, QStringList& names, QStringList& values);
// Width x factor centimetres, cut to five characters: "0.035cm".
QString ODFBorderWidth(int width, double factor);

} // namespace harlock
