/*
 * Produces the XML parts of an .xlsx package as byte strings and zips them into a file. A test
 * describes its sheets once as TSheetEntry values and gives the same list to WorkbookPart and
 * RelsPart, which are tied together by the Relation id. The other builders wrap fragments the
 * caller wrote, and WritePackage stores whatever parts it is given under their names. Texts are
 * pasted in without XML escaping, so the caller must pass them already escaped.
 */
#pragma once

// Small XLSX packages written by the tests: a workbook part, its relationships, styles,
// shared strings and sheets, each part replaceable.

#include "tests/importkit/ZipBuild.h"

#include <QString>

#include <map>

namespace harlock::xlsxtest {

// Sheet entries of the workbook part: name, r:id and state ("" for visible).
struct TSheetEntry {
    QByteArray Name;
    QByteArray Relation;
    QByteArray State;
    // Either relative to the folder of the workbook part, as in "worksheets/sheet1.xml", or
    // absolute from the package root with a leading slash.
    QByteArray Target;
};

inline QByteArray WorkbookPart(const std::vector<TSheetEntry>& sheets, bool date1904 = false)
{
    QByteArray x = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                   "<workbook xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\" "
                   "xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\">";
    x += date1904 ? "<workbookPr date1904=\"1\"/>" : "<workbookPr/>";
    x += "<sheets>";
    // sheetId follows the list order from 1 and is independent of the number in the relation id.
    int n = 1;
    for (const TSheetEntry& s : sheets) {
        x += "<sheet name=\"" + s.Name + "\" sheetId=\"" + QByteArray::number(n++) + "\"";
        if (!s.State.isEmpty())
            x += " state=\"" + s.State + "\"";
        x += " r:id=\"" + s.Relation + "\"/>";
    }
    return x + "</sheets></workbook>";
}

inline QByteArray RelsPart(const std::vector<TSheetEntry>& sheets)
{
    QByteArray x = "<?xml version=\"1.0\"?><Relationships "
                   "xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">";
    for (const TSheetEntry& s : sheets)
        x += "<Relationship Id=\"" + s.Relation +
             "\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/worksheet\" Target=\"" +
             s.Target + "\"/>";
    return x + "</Relationships>";
}

// after lands behind sheetData, the place for elements such as mergeCells.
inline QByteArray SheetPart(const QByteArray& rows, const QByteArray& after = {}, const QByteArray& dimension = {})
{
    QByteArray x = "<?xml version=\"1.0\"?><worksheet xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\">";
    // Without a dimension the sheet declares no size, and a reader has to find the row count
    // itself.
    if (!dimension.isEmpty())
        x += "<dimension ref=\"" + dimension + "\"/>";
    return x + "<sheetData>" + rows + "</sheetData>" + after + "</worksheet>";
}

// Styles: cellXfs of the given numFmtIds, custom codes by id.
inline QByteArray StylesPart(const std::vector<int>& xfs, const std::map<int, QByteArray>& codes)
{
    QByteArray x = "<?xml version=\"1.0\"?><styleSheet xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\">";
    x += "<numFmts count=\"" + QByteArray::number(int(codes.size())) + "\">";
    for (const auto& [id, code] : codes)
        x += "<numFmt numFmtId=\"" + QByteArray::number(id) + "\" formatCode=\"" + code + "\"/>";
    // The cellStyleXfs entry carries format 14, a built-in date, so a reader that looked up a
    // cell's style there instead of in cellXfs would take plain numbers for dates.
    x += "</numFmts><cellStyleXfs count=\"1\"><xf numFmtId=\"14\"/></cellStyleXfs><cellXfs>";
    // A cell's s attribute is the position in xfs, from 0.
    for (int id : xfs)
        x += "<xf numFmtId=\"" + QByteArray::number(id) + "\" xfId=\"0\"/>";
    return x + "</cellXfs></styleSheet>";
}

inline QByteArray SharedPart(const std::vector<QByteArray>& items)
{
    QByteArray x = "<?xml version=\"1.0\"?><sst xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\">";
    // An item is the inner XML of si, so it can be a plain t element or several rich text runs.
    for (const QByteArray& si : items)
        x += "<si>" + si + "</si>";
    return x + "</sst>";
}

// Writes parts (name, bytes) as a package; false when writing failed.
inline bool WritePackage(const QString& path, const std::map<QByteArray, QByteArray>& parts)
{
    std::vector<ziptest::TZipItem> items;
    // The map yields the parts sorted by name, so the order in the package does not follow the
    // order in the caller's list.
    for (const auto& [name, data] : parts)
        items.push_back(ziptest::TZipItem{name, data});
    return ziptest::WriteZip(path, items);
}

} // namespace harlock::xlsxtest
