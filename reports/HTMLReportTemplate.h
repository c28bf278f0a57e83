#pragma once

// The ".rtp" templates of the HTML report wizard: INI text with the output folder, the
// object types, the DDL size, header, footer, whether to show the report, the chosen
// style sheet and, when the sheet was changed, its lines.

#include "reports/HTMLReport.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

namespace harlock {

struct THTMLReportTemplate {
    QString OutputDirectory;
    THTMLReportObjectTypes DatabaseObjects;
    int DDLFontSize = 1;
    QString Header;
    QString Footer;
    bool LoadReport = true;
    int CSSTemplate = 1;
    // Written only when the sheet was modified; read only when the section has entries.
    bool HasCSS = false;
    QStringList CSS;
};

// Reads a template's text over the current values: a key the text lacks keeps its value,
// but "DatabaseObjects" defaults to none. An object type is taken when its name occurs
// anywhere in the key's text. Values out of range are brought into it.
void ReadHTMLReportTemplate(const QByteArray& text, THTMLReportTemplate& data);
QByteArray WriteHTMLReportTemplate(const THTMLReportTemplate& data);

} // namespace harlock
