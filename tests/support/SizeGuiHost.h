#pragma once
// An editor's host that only sizes the widget its frame lives in.
#include <QWidget>

#include "shared/VlGuiHost.h"

class CSizeGuiHost : public IGuiCont {
public:
    void SetSize(uint32_t width, uint32_t height) override
    {
        if (m_pWidget)
            m_pWidget->resize(static_cast<int>(width), static_cast<int>(height));
    }
    QWidget* m_pWidget = nullptr;
};
