#pragma once

// Message boxes of the dialog tests: each box's text is kept, and the button captioned as
// the current answer is pressed (a box without such a button is closed).

#include "shell/dialogs/dnDialogs.h"

#include <QLabel>
#include <QPushButton>
#include <QStringList>
#include <QTimer>

namespace harlock::test {

inline void AnswerMessageBoxes(QStringList* boxes, const QString* answer)
{
    MessageFormShowHook = [boxes, answer](QWidget* form) {
        auto* label = form->findChild<QLabel*>(QStringLiteral("ALabel"));
        *boxes << (label ? label->text() : QString());
        const QString pressed = *answer;
        QTimer::singleShot(0, form, [form, pressed] {
            for (QPushButton* b : form->findChildren<QPushButton*>())
                if (b->text().remove(QLatin1Char('&')) == pressed) {
                    b->click();
                    return;
                }
            form->close();
        });
    };
}

} // namespace harlock::test
