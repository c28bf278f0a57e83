#pragma once
// The vertical grid (property inspector): category rows and editor rows (caption | value)
// with the editor factory in the value column, unbound or bound to the fields of a data
// source's current record.

#include "widgets/core/UpdateLock.h"
#include "widgets/editors/EditorFactory.h"

#include <QPointer>
#include <QTreeWidget>

#include <functional>

namespace harlock {

class TDataSource;
class TcxVerticalGrid;

// A row: a category (bold caption, expandable) or an editor row with a value.
class TcxVerticalGridRow : public QTreeWidgetItem {
public:
    TcxVerticalGridRow(bool category, const QString& name);
    bool IsCategory() const { return FCategory; }
    QString Name() const { return FName; }
    QString Caption() const { return text(0); }
    void SetCaption(const QString& caption) { setText(0, caption); }
    int Tag = 0;
    // The editor of the value; ReadOnly keeps it from editing.
    TEditProperties Properties;
    // Bound rows: the field of the current record.
    QString FieldName;
    QVariant Value() const { return FValue; }
    void SetValue(const QVariant& value);
    bool Visible() const { return !isHidden(); }
    void SetVisible(bool value) { setHidden(!value); }
    bool Expanded() const { return isExpanded(); }
    void SetExpanded(bool value) { setExpanded(value); }
    TcxVerticalGridRow* ParentRow() const { return static_cast<TcxVerticalGridRow*>(parent()); }

    QVariant data(int column, int role) const override;
    void setData(int column, int role, const QVariant& value) override;

private:
    friend class TcxVerticalGrid;
    bool FCategory;
    QString FName;
    QVariant FValue;
};

class TcxVerticalGrid : public QTreeWidget {
    Q_OBJECT
    Q_CLASSINFO("ControlClassName", "TcxVerticalGrid")
    Q_PROPERTY(QString Hint READ toolTip WRITE setToolTip)
    Q_PROPERTY(int Tag MEMBER FTag)
    Q_PROPERTY(int HeaderWidth READ HeaderWidth WRITE SetHeaderWidth)
    Q_PROPERTY(bool ReadOnly READ ReadOnly WRITE SetReadOnly)

public:
    explicit TcxVerticalGrid(QWidget* parent = nullptr, const QString& name = {});
    ~TcxVerticalGrid() override;

    // Adds a row under a category (nullptr: top level).
    TcxVerticalGridRow* AddCategory(const QString& name, const QString& caption, TcxVerticalGridRow* under = nullptr);
    TcxVerticalGridRow* AddEditorRow(const QString& name, const QString& caption, TcxVerticalGridRow* under = nullptr,
                                     const TEditProperties& properties = {});
    TcxVerticalGridRow* RowByName(const QString& name) const;
    QList<TcxVerticalGridRow*> Rows() const;
    void ClearRows();

    int HeaderWidth() const;
    void SetHeaderWidth(int width);
    Qt::Alignment ValueAlignment() const { return FValueAlignment; }
    void SetValueAlignment(Qt::Alignment alignment);
    bool ReadOnly() const { return FReadOnly; }
    void SetReadOnly(bool value) { FReadOnly = value; }

    // Bound mode: each row with a field name shows that field of the current record and
    // refreshes on every data change (rows whose field is missing show nothing); bound rows
    // are read-only.
    void SetDataSource(TDataSource* source);
    TDataSource* DataSource() const { return FSource; }
    void RefreshBound();

    void BeginUpdate() { FUpdate.BeginUpdate(); }
    void EndUpdate() { FUpdate.EndUpdate(); }
    void FullExpand() { expandAll(); }

    // After the user changed a row's value (old and new values).
    std::function<void(TcxVerticalGrid*, TcxVerticalGridRow*, const QVariant& oldValue)> OnEdited;

    const TEditProperties* RowProperties(const QModelIndex& index) const;
    bool RowEditable(const QModelIndex& index) const;

protected:
    void drawRow(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;

private:
    void Unbind();
    TUpdateCounter FUpdate;
    Qt::Alignment FValueAlignment = Qt::AlignLeft | Qt::AlignVCenter;
    bool FReadOnly = false;
    int FTag = 0;
    QPointer<TDataSource> FSource;
    int FChangeId = 0;
    bool FRefreshing = false;
};

} // namespace harlock
