#pragma once

// The ODS export: one table of an OpenDocument spreadsheet (header cell, caption row,
// typed data cells, footer cell) with styles from THalvaneODSOptions.

#include "exportkit/Halvane4BaseODFClass.h"
#include "exportkit/Halvane4Formats.h"
#include "exportkit/Halvane4Text.h"
#include "foundation/storing/PropInfo.h"

#include <QStringList>

#include <memory>
#include <vector>

namespace harlock {

class THalvaneODSOptions : public TODSStripOwner {
    Q_GADGET
    Q_PROPERTY(QString SheetName MEMBER SheetName)
    Q_PROPERTY(
        harlock::TODFEnums::TODFStripStyleType StripType MEMBER StripStyle WRITE SetStripType)
    Q_PROPERTY(harlock::TODSCellParagraphStyle HeaderStyle MEMBER HeaderStyle)
    Q_PROPERTY(harlock::TODSCellParagraphStyle CaptionRowStyle MEMBER CaptionRowStyle)
    Q_PROPERTY(harlock::TODSCellParagraphStyle DataStyle MEMBER DataStyle)
    Q_PROPERTY(harlock::TODSCellParagraphStyle FooterStyle MEMBER FooterStyle)
    Q_PROPERTY(harlock::TGadgetList StripStyles READ StoredStripStyles)
public:
    THalvaneODSOptions() = default;
    // A copy's strip styles are its own list's, whose owner it is.
    THalvaneODSOptions(const THalvaneODSOptions& source) : TODSStripOwner() { *this = source; }
    THalvaneODSOptions& operator=(const THalvaneODSOptions& source)
    {
        Assign(source);
        SheetName = source.SheetName;
        return *this;
    }

    // Everything but the sheet name and the run's font list.
    void Assign(const THalvaneODSOptions& source);
    void SetStripType(TODFStripStyleType value)
    {
        SetStoredInRange(StripStyle, value, TODFEnums::sstNone, TODFEnums::sstRow);
    }
    TGadgetList StoredStripStyles() { return GadgetListOf(StripStylesList); }
    bool IsFontListed(const QString& name) const { return UsedFonts.contains(name); }
    const TODSCellParagraphStyle& StripDataStyle() const override { return DataStyle; }

    TODSCellParagraphStyle HeaderStyle;
    TODSCellParagraphStyle FooterStyle;
    TODSCellParagraphStyle CaptionRowStyle;
    TODSCellParagraphStyle DataStyle;
    TODFStripStyleType StripStyle = TODFEnums::sstNone;
    TODSStylesList StripStylesList{this};
    QString SheetName;
    // The font names declared in the font-face list being written.
    QStringList UsedFonts;
};

class THalvane4ODS : public THalvane4AdvancedText {
    Q_OBJECT
    Q_PROPERTY(bool AllowCaptions READ AllowCaptions WRITE SetAllowCaptions)
    Q_PROPERTY(QStringList Captions READ Captions WRITE SetCaptions)
    Q_PROPERTY(harlock::THalvaneFormats* Formats READ Formats WRITE SetFormats)
    Q_PROPERTY(QStringList UserFormats READ UserFormats WRITE SetUserFormats)
    Q_PROPERTY(QString SheetName READ SheetName WRITE SetSheetName)

public:
    THalvaneColumnSettings ColumnSettings() const override;
    explicit THalvane4ODS(QObject* owner = nullptr);
    ~THalvane4ODS() override;

    QString SheetName() const { return FODSOptions.SheetName; }
    void SetSheetName(const QString& value) { FODSOptions.SheetName = value; }
    THalvaneODSOptions& ODSOptions() { return FODSOptions; }
    void SetODSOptions(const THalvaneODSOptions& value) { FODSOptions.Assign(value); }
    TBaseODFFile& Package() { return *FPackage; }
    int RowCounter() const { return FRowCounter; }

    void Execute() override;

    // 0.0352 cm per unit.
    static QString BorderWidthToODF(int width) { return ODFBorderWidth(width, 1.0); }

protected:
    void BeginExport() override;
    void EndExport() override;
    void WriteCaptionRow() override;
    void WriteDataRow() override;

private:
    // The style number k: 1 header, 2 footer, 3 caption row, 4 data, 5 + i strip i.
    const TODSCellParagraphStyle& StyleOf(int k) const;
    QString StyleName(int k) const;
    TBaseODFFile::TStyleParts StyleParts();
    void WriteStyleOf(int k);
    void WriteCellStyle(const TODSCellParagraphStyle& style, const QString& name, const TODFBorder& border);
    void WriteLinesRow(const QStringList& lines, const QString& styleName);
    QString DataStyleName(int column) const;
    void CellValue(const THalvaneCol& cell, THalvaneColType colType, QString& type, QString& attribute,
                   QString& value) const;
    // Closes what an interrupted row left open.
    void CloseOpenElements();
    // The data styles of the columns, from their display formats.
    void PrepareDataStyles();
    // The cell style of a typed cell: its base style with the column's data style.
    QString TypedCellStyle(const QString& base, int column);
    void WriteDataStyles();
    void WriteParagraphs(const QString& text);
    void AppendParagraphs(halvanezip::TQXMLWriter& out, const QString& text);

    std::unique_ptr<TBaseODFFile> FPackage;
    THalvaneODSOptions FODSOptions;
    // Per column the data style's name ("" for none); the data styles as written; the
    // cell styles made of a base style and a data style, in order of first use.
    QStringList FColumnDataStyles;
    QStringList FDataStyleXml;
    QList<QPair<QString, QString>> FTypedStyles;
    struct TTypedStyle {
        QString Base, Name;
    };
    std::vector<TTypedStyle> FTypedCache;
    int FRowCounter = 0;
    // Elements of table.xml still open: the table, a row, a cell.
    bool FTableOpen = false;
    bool FRowOpen = false;
    bool FCellOpen = false;
};

} // namespace harlock
