#pragma once

// The editor text report: an SQL editor's text with its highlighting under a caption band,
// with the date, the database and page numbers, on A4 or Letter.

#include <QObject>
#include <QString>
#include <QVariant>

#include <memory>

class QWidget;

namespace harlock {

class TMetaDatabase;
class TReportDocument;
class TSQLUniSyn;

// Unicode text needs no font character set: kept for the callers, changes nothing.
void SetReportMemoFontCharset(TReportDocument* report, int charset);

class TdmFRCommon : public QObject {
    Q_OBJECT
public:
    explicit TdmFRCommon(QObject* parent = nullptr);
    ~TdmFRCommon() override;

    void SetDatabase(TMetaDatabase* database);
    TMetaDatabase* GetDatabase() const { return FDatabase; }
    // Binds the editor's text and its analyser (the editor's defaults without one); a
    // different text forgets the highlighted text made last.
    void SetEditor(const QString& text, TSQLUniSyn* analyzer = nullptr);
    QString GetEditor() const { return FText; }
    // The caption band's text; the report variable holds it as a quoted report string.
    void SetCaption(const QString& text);
    QString Variable(const QString& name) const;

    // DATE_TIME, DATABASE_NAME and PAGE_NUMBER (which counts up on every request).
    QVariant GetValue(const QString& name);
    // The highlighted text of the data band, made once per bound text.
    QString EditorHtml();
    int HtmlExports() const { return FExports; }

    // The report of the paper (frxEditorLetter for PaperSize 1, frxEditorA4 otherwise),
    // filled from this module; it asks the module for its values while it is laid out.
    std::unique_ptr<TReportDocument> CreateReport(int paperSize);
    // The preview of the report; a blank text shows nothing.
    void Preview(int paperSize, QWidget* parent);
    // Prints through the print dialog.
    void Print(int paperSize, QWidget* parent);

private:
    TMetaDatabase* FDatabase = nullptr;
    QString FText;
    TSQLUniSyn* FAnalyzer = nullptr;
    QString FCaptionVariable = QStringLiteral("''");
    QString FHtml, FStyle;
    bool FFilled = false;
    int FExports = 0;
    int FPageNumber = 1;
};

// Parses a report string ('It''s') back to its text.
QString ReportStringValue(const QString& quoted);

} // namespace harlock
