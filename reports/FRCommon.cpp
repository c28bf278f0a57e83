/*
 * Turns the bound editor text into highlighted HTML and lays it out as a one-section report for
 * preview or printing. The setters only store state; the HTML is made at the first request after a
 * change and kept together with its style. The report calls back into this module for its values
 * and page numbers while it is laid out, so the module must outlive it.
 */
#include "reports/FRCommon.h"

#include "metamodel/core/MetaDatabases.h"
#include "platform/Clock.h"
#include "reports/BaseReportToolF.h"
#include "reports/HTMLSyntExport.h"
#include "reports/ReportLayout.h"
#include "sqleditor/control/SQLUniSyn.h"

#include <QDateTime>

namespace harlock {

void SetReportMemoFontCharset(TReportDocument*, int) {}

QString ReportStringValue(const QString& quoted)
{
    // The length test keeps a lone quote, which both starts and ends with one, from being taken
    // for a quoted string.
    if (quoted.size() < 2 || !quoted.startsWith(QLatin1Char('\'')) || !quoted.endsWith(QLatin1Char('\'')))
        return quoted;
    QString inner = quoted.mid(1, quoted.size() - 2);
    return inner.replace(QLatin1String("''"), QLatin1String("'"));
}

TdmFRCommon::TdmFRCommon(QObject* parent) : QObject(parent) {}

TdmFRCommon::~TdmFRCommon() = default;

void TdmFRCommon::SetDatabase(TMetaDatabase* database)
{
    if (database == FDatabase)
        return;
    FDatabase = database;
}

void TdmFRCommon::SetEditor(const QString& text, TSQLUniSyn* analyzer)
{
    // The analyzer is compared by address, so binding the same one with the same text keeps the
    // HTML already made.
    if (FFilled && text == FText && analyzer == FAnalyzer)
        return;
    FText = text;
    FAnalyzer = analyzer;
    FFilled = false;
}

void TdmFRCommon::SetCaption(const QString& text)
{
    // The form ReportStringValue undoes: It's is stored as 'It''s'.
    QString doubled = text;
    doubled.replace(QLatin1Char('\''), QLatin1String("''"));
    FCaptionVariable = QLatin1Char('\'') + doubled + QLatin1Char('\'');
}

QString TdmFRCommon::Variable(const QString& name) const
{
    return name == QLatin1String("vSQLContentCapt") ? FCaptionVariable : QString();
}

QVariant TdmFRCommon::GetValue(const QString& name)
{
    if (name == QLatin1String("DATE_TIME"))
        return CurrentDateTime();
    if (name == QLatin1String("DATABASE_NAME"))
        return FDatabase ? QString::fromUtf8(FDatabase->GetAlias()) : QString();
    // Returns the number before adding one, so the first request after a layout starts gives 1.
    if (name == QLatin1String("PAGE_NUMBER"))
        return FPageNumber++;
    return {};
}

QString TdmFRCommon::EditorHtml()
{
    if (!FFilled) {
        // Owns the default analyzer until the export below is done; a bound one is not owned here.
        std::unique_ptr<TSQLUniSyn> own;
        TSQLUniSyn* analyzer = FAnalyzer;
        if (!analyzer) {
            own = CreateExportAnalyzer(nullptr);
            analyzer = own.get();
        }
        QString body;
        SplitHtmlDocument(THTMLSyntExport(analyzer).Export(FText + QStringLiteral("\n ")), &FStyle, &body);
        FStyle.replace(QStringLiteral("\"Courier New\""), QStringLiteral("\"DejaVu Sans Mono\""));
        FHtml = QStringLiteral("<div class=\"s0\">%1</div>").arg(body);
        FFilled = true;
        ++FExports;
    }
    return FHtml;
}

std::unique_ptr<TReportDocument> TdmFRCommon::CreateReport(int paperSize)
{
    auto report = std::make_unique<TReportDocument>();
    report->Name = paperSize == 1 ? QStringLiteral("frxEditorLetter") : QStringLiteral("frxEditorA4");
    report->Paper = ReportPaper(paperSize);
    report->GetValue = [this](const QString& name) { return GetValue(name); };
    // Every run of the report numbers its pages from 1.
    report->OnBeforeLayout = [this] { FPageNumber = 1; };
    report->AddSection(ReportStringValue(FCaptionVariable), EditorHtml());
    // Must come after EditorHtml, which fills FStyle when the text has not been exported yet.
    report->StyleSheet = FStyle;
    return report;
}

void TdmFRCommon::Preview(int paperSize, QWidget* parent)
{
    if (FText.trimmed().isEmpty())
        return;
    std::unique_ptr<TReportDocument> report = CreateReport(paperSize);
    ShowReportPreview(report.get(), parent);
}

void TdmFRCommon::Print(int paperSize, QWidget* parent)
{
    std::unique_ptr<TReportDocument> report = CreateReport(paperSize);
    PrintReport(report.get(), parent);
}

} // namespace harlock
