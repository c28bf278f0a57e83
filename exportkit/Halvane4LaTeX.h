#pragma once

#include "exportkit/Halvane4Text.h"

#include <QChar>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QTemporaryFile>

#include <memory>
#include <vector>

namespace harlock {

// The preamble settings of the LaTeX export.
class TLaTeXOptions : public QObject {
    Q_OBJECT
    Q_PROPERTY(TLaTeXVersion LaTeXVersion READ LaTeXVersion WRITE SetLaTeXVersion)
    Q_PROPERTY(TLaTeXDocStyle DocumentStyle READ DocumentStyle WRITE SetDocumentStyle)
    Q_PROPERTY(QString DocumentParams READ DocumentParams WRITE SetDocumentParams)
    Q_PROPERTY(int CodePage READ CodePage WRITE SetCodePage)
    Q_PROPERTY(QString Languages READ Languages WRITE SetLanguages)

public:
    enum TLaTeXVersion : int { LaTeX209, LaTeX2e };
    Q_ENUM(TLaTeXVersion)
    enum TLaTeXDocStyle : int { dsArticle, dsBook };
    Q_ENUM(TLaTeXDocStyle)

    explicit TLaTeXOptions(QObject* parent = nullptr);
    void Assign(const TLaTeXOptions& source);

    TLaTeXVersion LaTeXVersion() const { return FVersion; }
    void SetLaTeXVersion(TLaTeXVersion value) { FVersion = value; }
    TLaTeXDocStyle DocumentStyle() const { return FStyle; }
    void SetDocumentStyle(TLaTeXDocStyle value) { FStyle = value; }
    QString DocumentParams() const { return FParams; }
    void SetDocumentParams(const QString& value) { FParams = value; }
    // Kept for the templates; the input encoding follows the bytes written.
    int CodePage() const { return FCodePage; }
    // A value of 0 or below takes the system code page.
    void SetCodePage(int value);
    QString Languages() const { return FLanguages; }
    void SetLanguages(const QString& value) { FLanguages = value; }

private:
    TLaTeXVersion FVersion = LaTeX2e;
    TLaTeXDocStyle FStyle = dsArticle;
    QString FParams = QStringLiteral("a4paper");
    int FCodePage = 0;
    QString FLanguages = QStringLiteral("english");
};

// Writes the rows as a LaTeX document: the preamble, the header lines and one
// tabular with a rule after every row.
class THalvane4LaTeX : public THalvane4FormatText {
    Q_OBJECT
    Q_PROPERTY(harlock::TLaTeXOptions* Options READ Options WRITE SetOptions)
    Q_PROPERTY(QStringList Preambula READ Preambula WRITE SetPreambula)

public:
    explicit THalvane4LaTeX(QObject* owner = nullptr);

    TLaTeXOptions* Options() const { return FOptions; }
    void SetOptions(TLaTeXOptions* value);
    QStringList Preambula() const { return FPreambula; }
    void SetPreambula(const QStringList& value) { FPreambula = value; }

    // The inputenc option of the bytes an encoding writes.
    static QString InputEncoding(THalvaneEncoding encoding);
    static QList<QChar> GetSpecialChars();
    // Sets the flag only: EndExport closes the table and the document once.
    void Abort() override;

protected:
    std::unique_ptr<THalvaneWriter> CreateWriter(QIODevice* stream) override;
    void BeginExport() override;
    void EndExport() override;
    QString GetCaptionRow() override;
    void WriteCaptionRow() override;
    QString GetDataRow() override;
    void WriteDataRow() override;
    QString GetColCaption(int index) override;
    QString FormatCellValue(const QString& text, const THalvaneColumn& column) override;
    QString EscapeText(const QString& text) override;

private:
    // longtable in LaTeX 2e, which breaks across pages; tabular in LaTeX 2.09.
    QString TableEnvironment() const;
    // The characters a column takes across the text.
    int ColumnChars(int column) const;
    void BeginTable(int band, THalvaneWriter& w);
    QString BandRow(const QStringList& cells, int band) const;
    // The first band's cells to the file, the others' to their files.
    void WriteBandRow(const QStringList& cells, bool caption);

    TLaTeXOptions* FOptions;
    QStringList FPreambula;
    // The first column of each band of columns and, last, the number of columns.
    std::vector<int> FBands;
    std::vector<std::unique_ptr<QTemporaryFile>> FBandFiles;
    QStringList FRowCells;
    QByteArray FBandLine;
};

// Writes UTF-8 where the component asks for UTF-16 or UTF-32, which TeX cannot read.
class TQLaTeXWriter : public THalvaneWriter {
public:
    using THalvaneWriter::THalvaneWriter;
    void Write(const QString& text) override;
};

// Puts the rows on the clipboard, separated by a character or right-aligned in
// columns of fixed width.
class THalvane4Clipboard : public THalvane4Memory {
    Q_OBJECT
    Q_CLASSINFO("OnFetchedRecord", "published")
    Q_PROPERTY(TQClipboardExportType ExportType READ ExportType WRITE SetExportType)
    Q_PROPERTY(QChar Separator READ Separator WRITE SetSeparator)
    Q_PROPERTY(QStringList Header READ Header WRITE SetHeader)
    Q_PROPERTY(QStringList Footer READ Footer WRITE SetFooter)
    Q_PROPERTY(bool AllowCaptions READ AllowCaptions WRITE SetAllowCaptions)
    Q_PROPERTY(QStringList Captions READ Captions WRITE SetCaptions)
    Q_PROPERTY(harlock::THalvaneFormats* Formats READ Formats WRITE SetFormats)
    Q_PROPERTY(QStringList UserFormats READ UserFormats WRITE SetUserFormats)
    Q_PROPERTY(QStringList ColumnsWidth READ ColumnsWidth WRITE SetColumnsWidth)

public:
    THalvaneColumnSettings ColumnSettings() const override;
    enum TQClipboardExportType : int { etSeparated, etFixed };
    Q_ENUM(TQClipboardExportType)

    explicit THalvane4Clipboard(QObject* owner = nullptr);

    TQClipboardExportType ExportType() const { return FExportType; }
    // etFixed measures the column widths over the data first.
    void SetExportType(TQClipboardExportType value);
    QChar Separator() const { return FSeparator; }
    void SetSeparator(QChar value) { FSeparator = value; }

protected:
    void BeginExport() override;
    void EndExport() override;
    QString GetCaptionRow() override;
    void WriteCaptionRow() override;
    QString GetDataRow() override;
    void WriteDataRow() override;
    QString GetColCaption(int index) override;
    QString FormatCellValue(const QString& text, const THalvaneColumn& column) override;

private:
    QString Cell(const QString& text, const THalvaneColumn& column) const;

    TQClipboardExportType FExportType = etSeparated;
    QChar FSeparator;
};

} // namespace harlock
