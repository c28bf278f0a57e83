#pragma once

// Rows of any XML document: an XPath expression selects the nodes, each selected node is
// a row of its name, its text and its attributes or child elements. The document is
// parsed by libxml2 with the refusing loader of foundation/util/XmlCheck (no entity
// substitution, no DTD load, no network); entity references yield no text.

#include "importkit/base/Sorrel3TableReader.h"
#include "importkit/readers/Sorrel3ReaderEnums.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <vector>

namespace harlock {

namespace sorrel {

// The table of the selected nodes: row 0 the titles ("Node name", "Text", then the
// attribute or child names in order of first appearance, without regard to case), rows
// 1 and up the nodes in document order.
class TXMLDocFile {
public:
    TXMLDocFile();

    QString FileName() const { return FFileName; }
    void SetFileName(const QString& name);
    // Raises "File name is not defined" and "File %s not found".
    void CheckFile();
    // Reads the file; a document that does not parse still counts as loaded and selects
    // nothing.
    void Load();
    void LoadFromBytes(const QByteArray& bytes);
    bool Loaded() const { return FLoaded; }
    // The parser's message when the document did not parse at the last evaluation or check.
    QString ParseMessage() const { return FParseMessage; }
    // Parses the loaded document once, whatever the expression: false, with ParseMessage
    // saying why, for one that is not well-formed or is refused (an external entity).
    bool CheckDocument();

    TXMLDataLocation DataLocation = TReaderEnums::tlAttributes;
    QString XPath() const { return FXPath; }
    // When loaded, evaluates the expression; a bad one raises Exception with libxml2's
    // message.
    void SetXPath(const QString& expression);

    // Empty beyond the table.
    QString Cell(int column, int row) const;
    int ColCount() const { return int(FTable.size()); }
    int RowCount() const { return FRowCount; }

private:
    void Evaluate();
    void Put(int column, int row, const QString& text);

    QString FFileName;
    QString FXPath = QStringLiteral("/");
    QByteArray FBytes;
    bool FLoaded = false;
    QString FParseMessage;
    std::vector<std::vector<QString>> FTable;
    int FRowCount = 1;
};

} // namespace sorrel

// Imports the rows of the table of an XPath selection. Map lines are "Field=n": the n-th
// column (1-based; 1 the node name, 2 its text). SkipFirstRows 1 passes over the titles.
class TSorrel3XMLDoc : public TSorrel3TableReader {
    Q_OBJECT
    Q_PROPERTY(QString XPath READ XPath WRITE SetXPath)
    Q_PROPERTY(harlock::sorrel::TReaderEnums::TXMLDataLocation DataLocation READ DataLocation WRITE
                   SetDataLocation)

public:
    explicit TSorrel3XMLDoc(QObject* owner = nullptr);
    ~TSorrel3XMLDoc() override;

    QString XPath() const { return FXPath; }
    void SetXPath(const QString& v) { FXPath = v; }
    sorrel::TXMLDataLocation DataLocation() const { return FDataLocation; }
    void SetDataLocation(sorrel::TXMLDataLocation v) { FDataLocation = v; }

    void LoadConfiguration(TCustomIniFile& ini) override;
    void SaveConfiguration(TCustomIniFile& ini) override;

protected:
    int OpenSource() override;
    void CloseSource() override { FReader.reset(); }
    QString CellText(const TSorrelMapLine& line, int row) override
    {
        return FReader->Cell(line.Column, row);
    }

private:
    QString FXPath;
    sorrel::TXMLDataLocation FDataLocation = sorrel::TReaderEnums::tlAttributes;
    std::unique_ptr<sorrel::TXMLDocFile> FReader;
};

} // namespace harlock
