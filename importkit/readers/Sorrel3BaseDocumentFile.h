#pragma once

// The base of the readers of zipped office documents, and the cell references of
// their sheets (AB12).

#include "importkit/readers/Sorrel3ZipMcpt.h"

#include <QString>

namespace harlock::sorrel {

class TBaseDocumentFile {
public:
    TBaseDocumentFile();
    virtual ~TBaseDocumentFile();

    const QString& FileName() const { return FFileName; }
    // Stores the name and clears Loaded, also for the same name: the next Load reads anew.
    void SetFileName(const QString& name);
    // Checks the package and hands it to LoadFromFolder. Raises on a missing name or
    // file, on a package that is no ZIP, unsafe or damaged, and on parse errors; Loaded
    // is then False. Already loaded: nothing.
    void Load();
    bool Loaded() const { return FLoaded; }
    // Parts are read in place; no work folder is made, so this stays empty.
    const QString& WorkFolder() const { return FWorkFolder; }

protected:
    // Parses the parts the reader needs from the checked package. Each load starts from
    // an empty model: descendants clear theirs first.
    virtual void LoadFromFolder(const TPackage& package) = 0;

private:
    QString FFileName;
    QString FWorkFolder;
    bool FLoaded = false;
};

// 1 to 3 capital letters: A = 1, Z = 26, AA = 27, XFD = 16384; else 0. Letters are
// taken as they stand (no case folding).
int ColumnLettersToIndex(const QString& letters);
// The column of a reference such as AB12 (the letters before the first digit); 0 without digit.
int ColumnFromCellRef(const QString& ref);
// The row of a reference such as AB12 (the text from the first digit on); 0 when that is
// no integer or there is no digit.
int RowFromCellRef(const QString& ref);
// The capital letter at position 1 to 26; empty otherwise.
QString ColumnLetter(int position);
// The letters of a column from 1 to 18278; empty outside.
QString ColumnIndexToLetters(int column);

} // namespace harlock::sorrel
