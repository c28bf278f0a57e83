#pragma once

// The DOCX export: one table of an Office Open XML document (header, caption, data and
// footer rows), pictures from BLOB fields inline in their cells.

#include "exportkit/Halvane4Common.h"
#include "exportkit/Halvane4Office.h"
#include "exportkit/Halvane4Text.h"
#include "exportkit/Halvane4Xlsx.h"
#include "exportkit/Halvane4ZipMcpt.h"
#include "foundation/storing/PropInfo.h"

#include <QByteArray>
#include <QMetaType>
#include <QString>

#include <memory>
#include <vector>

class QPainter;
class QRect;

namespace harlock {

class TQIniFile;
class THalvane4Docx;

struct TDocxBorder {
    TDocxBorderStyle Style = TMSEnums::dbsSingle;
    TColor Color = 0;
    void SetDefault() { *this = TDocxBorder(); }
    bool operator==(const TDocxBorder&) const = default;
};

class TDocxCellStyle {
    Q_GADGET
    Q_PROPERTY(harlock::TMSFont Font MEMBER Font)
    Q_PROPERTY(bool UseBackground MEMBER UseBackground)
    Q_PROPERTY(int BackgroundColor MEMBER BackgroundColor)
    Q_PROPERTY(bool UseHighlight MEMBER UseHighlight)
    Q_PROPERTY(harlock::TMSEnums::TMSHighlightColor HighlightColor MEMBER HighlightColor WRITE
                   SetHighlightColor)
    Q_PROPERTY(harlock::TMSEnums::TMSCellAlignment Alignment MEMBER Alignment WRITE SetAlignment)
public:
    TDocxCellStyle() { SetDefault(); }
    void SetHighlightColor(TMSHighlightColor value)
    {
        SetStoredInRange(HighlightColor, value, TMSEnums::hcNone, TMSEnums::hcBlack);
    }
    void SetAlignment(TMSCellAlignment value)
    {
        SetStoredInRange(Alignment, value, TMSEnums::caLeft, TMSEnums::caJustify);
    }
    virtual ~TDocxCellStyle() = default;
    TDocxCellStyle(const TDocxCellStyle&) = default;
    TDocxCellStyle& operator=(const TDocxCellStyle&) = default;

    virtual void SetDefault();
    void Assign(const TDocxCellStyle& source) { *this = source; }
    bool operator==(const TDocxCellStyle&) const = default;
    void SaveToIni(TQIniFile& ini, const QString& section) const;
    void LoadFromIni(TQIniFile& ini, const QString& section);

    TMSFont Font;
    bool UseBackground = false;
    TColor BackgroundColor = 0xFFFFFF;
    bool UseHighlight = false;
    TMSHighlightColor HighlightColor = TMSEnums::hcNone;
    TMSCellAlignment Alignment = TMSEnums::caLeft;
};

struct TDocxStripStyle {
    TDocxCellStyle Options;
};
using TDocxStripStyleList = std::vector<TDocxStripStyle>;

struct THalvane4DocxOptions {
    Q_GADGET
    Q_PROPERTY(
        harlock::TMSEnums::TMSStripStyleType StripType MEMBER StripStyleType WRITE SetStripType)
    Q_PROPERTY(harlock::TDocxCellStyle HeaderStyle MEMBER HeaderStyle)
    Q_PROPERTY(harlock::TDocxCellStyle CaptionRowStyle MEMBER CaptionRowStyle)
    Q_PROPERTY(harlock::TDocxCellStyle DataStyle MEMBER DataStyle)
    Q_PROPERTY(harlock::TDocxCellStyle FooterStyle MEMBER FooterStyle)
    Q_PROPERTY(harlock::TGadgetList StripStyles READ StoredStripStyles)
    Q_PROPERTY(bool UseBorder MEMBER UseBorder)
    Q_PROPERTY(
        harlock::TMSEnums::TDocxBorderStyle BorderStyle READ BorderStyle WRITE SetBorderStyle)
    Q_PROPERTY(int BorderColor READ BorderColor WRITE SetBorderColor)
    Q_PROPERTY(harlock::THalvaneEnums::THalvanePageOrientation PageOrientation MEMBER
                   PageOrientation WRITE SetPageOrientation)
public:
    void SetStripType(TMSStripStyleType value)
    {
        SetStoredInRange(StripStyleType, value, TMSEnums::ssNone, TMSEnums::ssRow);
    }
    TGadgetList StoredStripStyles()
    {
        return GadgetListOf(StripStylesList, [](TDocxStripStyleList& l, int i) -> TDocxCellStyle& {
            return l[size_t(i)].Options;
        });
    }
    TDocxBorderStyle BorderStyle() const { return Border.Style; }
    void SetBorderStyle(TDocxBorderStyle value)
    {
        SetStoredInRange(Border.Style, value, TMSEnums::dbsSingle, TMSEnums::dbsEngrave3D);
    }
    int BorderColor() const { return Border.Color; }
    void SetBorderColor(int value) { Border.Color = value; }
    void SetPageOrientation(THalvanePageOrientation value)
    {
        SetStoredInRange(PageOrientation, value, poPortrait, poLandscape);
    }

