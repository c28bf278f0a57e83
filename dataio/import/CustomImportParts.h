#pragma once

// The pieces the import wizard's mapping pages share: field lists with mapped fields in
// bold, preview grids painted by the skip rule, spin editors and integer texts.

#include "foundation/datetime/DateTimeFraction.h"
#include "importkit/readers/Sorrel3Charsets.h"

#include <QColor>
#include <QStringList>
#include <QStyledItemDelegate>

#include <functional>
#include <initializer_list>

class QAbstractItemModel;
class QBoxLayout;
class QCheckBox;
class QComboBox;
class QPushButton;
class QSpinBox;
class QTableView;
class QTabWidget;
class QVBoxLayout;
class QWidget;

namespace harlock {

class TImportFormats;
class TcxTreeList;
class TcxTreeListNode;

namespace importparts {

// The settings a preview formats dates, times and numbers with: the import's separators and
// short formats (PreviewFormats: its long formats too) over the program's own.
TFormatSettings ShortPreviewFormats(const TImportFormats& formats);
TFormatSettings PreviewFormats(const TImportFormats& formats);

// A selected preview cell past the skipped rows.
inline const QColor kMoneyGreen(192, 220, 192);

QSpinBox* NewSpin(QWidget* parent, const char* name, int minimum = 0);
// "Error values as NULL" with its hint.
QCheckBox* NewErrorsAsNullBox(QWidget* parent, const char* name);
TcxTreeList* NewFieldList(QWidget* parent, const char* name, const QStringList& captions);
// The list holds one row per field (with 0 under role when role is given), the first one
// focused; false when there is none.
bool FillFieldList(TcxTreeList* list, const QStringList& fields, int role = -1);
// The captions of the tabs, in order.
QStringList TabCaptions(const QTabWidget* tabs);
// A read-only grid without headers, sorting or editing, cells selected in blocks.
QTableView* NewPreviewGrid(QWidget* parent, const char* name, QAbstractItemModel* model);
// Whether the trimmed text is an integer; value gets it, or 0.
bool IsInteger(const QString& text, int* value = nullptr);
// Whether a field row of the list is mapped.
bool AnyFieldMapped(const TcxTreeList* list,
                    const std::function<bool(const TcxTreeListNode*)>& mapped);
// The field row of the name (ignoring case); null when none.
TcxTreeListNode* FindField(TcxTreeList* list, const QString& name);

// The two sides of a mapping page: the fields on the left, the source on the right (three
// times as wide), in a splitter filling the page. The sides' layouts have no margins.
struct TMappingSides {
    QWidget* Left;
    QVBoxLayout* LeftLayout;
    QWidget* Right;
    QVBoxLayout* RightLayout;
};
TMappingSides NewMappingSplitter(QWidget* page);
// A row of push buttons (a pointer to fill, an object name and a caption each) added to
// the layout.
struct TRowButton {
    QPushButton** Button;
    QByteArray Name;
    QString Caption;
};
void AddButtonRow(QWidget* parent, QBoxLayout* layout, std::initializer_list<TRowButton> buttons);
// A "Charset" label and its combo added to the row: the reader's own charset first, then
// the others by name.
QComboBox* NewCharsetCombo(QWidget* parent, const char* name, QBoxLayout* row);
// A row of the skip count (its caption and editor) and the charset combo added to the
// layout; answers the skip editor.
QSpinBox* AddSkipAndCharsetRow(QWidget* parent, QBoxLayout* layout, const QString& caption,
                               const char* skipName, const char* charsetName,
                               QComboBox*& charset);
// The charset of the combo's entry (the reader's own when none is chosen).
TSlCharsetType ChosenCharset(const QComboBox* combo);
// The entry of the charset chosen (the first when the combo has none).
void SelectCharsetEntry(QComboBox* combo, TSlCharsetType encoding);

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
