#pragma once
// The text the data frame copies and pastes: rows separated by CR LF, cells by
// TAB, a NULL as an empty cell, any other value quoted with its quotes doubled
// (character 0 as "#$00"; the "#" of a "#$" already in the text as "#$23").

#include "platform/db/DBTypes.h"
#include "widgets/grid/GridCopy.h"

#include <QString>

namespace harlock {

// A growable character buffer for large copies.
class TClipExportBuff {
public:
    static constexpr int GrowBy = 10240;
    void Clear() { FPos = 0; }
    void AddTab() { AddChar(QLatin1Char('\t')); }
    void AddCrLf();
    void Add(const QString& text);
    // The characters [from, to) of the text; nothing when from >= to.
    void AddPart(const QString& text, int from, int to);
    int Length() const { return FPos; }
    int Capacity() const { return int(FChars.size()); }
    QString Text() const { return FChars.left(FPos); }
    // Cuts the buffer to its used length and hands the text over.
    QString Finish();

private:
    void AddChar(QChar c);
    void Reserve(int more);
    QString FChars;
    int FPos = 0;
};

// "#$00" back to character 0 and "#$23" back to "#".
QString UnescapeClipCell(const QString& text);

// One cell read from pasted text at `pos` (advanced past it).
struct TClipCell {
    QString Text;
    bool EndOfRow = false;
    bool Empty = false;
    bool FormatError = false;
};
TClipCell ReadClipCell(const QString& text, int& pos);

} // namespace harlock