    TDocxCellStyle HeaderStyle;
    TDocxCellStyle CaptionRowStyle;
    TDocxCellStyle DataStyle;
    TMSStripStyleType StripStyleType = TMSEnums::ssNone;
    TDocxStripStyleList StripStylesList;
    TDocxCellStyle FooterStyle;
    bool UseBorder = false;
    TDocxBorder Border;
    THalvanePageOrientation PageOrientation = poPortrait;
    // The border only when the source draws one.
    void Assign(const THalvane4DocxOptions& source);
};

// A BLOB cell of a data-set or DB-grid source: its bytes, their picture kind (gtNone:
// written as Base64 text) and the picture's size in pixels.
struct TDocxPictureRecord {
    QByteArray Bytes;
    int Kind = gtNone;
    int Height = 0;
    int Width = 0;
};

// The picture kind of bytes with its size in pixels; the kind "none" (9) when they
// hold no picture whose size can be read within them.
int DocxPictureInfo(const QByteArray& bytes, int& width, int& height);

void ResetDocxStyle(TDocxCellStyle* style, bool reset);
void DrawDocxStylePreview(QPainter& painter, const QRect& box, const TDocxCellStyle* style);

class TDocxFileMaker : public TPackageFolderMaker {
public:
    // English Metric Units per pixel at the fixed 96 pixels per inch.
    static constexpr int kEmuPerPixel = 9525;
    static constexpr int kColumnWidth = 2392;

    TDocxFileMaker(THalvane4Docx* owner, const QString& targetFileName);
    // Closes what is still open and removes the package folder when it is still there.
    ~TDocxFileMaker();
    TDocxFileMaker(const TDocxFileMaker&) = delete;
    TDocxFileMaker& operator=(const TDocxFileMaker&) = delete;

    int GridColumnCount = 0;
    bool GridWritten() const { return FGridWritten; }
    int ImageCount() const { return FImageCount; }

    void WriteStaticParts();
    void BeginDocument();
    void WriteTableGrid(bool write);
    void WriteSingleCellRow(const QString& text, const TDocxCellStyle* style);
    void WriteCaptionRowCells(const THalvaneColumns& columns, const TDocxBorder* border, const TDocxCellStyle* style);
    void WriteDataRowCells(const THalvaneRow& row, const TDocxBorder* border, const TDocxCellStyle* style);
    void BeginRow();
    void EndRow();
    void WriteCell(const THalvaneCol& cell, const TDocxCellStyle* style, const TDocxBorder* border);
    void WriteTextCell(const QString& text, const TDocxCellStyle* style, const TDocxBorder* border);
    // Closes whatever a failed row left open.
    void CloseOpenRow();
    void EndDocument(bool landscape);
    void FinishContentTypes();

private:
    void OpenCell(const TDocxCellStyle* style, const TDocxBorder* border);
    // Closes the elements of the cell OpenCell began, w:tc last.
    void CloseCell();
    void WritePictureCell(const QString& name, const QString& relId, const TDocxBorder* border,
                          const TDocxCellStyle* style, qint64 cx, qint64 cy, int number);
    void WriteImageFile(const QString& name, const QString& relId, const QByteArray& bytes, int kind);
    void WriteCellBorders(const TDocxBorder* border);
    void WriteShading(const TDocxCellStyle* style);
    void WriteParagraphAlignment(const TDocxCellStyle* style);
    void WriteRunProperties(const TDocxCellStyle* style);
    void CloseStreams();

    THalvane4Docx* FOwner;
    bool FGridWritten = false;
    int FCellDepth = 0;
    int FSpan = 1;
    // The width of a cell of FWidthSpan columns as its attribute holds it.
    int FWidthSpan = 0;
    QByteArray FWidthText;
    int FImageCount = 0;
    uint32_t FPictureKinds = 0;
    // The document part, deflated while its rows are written.
    std::unique_ptr<TDeflatingFile> FDocumentStream;
    std::unique_ptr<halvanezip::TQXMLWriter> FDocumentWriter;
    std::unique_ptr<QIODevice> FRelsStream;
    std::unique_ptr<halvanezip::TQXMLWriter> FRelsWriter;
    std::unique_ptr<QIODevice> FContentTypesStream;
    std::unique_ptr<halvanezip::TQXMLWriter> FContentTypesWriter;
};

class THalvane4Docx : public THalvane4AdvancedText {
    Q_OBJECT
    Q_PROPERTY(bool AllowCaptions READ AllowCaptions WRITE SetAllowCaptions)
    Q_PROPERTY(QStringList Captions READ Captions WRITE SetCaptions)
    // The cells are read with the component's own formats (KeepOriginalFormat, NULL text).
    Q_PROPERTY(harlock::THalvaneFormats* Formats READ Formats WRITE SetFormats)
    Q_PROPERTY(QStringList UserFormats READ UserFormats WRITE SetUserFormats)

public:
    THalvaneColumnSettings ColumnSettings() const override;
    explicit THalvane4Docx(QObject* owner = nullptr);
    ~THalvane4Docx() override;

    THalvane4DocxOptions& DocxOptions() { return FDocxOptions; }
    void SetDocxOptions(const THalvane4DocxOptions& value) { FDocxOptions.Assign(value); }
    int RowNumber() const { return FRowNumber; }

    void Execute() override;
    // The text of a cell as the run formats it.
    QString CellText(const THalvaneCol& cell) { return GetCellText(cell); }

protected:
    void BeginExport() override;
    void EndExport() override;
    void WriteCaptionRow() override;
    void WriteDataRow() override;
    void GetColumnData(int colIndex) override;

private:
    void WriteHeaderLines();
    void WriteFooterLines();
    const TDocxBorder* RowBorder() const { return FDocxOptions.UseBorder ? &FDocxOptions.Border : nullptr; }

    THalvane4DocxOptions FDocxOptions;
    int FRowNumber = 0;
    int FStripRowIndex = 0;
    // The package folders exist and the parts are open.
    bool FReady = false;
    std::unique_ptr<TDocxFileMaker> FFileMaker;
};

} // namespace harlock

Q_DECLARE_METATYPE(harlock::TDocxPictureRecord)
