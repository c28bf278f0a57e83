#pragma once

#include <QString>

#include <memory>
#include <vector>

// What the OpenDocument spreadsheet and text readers share: the namespaces of content.xml,
// the bounds they read counts and texts to, and the list of tables by name.
namespace harlock::sorrel {

namespace odf {

inline constexpr const char* kTableNs = "urn:oasis:names:tc:opendocument:xmlns:table:1.0";
inline constexpr const char* kTextNs = "urn:oasis:names:tc:opendocument:xmlns:text:1.0";
inline constexpr const char* kOfficeNs = "urn:oasis:names:tc:opendocument:xmlns:office:1.0";
// The text one cell can reach through space elements.
inline constexpr qsizetype kMaxCellText = qsizetype(1) << 20;
// Repeat and span counts are read up to this; anything with content beyond the largest
// sheet is refused anyway.
inline constexpr qint64 kMaxCount = qint64(1) << 31;

// The text with a-z as A-Z, other characters as they are.
inline QString FoldAscii(const QString& text)
{
    QString out = text;
    for (QChar& c : out)
        if (c >= QLatin1Char('a') && c <= QLatin1Char('z'))
            c = QChar(c.unicode() - 'a' + 'A');
    return out;
}

} // namespace odf

// The tables of one document, in document order.
template <class TSheet> class TOpenDocumentSheets {
public:
    int Count() const { return int(FItems.size()); }
    TSheet& Items(int index) { return *FItems.at(size_t(index)); }
    TSheet& Add() { return *FItems.emplace_back(std::make_unique<TSheet>()); }
    // The first table whose name equals name with a-z folded; nullptr when none.
    TSheet* SheetByName(const QString& name)
    {
        const QString wanted = odf::FoldAscii(name);
        for (auto& sheet : FItems)
            if (odf::FoldAscii(sheet->Name) == wanted)
                return sheet.get();
        return nullptr;
    }
    void Clear() { FItems.clear(); }

private:
    std::vector<std::unique_ptr<TSheet>> FItems;
};

} // namespace harlock::sorrel
