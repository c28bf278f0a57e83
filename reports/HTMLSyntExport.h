#pragma once

#include <QString>

#include <memory>

namespace harlock {

class TSQLUniSyn;

// An analyser of its own for a report's worker: the server type, dialect and word lists
// of the given one (the editor's defaults without one).
std::unique_ptr<TSQLUniSyn> CreateExportAnalyzer(TSQLUniSyn* source);

// Writes a SQL text as an HTML document: a style block with one class per style of the
// SQL editor, in its colours, and a body of the text with the styled tokens in spans.
class THTMLSyntExport {
public:
    explicit THTMLSyntExport(TSQLUniSyn* analyzer) : FAnalyzer(analyzer) {}
    QString Export(const QString& text) const;

private:
    TSQLUniSyn* FAnalyzer;
};

} // namespace harlock
