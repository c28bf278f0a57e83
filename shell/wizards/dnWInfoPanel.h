#pragma once

// The header strip of every wizard: the title in bold, the current page's comment under
// it, a picture at the right edge and a thin colour gradient along the bottom.

#include <QColor>
#include <QFont>
#include <QPixmap>
#include <QStringList>
#include <QWidget>

namespace harlock {

class TWizardInfoPanel : public QWidget {
    Q_OBJECT
    Q_PROPERTY(QString Caption READ Caption WRITE SetCaption)
    Q_PROPERTY(QColor ColorStart READ ColorStart WRITE SetColorStart)
    Q_PROPERTY(QColor ColorEnd READ ColorEnd WRITE SetColorEnd)
    Q_PROPERTY(QPixmap Image READ Image WRITE SetImage)
    Q_PROPERTY(QStringList Comments READ Comments WRITE SetComments)
    Q_PROPERTY(QFont CommentsFont READ CommentsFont WRITE SetCommentsFont)
    Q_PROPERTY(int PageIndex READ PageIndex WRITE SetPageIndex)
public:
    explicit TWizardInfoPanel(QWidget* parent = nullptr);

    QString Caption() const { return FCaption; }
    void SetCaption(const QString& caption);
    QColor ColorStart() const { return FColorStart; }
    void SetColorStart(const QColor& color);
    QColor ColorEnd() const { return FColorEnd; }
    void SetColorEnd(const QColor& color);
    QPixmap Image() const { return FImage; }
    void SetImage(const QPixmap& image);
    QStringList Comments() const { return FComments; }
    void SetComments(const QStringList& comments);
    QFont CommentsFont() const { return FCommentsFont; }
    void SetCommentsFont(const QFont& font);
    int PageIndex() const { return FPageIndex; }
    void SetPageIndex(int index);

    // The comment shown for the page index.
    QString CurrentComment() const;
    // Gradient colour i (0..255) between ColorStart and ColorEnd.
    QColor GradientColor(int index) const;

    QSize sizeHint() const override { return {220, 60}; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString FCaption;
    QColor FColorStart = Qt::darkBlue;
    QColor FColorEnd = Qt::white;
    QPixmap FImage;
    QStringList FComments;
    QFont FCommentsFont;
    int FPageIndex = 0;
};

} // namespace harlock
