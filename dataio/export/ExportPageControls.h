#pragma once

// Small control makers of the export wizard and its format pages.

#include "foundation/util/CommonClasses.h"
#include "widgets/core/Controls.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QLabel>
#include <QLatin1String>
#include <QLineEdit>
#include <QSpinBox>
#include <QTabWidget>
#include <QWidget>

#include <functional>
#include <initializer_list>

namespace harlock {

// What a page asks its wizard: a colour, a file name to save under, a file to open.
struct TExportPageAsk {
    std::function<bool(TColor& color)> SelectColor;
    std::function<QString(const QString& title, const QString& proposed, const QString& filter)> SaveFileName;
    std::function<QString(const QString& title, const QString& filter)> OpenFileName;
};

} // namespace harlock

namespace harlock::exportpages {

inline QCheckBox* NewCheck(QWidget* parent, const char* name, const QString& caption)
{
    return Named(parent, name, new QCheckBox(caption));
}

inline QLineEdit* NewEdit(QWidget* parent, const char* name)
{
    return Named(parent, name, new QLineEdit);
}

// A right-aligned spin box over minimum..maximum.
inline QSpinBox* NewSpin(QWidget* parent, const char* name, int minimum, int maximum)
{
    auto* spin = Named(parent, name, new QSpinBox);
    spin->setRange(minimum, maximum);
    spin->setAlignment(Qt::AlignRight);
    return spin;
}

// A tab page to make: where it is kept, its object name and its caption.
struct TNamedTab {
    QWidget** Tab;
    const char* Name;
    const char* Caption;
};

// The pages made and added to tabs in their order.
inline void AddNamedTabs(QTabWidget* tabs, std::initializer_list<TNamedTab> pages)
{
    for (const TNamedTab& page : pages) {
        *page.Tab = Named(tabs, page.Name, new QWidget);
        tabs->addTab(*page.Tab, QString::fromLatin1(page.Caption));
    }
}

// A captioned field of a grid: the caption in column 0, the field from column 1 on.
struct TGridField {
    QString Caption;
    QWidget* Field;
    int ColumnSpan = 1;
};

// The fields in rows of the grid from row first on, their captions made on parent.
inline void AddGridFields(QGridLayout* grid, QWidget* parent, int first,
                          std::initializer_list<TGridField> fields)
{
    for (const TGridField& f : fields) {
        grid->addWidget(new QLabel(f.Caption, parent), first, 0);
        grid->addWidget(f.Field, first++, 1, 1, f.ColumnSpan);
    }
}

// A tab page named name, without a layout.
inline QWidget* NewPage(const char* name)
{
    auto* page = new QWidget;
    page->setObjectName(QLatin1String(name));
    return page;
}

} // namespace harlock::exportpages
