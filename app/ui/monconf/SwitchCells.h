#pragma once
// The front-panel switch table's colour column: one colour well per row, hidden for the
// switches without a light. The handler keeps a well on every row the table shows.
#include <QColor>
#include <QObject>
#include <QWidget>

class MonCntlConf;
class QToolButton;

class ColorSelectorTableViewCell : public QWidget {
    Q_OBJECT
public:
    explicit ColorSelectorTableViewCell(QWidget* pParent = nullptr);
    void SetColour(const QColor& colour);
    const QColor& Colour() const { return m_Colour; }

    QToolButton* colorField = nullptr;  // the well

signals:
    void Clicked(ColorSelectorTableViewCell* pCell);

protected:
    void resizeEvent(QResizeEvent* pEvent) override;

private:
    QColor m_Colour;
};

class ViewBasedTableHandler : public QObject {
    Q_OBJECT
public:
    explicit ViewBasedTableHandler(MonCntlConf* pParent);
    void UpdateCells();

private:
    MonCntlConf* m_pParent;
};
