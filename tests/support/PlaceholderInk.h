#pragma once
// What a list view draws under its rows (the line saying where its actions are), read back
// from its pixels.
#include <algorithm>

#include <QAbstractItemView>
#include <QImage>

#include "app/ui/services/ViewPlaceholder.h"

// Pixels of the band under the view's rows that differ from its background: text drawn there.
inline int InkUnderTheRows(QAbstractItemView* pView)
{
    const QImage img = pView->viewport()->grab().toImage();
    const QRgb base = img.pixel(img.width() - 2, img.height() - 2);
    int n = 0;
    const int top = RowsBottom(pView);
    for (int y = top; y < std::min(img.height(), top + 40); ++y)
        for (int x = 0; x < img.width(); ++x)
            n += img.pixel(x, y) != base;
    return n;
}
