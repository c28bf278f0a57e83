#pragma once

#include "dataio/import/ImportPageBinding.h"

#include <QStringList>
#include <QWidget>

#include <functional>

class QPushButton;
class QRadioButton;

namespace harlock {

class TcxTreeList;
class TEditFrame;
class TImportEngine;

// The Access source page of the import wizard: a table of the file, or a query typed in
// (or loaded from a file), as the source.
class TImportAccessSourcePage : public QWidget, public TImportPageBinding<TImportEngine> {
    Q_OBJECT
public:
    explicit TImportAccessSourcePage(QWidget* parent = nullptr);

    // The engine's query and source type shown (the tables: ShowTables).
    void LoadFrom(const TImportEngine& engine);
    // The source type, the focused table and the query.
    void StoreInto(TImportEngine& engine) const;

    // The file's tables listed, the engine's one focused (else the first), which the engine
    // then takes; the query and the source type shown. Nothing is written back meanwhile.
    void ShowTables(const QStringList& names, TImportEngine& engine);
    // The table list or the query editor enabled as the engine's source type says.
    void ShowSourceType();
    // A table focused, or a query chosen with a text.
    bool SourceChosen() const;
    // The query's text as lines.
    QStringList SQLLines() const;

    QRadioButton* rbMDBTable = nullptr;
    QRadioButton* rbMDBSQL = nullptr;
    TcxTreeList* tlMDBTables = nullptr;
    TEditFrame* frMDBSQL = nullptr;
    QPushButton* buMDBLoadSQL = nullptr;
    QPushButton* buMDBSaveSQL = nullptr;

signals:
    // The user chose another table, query or source type: the source is read again.
    void SourceEdited();
    // The user focused a table or typed in the query.
    void ChoiceChanged();

private:
    // Not while the page shows the engine's choice.
    bool Live() const { return !FShowing && TImportPageBinding::Live(); }

    bool FShowing = false;
};

} // namespace harlock
