#pragma once

#include "DevPacks/DevPackPageParts.h"
#include "Kit/PageContent.h"

#include <QFont>

#include <vector>

// One page of a ticket in a pack: its blocks stacked from the top, each in
// the room its height gives it.
class DevPackTicketPage : public PageContent {
public:
    explicit DevPackTicketPage(std::vector<DevPackPDF::Block> blocks);

    static QFont titleFont();
    static QFont headingFont();
    static QFont lineFont();
    static QFont continuedFont();
    static constexpr double headingPadding = 10;

    double heightFor(double width) const override;
    void paint(QPainter& painter, const QRectF& rect) const override;

private:
    std::vector<DevPackPDF::Block> m_blocks;
};
