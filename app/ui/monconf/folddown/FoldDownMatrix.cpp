/*
 * Shows the fold-down matrix as a scrolled grid of numeric fields with frozen column and row
 * headers. SetSizeCols tears down and rebuilds every cell. The labels and border lines sit on the
 * viewport rather than in the scrolled document, so PlaceLabels moves them again after each scroll
 * and resize to keep them pinned. Fields sit one header cell in from the document's corner, report
 * finished edits through m_Parent with their row and column, and Tab moves through them in
 * creation order, wrapping at both ends.
 */
#include "app/ui/monconf/folddown/FoldDownMatrix.h"

#include <algorithm>

#include <QFontMetrics>
#include <QFrame>
#include <QLabel>
#include <QScrollBar>

#include "app/ui/services/TextFormatters.h"

namespace {

// The scrolled document: Tab walks the grid's own fields in a ring.
class CustomContentView : public QWidget {
public:
    CustomContentView(FoldDownMatrix* pGrid, QWidget* pParent) : QWidget(pParent), m_pGrid(pGrid) {}

protected:
    // Falls back to Qt's ordinary focus chain only when the focus is not on one of the grid's own
    // fields.
    bool focusNextPrevChild(bool bNext) override
    {
        auto* pField = qobject_cast<FoldDownField*>(focusWidget());
        if (FoldDownField* pTo = pField ? m_pGrid->NextField(pField, bNext) : nullptr) {
            pTo->setFocus(bNext ? Qt::TabFocusReason : Qt::BacktabFocusReason);
            return true;
        }
        return QWidget::focusNextPrevChild(bNext);
    }

private:
    FoldDownMatrix* m_pGrid;
};

}  // namespace

FoldDownField::FoldDownField(QWidget* pParent) : QLineEdit(pParent)
{
    setAlignment(Qt::AlignCenter);
    setValidator(new SimpleFloatFormatter(this));
}

void FoldDownField::focusInEvent(QFocusEvent* pEvent)
{
    QScrollArea* pArea = nullptr;
    // Walks up the ancestors to the nearest scroll area. Without one, the field just takes the
    // focus.
    for (QWidget* p = parentWidget(); p && !pArea; p = p->parentWidget())
        pArea = qobject_cast<QScrollArea*>(p);
    if (pArea) {
        // The field's rectangle is grown by 2 pixels on each side before the visible area is
        // compared with it.
        const QRect f = geometry().adjusted(-2, -2, 2, 2);
        QScrollBar* pH = pArea->horizontalScrollBar();
        QScrollBar* pV = pArea->verticalScrollBar();
        const QRect v(pH->value(), pV->value(), pArea->viewport()->width(), pArea->viewport()->height());
        // Returns a new scroll origin. With a viewport spanning 100 to 400 and a margin of 60, a
        // field at 130 to 160 gives under = 30 and a new origin of 70, clearing the header strip.
        // A field at 380 to 420 gives over = 20 and a new origin of 120. When both apply, under
        // wins.
        auto axis = [](int fOrigin, int fFar, int vOrigin, int vFar, int margin) {
            const int over = std::max(0, fFar - vFar);
            const int under = std::max(0, vOrigin + margin - fOrigin);
            return under > 0 ? vOrigin - under : over > 0 ? vOrigin + over : vOrigin;
        };
        pH->setValue(axis(f.left(), f.right() + 1, v.left(), v.right() + 1, LeftMargin));
        pV->setValue(axis(f.top(), f.bottom() + 1, v.top(), v.bottom() + 1, TopMargin));
    }
    QLineEdit::focusInEvent(pEvent);
}

FoldDownMatrix::FoldDownMatrix(QWidget* pParent) : QScrollArea(pParent)
{
    setFrameShape(QFrame::NoFrame);
    setWidgetResizable(false);
    setWidget(new CustomContentView(this, nullptr));
    widget()->resize(0, 0);
}

