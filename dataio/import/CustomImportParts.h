#pragma once

// The pieces the import wizard's mapping pages share: field lists with mapped fields in
// bold, preview grids painted by the skip rule, spin editors and integer texts.

#include <QColor>
#include <QStringList>
#include <QStyledItemDelegate>

#include <functional>

class QAbstractItemModel;
class QSpinBox;
class QTableView;
class QWidget;

namespace harlock {

class TcxTreeList;

namespace importparts {

// A selected preview cell past the skipped rows.
inline const QColor kMoneyGreen(192, 220, 192);

QSpinBox* NewSpin(QWidget* parent, const char* name, int minimum = 0);
TcxTreeList* NewFieldList(QWidget* parent, const char* name, const QStringList& captions);
// A read-only grid without headers, sorting or editing, cells selected in blocks.
QTableView* NewPreviewGrid(QWidget* parent, const char* name, QAbstractItemModel* model);
// Whether the trimmed text is an integer; value gets it, or 0.
bool IsInteger(const QString& text, int* value = nullptr);

// Mapped fields are drawn bold (up to the field formats page).
class TMappedFieldDelegate : public QStyledItemDelegate {
public:
    TMappedFieldDelegate(QObject* parent, std::function<bool(const QModelIndex&)> mapped);

protected:
    void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override;

private:
    std::function<bool(const QModelIndex&)> FMapped;
};

// The preview's colours: a caption row on the button face, selected cells of skipped
// rows as if unselected, other selected cells in money green. captionRow: row 0 holds
// captions and the skipped rows follow it; otherwise rows 0 to skip - 1 are skipped.
class TPreviewDelegate : public QStyledItemDelegate {
public:
    TPreviewDelegate(QObject* parent, bool captionRow, std::function<int()> skip);
    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override;

private:
    bool FCaptionRow;
    std::function<int()> FSkip;
};

} // namespace importparts
} // namespace harlock
