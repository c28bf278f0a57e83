#pragma once

// Small control makers of the export wizard and its format pages.

#include "widgets/core/Controls.h"

#include <QCheckBox>
#include <QLatin1String>
#include <QLineEdit>
#include <QSpinBox>
#include <QWidget>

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

// A tab page named name, without a layout.
inline QWidget* NewPage(const char* name)
{
    auto* page = new QWidget;
    page->setObjectName(QLatin1String(name));
    return page;
}

} // namespace harlock::exportpages