FoldDownMatrix::~FoldDownMatrix()
{
    // A field that loses the focus while the window goes away must not call back into it.
    m_Parent = nullptr;
    // Disconnecting with this matrix as receiver severs the editingFinished lambdas, which are the
    // fields' only connections to it.
    for (FoldDownField* p : m_vFields)
        p->disconnect(this);
}

FoldDownField* FoldDownMatrix::Field(int index) const
{
    return index >= 0 && index < FieldCount() ? m_vFields[static_cast<size_t>(index)] : nullptr;
}

QLabel* FoldDownMatrix::ColumnLabel(int i) const
{
    return i >= 0 && i < static_cast<int>(m_vColumnLabels.size()) ? m_vColumnLabels[static_cast<size_t>(i)]
                                                                  : nullptr;
}

QLabel* FoldDownMatrix::RowLabel(int i) const
{
    return i >= 0 && i < static_cast<int>(m_vRowLabels.size()) ? m_vRowLabels[static_cast<size_t>(i)]
                                                               : nullptr;
}

FoldDownField* FoldDownMatrix::NextField(FoldDownField* pField, bool bNext) const
{
    const auto it = std::find(m_vFields.begin(), m_vFields.end(), pField);
    if (it == m_vFields.end())
        return nullptr;
    const int n = FieldCount();
    const int i = static_cast<int>(it - m_vFields.begin());
    // Wraps at both ends: with 6 fields, Next from index 5 gives 0 and Previous from index 0 gives
    // (0 + 5) % 6 = 5. A field that is not in the grid gives null.
    return m_vFields[static_cast<size_t>((i + (bNext ? 1 : n - 1)) % n)];
}

QLabel* FoldDownMatrix::CreateLabel()
{
    // Parented to the viewport rather than the document, so the document's scrolling does not move
    // the labels.
    auto* pLabel = new QLabel(viewport());
    pLabel->setAlignment(Qt::AlignCenter);
    pLabel->setAutoFillBackground(true);
    pLabel->setBackgroundRole(QPalette::Button);
    pLabel->resize(m_LabelSize);
    pLabel->show();
    return pLabel;
}

void FoldDownMatrix::SetSizeCols(int columns, int rows)
{
    m_nColumns = columns;
    m_nRows = rows;
    // A field may be ending its editing right now: the old cells go once the event is over.
    auto drop = [](QWidget* p) {
        if (p) {
            // Every connection is cut so that a dying field cannot reach FieldEnded.
            p->disconnect();
            p->hide();
            p->deleteLater();
        }
    };
    for (std::vector<QLabel*>* pv : {&m_vColumnLabels, &m_vRowLabels})
        for (QLabel* p : *pv)
            drop(p);
    for (FoldDownField* p : m_vFields)
        drop(p);
    drop(m_pVerticalLine);
    drop(m_pHorizontalLine);
    m_vColumnLabels.clear();
    m_vRowLabels.clear();
    m_vFields.clear();

    // All labels and cells share one size: the sample text's single-line size plus 10 by 8 pixels
    // of padding.
    m_LabelSize = QFontMetrics(font()).size(Qt::TextSingleLine, QStringLiteral("GyXXXXXXX")) + QSize(10, 8);
    const int w = m_LabelSize.width();
    const int h = m_LabelSize.height();
    // Creates columns + 1 labels, with index 0 as the corner. With 3 columns there are 4 labels,
    // and any negative count creates none.
    for (int i = 0; i <= std::max(columns, -1); ++i)
        m_vColumnLabels.push_back(CreateLabel());
    for (int i = 0; i <= std::max(rows, -1); ++i)
        m_vRowLabels.push_back(CreateLabel());
    auto line = [this](QFrame::Shape shape) {
        auto* p = new QFrame(viewport());
        p->setFrameShape(shape);
        p->setStyleSheet(QStringLiteral("color: rgb(191, 191, 191);"));
        // The lines take the border setting at creation, so a later change applies only from the
        // next rebuild.
        p->setVisible(m_bShowBorders);
        return p;
    };
    m_pVerticalLine = line(QFrame::VLine);
    m_pHorizontalLine = line(QFrame::HLine);

    QWidget* pDoc = widget();
    for (int r = 0; r < rows; ++r)
        for (int c = 0; c < columns; ++c) {
            auto* pField = new FoldDownField(pDoc);
            pField->Row = r;
            pField->Col = c;
            pField->SetMargins(w, h);
            // With 80 × 24 cells, column 1 in row 2 lands at (161, 73) with a size of 78 × 22. The
            // first cell sits past the header strip, and each field keeps a 1-pixel gap inside its
            // cell.
            pField->setGeometry(w + c * w + 1, h + r * h + 1, w - 2, h - 2);
            connect(pField, &QLineEdit::editingFinished, this, [this, pField] { FieldEnded(pField); });
            pField->show();
            m_vFields.push_back(pField);
        }
    // The document covers the header cell, every data cell and a 2-pixel border, so it still has
    // the header's size when there are no rows or columns.
    pDoc->resize(w + std::max(columns, 0) * w + 2, h + std::max(rows, 0) * h + 2);
    PlaceLabels();
}

