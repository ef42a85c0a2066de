#pragma once
// A line a list view shows under its rows, saying where its actions are (they sit in its context
// menu). The profile editor and the routing-preset editor use it alike.
#include <QString>

class QAbstractItemView;

// Its owner sets the text while the view lacks what the line offers (empty: none); the view
// calls Paint after it painted itself.
class CViewPlaceholder {
public:
    explicit CViewPlaceholder(QAbstractItemView* pView) : m_pView(pView) {}
    void Set(const QString& text);
    const QString& Text() const { return m_Text; }
    bool Shown() const { return !m_Text.isEmpty(); }
    void Paint() const;

private:
    QAbstractItemView* m_pView;
    QString m_Text;
};

// The viewport's y just below the rows shown from its top.
int RowsBottom(QAbstractItemView* pView);
