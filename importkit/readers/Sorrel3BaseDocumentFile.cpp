/*
 * Loads a zipped document once per file name and converts cell references to and from 1-based row
 * and column numbers. Load opens the package and hands it to the descendant's parser, while the
 * conversions are free functions that answer bad input with 0 or an empty string.
 */
#include "importkit/readers/Sorrel3BaseDocumentFile.h"

#include "importkit/base/Sorrel3Utils.h"

namespace harlock::sorrel {

namespace {

// ZZZ, the last column of three letters: 26 + 676 + 17576.
constexpr int kMaxColumn = 18278;
constexpr int kAlphabet = 26;

} // namespace

TBaseDocumentFile::TBaseDocumentFile() = default;
TBaseDocumentFile::~TBaseDocumentFile() = default;

void TBaseDocumentFile::SetFileName(const QString& name)
{
    FFileName = name;
    FLoaded = false;
}

void TBaseDocumentFile::Load()
{
    // Stands before the FLoaded test, so a repeated Load still checks the name.
    CheckSourceFileName(FFileName);
    if (FLoaded)
        return;
    const TPackage package(FFileName);
    LoadFromFolder(package);
    // Reached only when parsing returns; after an exception the next Load tries again.
    FLoaded = true;
}

int ColumnLettersToIndex(const QString& letters)
{
    return LettersToColumnNumber(letters);
}

namespace {

qsizetype FirstDigit(const QString& ref)
{
    for (qsizetype i = 0; i < ref.size(); ++i)
        if (ref.at(i) >= QLatin1Char('0') && ref.at(i) <= QLatin1Char('9'))
            return i;
    return -1;
}

} // namespace

int ColumnFromCellRef(const QString& ref)
{
    const qsizetype at = FirstDigit(ref);
    return at < 0 ? 0 : ColumnLettersToIndex(ref.left(at));
}

int RowFromCellRef(const QString& ref)
{
    const qsizetype at = FirstDigit(ref);
    if (at < 0)
        return 0;
    bool ok = false;
    const int row = ref.mid(at).toInt(&ok);
    return ok ? row : 0;
}

QString ColumnLetter(int position)
{
    if (position < 1 || position > kAlphabet)
        return QString();
    return QString(QChar(u'A' + position - 1));
}

QString ColumnIndexToLetters(int column)
{
    if (column < 1 || column > kMaxColumn)
        return QString();
    QString letters;
    while (column > 0) {
        // No letter stands for zero, hence the - 1: 28 gives digit 1 (B) and leaves 1, which gives
        // digit 0 (A), so AB.
        const int digit = (column - 1) % kAlphabet;
        letters.prepend(QChar(u'A' + digit));
        column = (column - 1) / kAlphabet;
    }
    return letters;
}

} // namespace harlock::sorrel
