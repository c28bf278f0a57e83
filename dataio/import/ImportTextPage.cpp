/*
 * Backs the import pages that read plain text: it measures fixed-width columns, feeds rows to a
 * read-only grid and ties the shared controls to the engine. A derived page hands over its
 * controls through UseControls before anything else here uses them. From then on a changed skip
 * count goes straight into the bound engine and on to SkipChanged, while a charset picked by the
 * user leaves as the CharsetChosen signal.
 */
#include "dataio/import/ImportTextPage.h"

#include "dataio/import/CustomImportParts.h"
#include "dataio/import/ImportEngine.h"
#include "widgets/treelist/TreeList.h"

#include <QComboBox>
#include <QSpinBox>

namespace harlock {

int ImportAutoWidth(const QStringList& lines, int column)
{
    if (column < 1)
        return 0;
    // The longest line reaching the column (the first of that length).
    int longest = -1;
    for (int i = 0; i < lines.size(); ++i)
        if (lines[i].size() >= column && (longest < 0 || lines[i].size() > lines[longest].size()))
            longest = i;
    if (longest < 0)
        return 0;
    // Only the longest line is walked, so a line of just blanks from the column on gives 0. With
    // "ab  cd" and "abc d" from column 1, position 3 is blank in the first but holds "c" in the
    // second; position 4 is blank in both, so the width is 4 - 1 = 3.
    const QString& line = lines[longest];
    bool seen = false;
    for (int i = column; i <= line.size(); ++i) {
        const QChar ch = line.at(i - 1);
        if (ch != QLatin1Char(' ')) {
            seen = true;
            continue;
        }
        if (!seen)
            continue;
        bool allBlank = true;
        for (const QString& other : lines)
            if (other.size() >= i && other.at(i - 1) != QLatin1Char(' ')) {
                allBlank = false;
                break;
            }
        if (allBlank)
            return i - column;
    }
    return 0;
}

void TImportPreviewModel::SetRows(QList<QStringList> rows)
{
    beginResetModel();
    FRows = std::move(rows);
    // Rows may differ in length, so the widest sets the column count and data() shows the missing
    // cells of shorter rows as empty.
    FColumns = 0;
    for (const QStringList& row : FRows)
        FColumns = std::max(FColumns, int(row.size()));
    endResetModel();
}

int TImportPreviewModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(FRows.size());
}

int TImportPreviewModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : FColumns;
}

QVariant TImportPreviewModel::data(const QModelIndex& index, int role) const
{
    if (role != Qt::DisplayRole || !index.isValid() || index.row() >= FRows.size())
        return {};
    return FRows[index.row()].value(index.column());
}


using namespace importparts;

void TImportTextPage::LoadFrom(const TImportEngine& engine)
{
    FSkip->setValue(engine.TXTSkipLines());
}

void TImportTextPage::StoreInto(TImportEngine& engine) const
{
    engine.SetTXTSkipLines(FSkip->value());
}

TSlCharsetType TImportTextPage::Charset() const
{
    return ChosenCharset(FCharset);
}

void TImportTextPage::SelectCharset(TSlCharsetType encoding)
{
    // Mutes the combo's handler, so that a selection made by code does not ask for the text to be
    // read again.
    FSelecting = true;
    SelectCharsetEntry(FCharset, encoding);
    FSelecting = false;
}

bool TImportTextPage::HasMappedField() const
{
    return AnyFieldMapped(FFields,
                          [this](const TcxTreeListNode* node) { return FieldMapped(node); });
}

void TImportTextPage::UseControls(TcxTreeList* fields, QSpinBox* skip, QComboBox* charset)
{
    FFields = fields;
    FSkip = skip;
    FCharset = charset;
    connect(skip, &QSpinBox::valueChanged, this, [this](int value) {
        if (!Bound() || Quiet())
            return;
        Bound()->SetTXTSkipLines(value);
        SkipChanged();
    });
    connect(charset, &QComboBox::currentIndexChanged, this, [this] {
        if (!FSelecting && !Quiet())
            emit CharsetChosen();
    });
}

} // namespace harlock
