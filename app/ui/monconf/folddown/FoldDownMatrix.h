#pragma once
// The fold-down coefficient grid: a column-label row at the top and a row-label column at the
// left that stay put while the grid scrolls, and one text field per coefficient. The labels lie
// on the viewport above the scrolled document and follow the scroll bars on the other axis only.
// The grid keeps no values: its parent is told when a field ends editing. Main thread only.
#include <functional>
#include <vector>

#include <QLineEdit>
#include <QScrollArea>
#include <QSize>
#include <QString>

class QFrame;
class QLabel;
class FoldDownMatrix;

class FoldDownField : public QLineEdit {
    Q_OBJECT
public:
    explicit FoldDownField(QWidget* pParent);
    void SetMargins(int left, int top)
    {
        LeftMargin = left;
        TopMargin = top;
    }
    int Row = 0;
    int Col = 0;
    int TopMargin = 0;   // height of the column-label row
    int LeftMargin = 0;  // width of the row-label column

protected:
    // The field scrolls fully into view, clear of the labels, with 2 points to spare.
    void focusInEvent(QFocusEvent* pEvent) override;
};

class FoldDownMatrix : public QScrollArea {
    Q_OBJECT
public:
    // Gets the field, its row and column; the answer is not used.
    using FieldChanged = std::function<bool(FoldDownField*, int, int)>;

    explicit FoldDownMatrix(QWidget* pParent = nullptr);
    ~FoldDownMatrix() override;
    void SetParent(FieldChanged parent) { m_Parent = std::move(parent); }
    bool ShowBorders() const { return m_bShowBorders; }
    void setShowBorders(bool bShow) { m_bShowBorders = bShow; }
    // Throws the previous grid away and builds columns × rows empty fields.
    void SetSizeCols(int columns, int rows);
    bool SetFieldStr(int index, const QString& text);
    bool SetRowLabel(int row, const QString& text);
    bool SetColumnLabel(int column, const QString& text);

    int NumRows() const { return m_nRows; }
    int NumColumns() const { return m_nColumns; }
    int FieldCount() const { return static_cast<int>(m_vFields.size()); }
    FoldDownField* Field(int index) const;
    // Label cell i (0 the corner).
    QLabel* ColumnLabel(int i) const;
    QLabel* RowLabel(int i) const;
    QSize LabelSize() const { return m_LabelSize; }
    // The next field after pField (the first after the last).
    FoldDownField* NextField(FoldDownField* pField, bool bNext) const;

protected:
    void scrollContentsBy(int dx, int dy) override;
    void resizeEvent(QResizeEvent* pEvent) override;

private:
    QLabel* CreateLabel();
    void PlaceLabels();
    void FieldEnded(FoldDownField* pField);

    FieldChanged m_Parent;
    bool m_bShowBorders = false;
    int m_nRows = 0;
    int m_nColumns = 0;
    QSize m_LabelSize;
    std::vector<QLabel*> m_vColumnLabels;
    std::vector<QLabel*> m_vRowLabels;
    std::vector<FoldDownField*> m_vFields;
    QFrame* m_pVerticalLine = nullptr;
    QFrame* m_pHorizontalLine = nullptr;
};
