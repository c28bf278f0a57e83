#include "dataio/import/ImportFormatsPage.h"

#include "dataio/import/ImportEngine.h"
#include "foundation/locale/LanguageSource.h"
#include "widgets/core/Controls.h"

#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QSignalBlocker>
#include <QVBoxLayout>

#include <array>
#include <initializer_list>
#include <tuple>
#include <utility>

namespace harlock {

namespace {

// The page's editors and the members of the formats they show.
struct TEditors {
    std::array<std::pair<QLineEdit*, QChar TImportFormats::*>, 4> Separators;
    std::array<std::pair<QLineEdit*, QString TImportFormats::*>, 4> Texts;
    std::array<std::pair<QPlainTextEdit*, QStringList TImportFormats::*>, 3> Memos;
};

TEditors EditorsOf(const TImportFormatsPage& page)
{
    return {{{{page.edDecimalSeparator, &TImportFormats::DecimalSeparator},
               {page.edThousandSeparator, &TImportFormats::ThousandSeparator},
               {page.edDateSeparator, &TImportFormats::DateSeparator},
               {page.edTimeSeparator, &TImportFormats::TimeSeparator}}},
            {{{page.edShortDateFormat, &TImportFormats::ShortDateFormat},
              {page.edLongDateFormat, &TImportFormats::LongDateFormat},
              {page.edShortTimeFormat, &TImportFormats::ShortTimeFormat},
              {page.edLongTimeFormat, &TImportFormats::LongTimeFormat}}},
            {{{page.memBooleanTrue, &TImportFormats::BooleanTrue},
              {page.memBooleanFalse, &TImportFormats::BooleanFalse},
              {page.memNullValues, &TImportFormats::NullValues}}}};
}

QStringList MemoLines(const QPlainTextEdit* memo)
{
    QStringList lines = memo->toPlainText().split(QLatin1Char('\n'));
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    return lines;
}

} // namespace

TImportFormatsPage::TImportFormatsPage(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("tsFormats"));
    auto* layout = new QHBoxLayout(this);
    auto* left = new QVBoxLayout;
    const auto addGroup = [&](const QString& caption,
                              std::initializer_list<std::tuple<QLineEdit**, const char*, QString>>
                                  edits) {
        auto* group = new QGroupBox(caption, this);
        auto* form = new QFormLayout(group);
        for (const auto& [edit, name, label] : edits) {
            *edit = Named(group, name, new QLineEdit);
            form->addRow(label, *edit);
        }
        left->addWidget(group);
    };
    addGroup(Loc("sImportSeparators", " Separators "),
             {{&edDecimalSeparator, "edDecimalSeparator", Loc("sDecimal", "Decimal")},
              {&edThousandSeparator, "edThousandSeparator", Loc("sThousand", "Thousand")},
              {&edDateSeparator, "edDateSeparator", Loc("sDate", "Date")},
              {&edTimeSeparator, "edTimeSeparator", Loc("sTime", "Time")}});
    addGroup(Loc("sImportDateTimeFormats", " Date && Time formats "),
             {{&edShortDateFormat, "edShortDateFormat", Loc("sShortDate", "Short date")},
              {&edLongDateFormat, "edLongDateFormat", Loc("sLongDate", "Long date")},
              {&edShortTimeFormat, "edShortTimeFormat", Loc("sShortTime", "Short time")},
              {&edLongTimeFormat, "edLongTimeFormat", Loc("sLongTime", "Long time")}});
    left->addStretch();
    layout->addLayout(left);
    const auto addMemo = [&](QPlainTextEdit*& memo, const char* name, const QString& caption) {
        auto* column = new QVBoxLayout;
        column->addWidget(new QLabel(caption, this));
        memo = Named(this, name, new QPlainTextEdit);
        column->addWidget(memo, 1);
        layout->addLayout(column, 1);
    };
    addMemo(memBooleanTrue, "memBooleanTrue", Loc("sBooleanTrue", "Boolean True"));
    addMemo(memBooleanFalse, "memBooleanFalse", Loc("sBooleanFalse", "Boolean False"));
    addMemo(memNullValues, "memNullValues", Loc("sNullValues", "Null Values"));

    const TEditors editors = EditorsOf(*this);
    for (const auto& [edit, member] : editors.Separators)
        connect(edit, &QLineEdit::editingFinished, this, [this, edit = edit, member = member] {
            if (!Live())
                return;
            QChar& target = Bound()->*member;
            target = LegacyCharFromText(edit->text(), target);
            const QSignalBlocker block(edit);
            edit->setText(CharToLegacyText(target));
        });
    for (const auto& [edit, member] : editors.Texts)
        connect(edit, &QLineEdit::textChanged, this, [this, member = member](const QString& text) {
            if (Live())
                Bound()->*member = text;
        });
    for (const auto& [memo, member] : editors.Memos)
        connect(memo, &QPlainTextEdit::textChanged, this, [this, memo = memo, member = member] {
            if (Live())
                Bound()->*member = MemoLines(memo);
        });
}

void TImportFormatsPage::LoadFrom(const TImportFormats& formats)
{
    const TEditors editors = EditorsOf(*this);
    for (const auto& [edit, member] : editors.Separators)
        edit->setText(CharToLegacyText(formats.*member));
    for (const auto& [edit, member] : editors.Texts)
        edit->setText(formats.*member);
    for (const auto& [memo, member] : editors.Memos)
        memo->setPlainText((formats.*member).join(QLatin1Char('\n')));
}

void TImportFormatsPage::StoreInto(TImportFormats& formats) const
{
    const TEditors editors = EditorsOf(*this);
    for (const auto& [edit, member] : editors.Separators)
        formats.*member = LegacyCharFromText(edit->text(), formats.*member);
    for (const auto& [edit, member] : editors.Texts)
        formats.*member = edit->text();
    for (const auto& [memo, member] : editors.Memos)
        formats.*member = MemoLines(memo);
}

} // namespace harlock
