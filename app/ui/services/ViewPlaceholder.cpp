/*
 * Paints a greyed, word-wrapped hint in a list view's viewport, under the rows the view shows. Set
 * repaints the viewport only when the text changes, and Paint does nothing while the text is
 * empty. RowsBottom finds where the rows end by probing the view with indexAt.
 */
#include "app/ui/services/ViewPlaceholder.h"

#include <QAbstractItemView>
#include <QPainter>

void CViewPlaceholder::Set(const QString& text)
{
    // Setting the same text again causes no repaint.
    if (text == m_Text)
        return;
    m_Text = text;
    m_pView->viewport()->update();
}

void CViewPlaceholder::Paint() const
{
    if (!Shown())
        return;
    // Greyed, under the last row shown.
    const int y = RowsBottom(m_pView);
    QPainter painter(m_pView->viewport());
    painter.setPen(m_pView->palette().color(QPalette::Disabled, QPalette::Text));
    // The text keeps 8 pixels from the viewport's sides and bottom and starts 8 pixels below the
    // last row.
    painter.drawText(m_pView->viewport()->rect().adjusted(8, y + 8, -8, -8),
                     Qt::AlignTop | Qt::AlignHCenter | Qt::TextWordWrap, m_Text);
}

int RowsBottom(QAbstractItemView* pView)
{
    const int height = pView->viewport()->height();
    int y = 0;
    // Probes every 2 pixels at x = 4 until no item is hit, so the result is at most 1 pixel below
    // the rows' true bottom. An empty view gives 0.
    while (y < height && pView->indexAt(QPoint(4, y)).isValid())
        y += 2;
    return y;
}
