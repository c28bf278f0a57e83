#pragma once

// "Associate Columns": links the columns of clipboard data to the columns of a data grid
// before pasting. The links are kept as, per clipboard column, the index of its grid column
// (-1 when none).

#include "shell/dialogs/DialogF.h"

#include <QStringList>

#include <functional>
#include <vector>

class QCheckBox;
class QPushButton;

namespace harlock {

class TcxTreeList;
class TOkCancelFrame;

class TfmAssociateColumns : public TfmDialog {
    Q_OBJECT
public:
    static constexpr int ColumnImage = 4;

    explicit TfmAssociateColumns(QWidget* parent = nullptr);

    // Lists both sets of columns and the links of same-named columns at the same position.
    void Load(const QStringList& clipColumns, const QStringList& gridColumns, const std::vector<int>& links,
              bool header);
    const std::vector<int>& Links() const { return FLinks; }
    QStringList LinkTexts() const;
    bool FirstRowIsHeader() const;

    void AddLink();
    void AddAllLinks();
    void RemoveLink();
    void RemoveAllLinks();
    void InitHelpContext() override { HelpContext = 7118; }

    TcxTreeList* tlClipFields = nullptr;
    TcxTreeList* tlDSFields = nullptr;
    TcxTreeList* tlLinks = nullptr;
    QPushButton* buAdd = nullptr;
    QPushButton* buAddAll = nullptr;
    QPushButton* buRemove = nullptr;
    QPushButton* buRemoveAll = nullptr;
    QCheckBox* chFirstRowIsHeader = nullptr;
    TOkCancelFrame* frmOkCancel = nullptr;

private:
    bool HasLink(const QString& text) const;
    void ListLink(const QString& text);
    void UpdateButtons();

    QStringList FClip;
    QStringList FGrid;
    std::vector<int> FLinks;
};

// Shows the dialog; on OK the links are in links (per clipboard column the grid column's
// index, -1 for none), header holds the check box and the answer is true.
bool AssociateColumns(const QStringList& clipColumns, const QStringList& gridColumns,
                      std::vector<int>& links, bool& header);

// What AssociateColumns shows the dialog with (exec when not set); a test may drive the
// dialog here and answer its modal result.
extern std::function<int(TfmAssociateColumns* dialog)> AssociateColumnsRunner;

} // namespace harlock
