#pragma once

// Texts of the SQL text frames and their dialogs, fetched by identifier with an English
// default, and the filling of a recent-text box.

#include "foundation/locale/LanguageSource.h"

#include <QComboBox>
#include <QSignalBlocker>
#include <QStringList>

namespace harlock {

// Replaces the box's list by texts and keeps what is typed in it.
inline void FillRecentTextBox(QComboBox* box, const QStringList& texts)
{
    const QString current = box->currentText();
    const QSignalBlocker blocker(box);
    box->clear();
    box->addItems(texts);
    box->setCurrentIndex(-1);
    box->setEditText(current);
}

} // namespace harlock
