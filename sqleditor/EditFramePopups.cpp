#include "sqleditor/EditFramePopups.h"

#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QTableWidget>
#include <QVBoxLayout>

#include <algorithm>

namespace harlock {

namespace {

bool IsRoutineNameChar(QChar c)
{
    return c.isLetterOrNumber() || c == QLatin1Char('_') || c == QLatin1Char('$') || c == QLatin1Char('.');
}

} // namespace

TParameterContext FindParameterContext(const QString& text, int64_t caret, int64_t limit)
{
    TParameterContext result;
    caret = std::clamp<int64_t>(caret, 0, text.size());
    const int64_t floor = std::max<int64_t>(0, caret - limit);
    int depth = 0;
    int commas = 0;
    for (int64_t i = caret - 1; i >= floor; --i) {
        const QChar c = text.at(qsizetype(i));
        if (c == QLatin1Char('\'') || c == QLatin1Char('"')) {
            // Back over the literal or quoted name to its opening quote.
            const qsizetype open = text.lastIndexOf(c, qsizetype(i) - 1);
            if (open < floor)
                return result;
            i = open;
        } else if (c == QLatin1Char('/') && i > 0 && text.at(qsizetype(i) - 1) == QLatin1Char('*')) {
            const qsizetype open = text.lastIndexOf(QStringLiteral("/*"), qsizetype(i) - 2);
            if (open < floor)
                return result;
            i = open;
        } else if (c == QLatin1Char(';')) {
            return result;
        } else if (c == QLatin1Char(')')) {
            ++depth;
        } else if (c == QLatin1Char('(')) {
            if (depth > 0) {
                --depth;
                continue;
            }
            int64_t end = i;
            while (end > 0 && text.at(qsizetype(end) - 1).isSpace())
                --end;
            int64_t begin = end;
            if (begin > 0 && text.at(qsizetype(begin) - 1) == QLatin1Char('"')) {
                const qsizetype open = text.lastIndexOf(QLatin1Char('"'), qsizetype(begin) - 2);
                begin = open < 0 ? begin : open;
            } else {
                while (begin > 0 && IsRoutineNameChar(text.at(qsizetype(begin) - 1)))
                    --begin;
            }
            result.Routine = text.mid(qsizetype(begin), qsizetype(end - begin));
            if (result.Routine.isEmpty() || result.Routine.at(0).isDigit())
                return TParameterContext{};
            result.OpenParen = i;
            result.Index = commas;
            return result;
        } else if (c == QLatin1Char(',') && depth == 0) {
            ++commas;
        }
    }
    return result;
}

QString ParameterHintHtml(const QStringList& signatures, int index, const QString& noParams)
{
    QStringList lines;
    for (const QString& signature : signatures) {
        if (signature.trimmed().isEmpty()) {
            lines << noParams.toHtmlEscaped();
            continue;
        }
        QStringList parts = signature.split(QStringLiteral(", "));
        for (qsizetype i = 0; i < parts.size(); ++i) {
            parts[i] = parts.at(i).toHtmlEscaped();
            if (i == index)
                parts[i] = QStringLiteral("<b>") + parts.at(i) + QStringLiteral("</b>");
        }
        lines << parts.join(QStringLiteral(", "));
    }
    return lines.join(QStringLiteral("<br>"));
}

TParameterHintPopup::TParameterHintPopup(QWidget* parent)
    : QFrame(parent, Qt::ToolTip | Qt::FramelessWindowHint), FLabel(new QLabel(this))
{
    setObjectName(QStringLiteral("ParamCompletion"));
    setFrameShape(QFrame::Box);
    setAttribute(Qt::WA_ShowWithoutActivating);
    setFocusPolicy(Qt::NoFocus);
    setBackgroundRole(QPalette::ToolTipBase);
    setAutoFillBackground(true);
    FLabel->setTextFormat(Qt::RichText);
    FLabel->setForegroundRole(QPalette::ToolTipText);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(4, 2, 4, 2);
    layout->addWidget(FLabel);
}

void TParameterHintPopup::ShowHint(const QString& html, const QPoint& globalPos)
{
    FHtml = html;
    FLabel->setText(html);
    adjustSize();
    move(globalPos);
    show();
}

TSelectCharacterPopup::TSelectCharacterPopup(QWidget* parent)
    : QFrame(parent, Qt::Popup), FGrid(new QTableWidget(this))
{
    setObjectName(QStringLiteral("scEdit"));
    setFrameShape(QFrame::Box);
    const int count = Last - First + 1;
    FGrid->setColumnCount(Columns);
    FGrid->setRowCount((count + Columns - 1) / Columns);
    FGrid->horizontalHeader()->hide();
    FGrid->verticalHeader()->hide();
    FGrid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    FGrid->setSelectionMode(QAbstractItemView::SingleSelection);
    FGrid->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    FGrid->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    for (int i = 0; i < count; ++i) {
        const QChar c(char16_t(First + i));
        auto* item = new QTableWidgetItem(c == QChar(0xA0) ? QStringLiteral("\u00B7") : QString(c));
        item->setData(Qt::UserRole, QVariant::fromValue(c));
        item->setTextAlignment(Qt::AlignCenter);
        item->setToolTip(QStringLiteral("U+%1").arg(int(c.unicode()), 4, 16, QLatin1Char('0')).toUpper());
        FGrid->setItem(i / Columns, i % Columns, item);
    }
    connect(FGrid, &QTableWidget::cellClicked, this, &TSelectCharacterPopup::Choose);
    FGrid->installEventFilter(this);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(1, 1, 1, 1);
    layout->addWidget(FGrid);
}

void TSelectCharacterPopup::Popup(const QFont& font, const QPoint& globalPos)
{
    FGrid->setFont(font);
    const int side = QFontMetrics(font).height() + 6;
    FGrid->horizontalHeader()->setDefaultSectionSize(side);
    FGrid->verticalHeader()->setDefaultSectionSize(side);
    FGrid->setFixedSize(side * Columns + 2, side * FGrid->rowCount() + 2);
    adjustSize();
    move(globalPos);
    FGrid->setCurrentCell(0, 0);
    show();
    FGrid->setFocus();
}

void TSelectCharacterPopup::Choose(int row, int column)
{
    const QTableWidgetItem* item = FGrid->item(row, column);
    if (!item)
        return;
    const QChar c = item->data(Qt::UserRole).value<QChar>();
    hide();
    if (OnSelect)
        OnSelect(c);
}

void TSelectCharacterPopup::hideEvent(QHideEvent* event)
{
    QFrame::hideEvent(event);
    if (OnClose)
        OnClose();
}

bool TSelectCharacterPopup::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == FGrid && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_Space) {
            Choose(FGrid->currentRow(), FGrid->currentColumn());
            return true;
        }
        if (key == Qt::Key_Escape) {
            hide();
            return true;
        }
    }
    return QFrame::eventFilter(watched, event);
}

} // namespace harlock
