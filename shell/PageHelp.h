#pragma once

// The help contexts of a form's pages and frames: the help key reads a widget's "HelpContext".

#include <QWidget>

#include <initializer_list>

namespace harlock {

struct TPageHelpContext {
    QWidget* Page;
    int Context;
};

// Gives each page its context; a page the form has not made is passed over.
inline void SetPageHelpContexts(std::initializer_list<TPageHelpContext> pages)
{
    for (const TPageHelpContext& page : pages)
        if (page.Page)
            page.Page->setProperty("HelpContext", page.Context);
}

} // namespace harlock
