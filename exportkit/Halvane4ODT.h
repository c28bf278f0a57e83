/*
 * Holds the options of the text-document export and declares the exporter that uses them. The
 * options object carries the styles, the strip list, the table name and the list of fonts used.
 * The exporter keeps its own copy of these and owns the package object it writes into. The
 * protected overrides are the stages of a run, and the private flags and the row buffer carry the
 * state of the open table from one stage to the next.
 */
#pragma once

// The ODT export: header paragraphs, one table (caption row as its header row, data
// rows) and footer paragraphs of an OpenDocument text. The table's border is drawn
// as top and left edges of every cell and bottom and right edges of the last row and
// column, so one row is held back until the next arrives.

#include "exportkit/Halvane4BaseODFClass.h"
#include "exportkit/Halvane4Formats.h"
#include "exportkit/Halvane4Text.h"
#include "foundation/storing/PropInfo.h"

#include <QStringList>

#include <functional>
#include <memory>

namespace harlock {

class THalvaneODTOptions : public TODFBordered {
    Q_GADGET
    Q_PROPERTY(QString TableName MEMBER TableName)
    Q_PROPERTY(
        harlock::TODFEnums::TODFStripStyleType StripType MEMBER StripStyle WRITE SetStripType)
    Q_PROPERTY(harlock::TODTParagraphStyle HeaderStyle MEMBER HeaderStyle)
    Q_PROPERTY(harlock::TODTParagraphStyle FooterStyle MEMBER FooterStyle)
    Q_PROPERTY(harlock::TODTCellParagraphStyle CaptionRowStyle MEMBER CaptionRowStyle)
    Q_PROPERTY(harlock::TODTCellParagraphStyle DataStyle MEMBER DataStyle)
    Q_PROPERTY(harlock::TGadgetList StripStyles READ StoredStripStyles)
    Q_PROPERTY(
        harlock::TODFEnums::TODFBorderStyle BorderStyle READ BorderStyle WRITE SetBorderStyle)
    Q_PROPERTY(int BorderWidth READ BorderWidth WRITE SetBorderWidth)
    Q_PROPERTY(int BorderColor READ BorderColor WRITE SetBorderColor)
public:
    // A fresh set of options starts with a solid border, which is the one style for which the
    // exporter's Edge() is true.
    THalvaneODTOptions() { Border.BorderStyle = TODFEnums::bsODFSolid; }
    // Copying runs through the assignment operator, so the new object starts with default members
    // and an empty UsedFonts list, whatever the source had collected.
    THalvaneODTOptions(const THalvaneODTOptions& source) { *this = source; }
    // Adds the table name to what Assign copies. UsedFonts stays that of the target, so assigning
    // options during a run does not replace the fonts already listed.
    THalvaneODTOptions& operator=(const THalvaneODTOptions& source)
    {
        Assign(source);
        TableName = source.TableName;
        return *this;
    }

    // Everything but the table name and the run's font list.
    void Assign(const THalvaneODTOptions& source);
    // The bounds handed over are the first and last strip styles, so a new enumerator placed after
    // sstRow needs the upper bound moved with it.
    void SetStripType(TODFStripStyleType value)
    {
        SetStoredInRange(StripStyle, value, TODFEnums::sstNone, TODFEnums::sstRow);
    }
    TGadgetList StoredStripStyles() { return GadgetListOf(StripStylesList); }
    // Compares the whole name with regard to case, so "Arial" and "arial" count as two fonts.
    bool IsFontListed(const QString& name) const { return UsedFonts.contains(name); }

    TODTParagraphStyle HeaderStyle;
    TODTParagraphStyle FooterStyle;
    TODTCellParagraphStyle CaptionRowStyle;
    TODTCellParagraphStyle DataStyle;
    TODFStripStyleType StripStyle = TODFEnums::sstNone;
    TODTStylesList StripStylesList;
    QString TableName;
    QStringList UsedFonts;
};

class THalvane4ODT : public THalvane4AdvancedText {
    Q_OBJECT
    Q_PROPERTY(bool AllowCaptions READ AllowCaptions WRITE SetAllowCaptions)
    Q_PROPERTY(QStringList Captions READ Captions WRITE SetCaptions)
    Q_PROPERTY(harlock::THalvaneFormats* Formats READ Formats WRITE SetFormats)
    Q_PROPERTY(QStringList UserFormats READ UserFormats WRITE SetUserFormats)
    Q_PROPERTY(QString TableName READ TableName WRITE SetTableName)

public:
    THalvaneColumnSettings ColumnSettings() const override;
    // Which row FlushRow writes.
    enum TFlushMode : int { fmCaption, fmData, fmLastCaption, fmLastData };

    explicit THalvane4ODT(QObject* owner = nullptr);
    ~THalvane4ODT() override;

    QString TableName() const { return FODTOptions.TableName; }
    void SetTableName(const QString& value) { FODTOptions.TableName = value; }
    THalvaneODTOptions& ODTOptions() { return FODTOptions; }
    // Goes through Assign and not the assignment operator, so a table name set earlier on this
    // export survives a change of its options.
    void SetODTOptions(const THalvaneODTOptions& value) { FODTOptions.Assign(value); }
    // Dereferences the owned pointer without a test, so it may be called only while FPackage is
    // set.
    TBaseODFFile& Package() { return *FPackage; }
    int RowCounter() const { return FRowCounter; }

    void Execute() override;

    // Half of 0.0352 cm per unit.
    static QString BorderWidthToODF(int width) { return ODFBorderWidth(width, 0.5); }

protected:
    void BeginExport() override;
    void AfterExportData() override;
    void EndExport() override;
    void WriteCaptionRow() override;
    void WriteDataRow() override;

private:
    // Tells whether cell edges are drawn: true for the solid style alone, false for every other
    // border style.
    bool Edge() const { return FODTOptions.Border.BorderStyle == TODFEnums::bsODFSolid; }
    void FlushRow(int mode);
    void WriteBufferCells(const std::function<QString(int)>& paragraphStyle,
                          const std::function<QString(int, bool)>& cellStyle);
    TBaseODFFile::TStyleParts StyleParts();
    void WriteStyleBlock();
    void WriteCellStyle(const QString& name, const TODTCellParagraphStyle& style);
    void WriteParagraphStyle(const QString& name, const TODTParagraphStyle& style);
    void WriteEdgeCellStyles();
    const TODTCellParagraphStyle& CellStyleOf(int k) const;

    std::unique_ptr<TBaseODFFile> FPackage;
    THalvaneODTOptions FODTOptions;
    int FRowCounter = 0;
    QStringList FRowBuffer;
    bool FTableOpen = false;
    bool FHeaderRowsOpen = false;
    bool FRowOpen = false;
    // The buffer holds a row not written yet.
    bool FPending = false;
};

} // namespace harlock