void FoldDownMatrix::PlaceLabels()
{
    const int w = m_LabelSize.width();
    const int h = m_LabelSize.height();
    const int dx = horizontalScrollBar()->value();
    const int dy = verticalScrollBar()->value();
    // Column labels keep to the top and follow the horizontal scroll; row labels keep to the
    // left and follow the vertical scroll; the corner covers both.
    for (size_t i = 1; i < m_vColumnLabels.size(); ++i)
        m_vColumnLabels[i]->move(w + static_cast<int>(i - 1) * w - dx, 0);
    for (size_t i = 1; i < m_vRowLabels.size(); ++i)
        m_vRowLabels[i]->move(0, h + static_cast<int>(i - 1) * h - dy);
    const int right = w + std::max(m_nColumns, 0) * w - dx;
    const int bottom = h + std::max(m_nRows, 0) * h - dy;
    // The separators stay at the header edge, and their length follows the scrolled grid but never
    // drops below one cell.
    if (m_pVerticalLine)
        m_pVerticalLine->setGeometry(w - 1, 0, 1, std::max(bottom, h));
    if (m_pHorizontalLine)
        m_pHorizontalLine->setGeometry(w - 1, h - 1, std::max(right - w + 1, 1), 1);
    for (QWidget* p : {static_cast<QWidget*>(m_pVerticalLine), static_cast<QWidget*>(m_pHorizontalLine)})
        if (p)
            p->raise();
    // The corner is raised last so that it covers the labels scrolling beneath it.
    for (QLabel* p : {ColumnLabel(0), RowLabel(0)})
        if (p) {
            p->move(0, 0);
            p->raise();
        }
}

void FoldDownMatrix::scrollContentsBy(int dx, int dy)
{
    QScrollArea::scrollContentsBy(dx, dy);
    // The base class moves only the document, so the viewport labels are placed again here.
    PlaceLabels();
}

void FoldDownMatrix::resizeEvent(QResizeEvent* pEvent)
{
    QScrollArea::resizeEvent(pEvent);
    PlaceLabels();
}

namespace {
template <class T>
bool SetText(T* p, const QString& text)
{
    if (p)
        p->setText(text);
    // Reports whether the target cell exists, so out-of-range indices return false.
    return p != nullptr;
}
}  // namespace

bool FoldDownMatrix::SetFieldStr(int index, const QString& text)
{
    return SetText(Field(index), text);
}

// Label cell 0 is the corner: row and column 0 name cell 1.
bool FoldDownMatrix::SetRowLabel(int row, const QString& text)
{
    // Row -1 is refused outright, and row 0 writes to RowLabel(1).
    return row >= 0 && SetText(RowLabel(row + 1), text);
}

bool FoldDownMatrix::SetColumnLabel(int column, const QString& text)
{
    return column >= 0 && SetText(ColumnLabel(column + 1), text);
}

void FoldDownMatrix::FieldEnded(FoldDownField* pField)
{
    // Does nothing when no callback is set or after the destructor has cleared it.
    if (m_Parent)
        m_Parent(pField, pField->Row, pField->Col);
}
