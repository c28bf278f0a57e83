/*
 * Turns SQL into highlighted RTF by way of the SQL export's HTML, and reads and writes the RTF
 * that a rich view keeps as UTF-8 text in one property.
 */
#include "reports/engine/frxRichText.h"

#include "reports/HTMLSyntExport.h"
#include "reports/engine/frxDocument.h"
#include "sqleditor/control/SQLUniSyn.h"
#include "widgets/richedit/RtfConverter.h"

#include <QTextDocument>

namespace harlock {

namespace {

const QString sRichText = QStringLiteral("RichText");

} // namespace

QByteArray frxSqlRichText(const QString& sql, TSQLUniSyn* analyzer)
{
    std::unique_ptr<TSQLUniSyn> own;
    if (!analyzer) {
        // Held in own until the function returns, since the export works through the plain
        // pointer.
        own = CreateExportAnalyzer(nullptr);
        analyzer = own.get();
    }
    QTextDocument document;
    document.setHtml(THTMLSyntExport(analyzer).Export(sql));
    return WriteRtf(document);
}

QByteArray frxRichText(const TfrxComponent& view)
{
    return view.Prop(sRichText).toUtf8();
}

void frxSetRichText(TfrxComponent& view, const QByteArray& rtf)
{
    view.SetProp(sRichText, QString::fromUtf8(rtf));
}

} // namespace harlock
