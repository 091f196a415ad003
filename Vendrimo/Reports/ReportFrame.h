#pragma once

#include "Kit/PageContent.h"
#include "Reports/ReportMeta.h"

#include <QImage>
#include <QRectF>
#include <QSizeF>
#include <QString>

#include <memory>
#include <optional>

class QPainter;

// One A4 page of a report or pack: white paper of 595 × 842 points with a
// header (logo, project, prepared-for line, the "INTERNAL" mark of internal
// documents, title and subtitle), the page's content from the top, and a
// footer (who prepared it, the credit line with the day, and "Page n of m"
// once a document has two pages). The frame neither scales nor splits its
// content: whoever makes the pages cuts lists so that each fits contentRect().
class ReportFrame {
public:
    static constexpr QSizeF pageSize{595, 842};
    static constexpr double padding = 36;
    static constexpr double spacing = 12;
    // The largest logo, aspect ratio kept.
    static constexpr QSizeF logoBox{110, 36};

    ReportFrame(ReportMeta meta, QString title, std::optional<QString> subtitle, int64_t number, int64_t count,
                std::shared_ptr<const PageContent> content);

    const ReportMeta& meta() const { return m_meta; }
    const QString& title() const { return m_title; }
    const std::optional<QString>& subtitle() const { return m_subtitle; }
    int64_t number() const { return m_number; }
    int64_t count() const { return m_count; }
    const PageContent* content() const { return m_content.get(); }

    // The room between header and footer given to the content.
    QRectF contentRect() const;
    QRectF contentRect(const QImage& logo) const;
    // The footer's divider, the lowest line content may reach.
    double footerTop() const;

    // "Created with Vendrimo · 5 Oct 2026".
    QString creditText() const;
    // "Page 2 of 3", or none for a one-page document.
    std::optional<QString> pageNumberText() const;

    // The branding's logo as an image within LogoImport's limits; a null image
    // when there is none or the bytes are no image.
    static QImage decodeLogo(const ReportBranding& branding);

    // Paints the whole page from (0, 0), decoding the logo itself.
    void paint(QPainter& painter) const;
    // The same with the logo decoded once for many pages.
    void paint(QPainter& painter, const QImage& logo) const;

private:
    double headerHeight(const QImage& logo) const;
    double footerHeight() const;
    void paintHeader(QPainter& painter, const QImage& logo) const;
    void paintFooter(QPainter& painter) const;

    ReportMeta m_meta;
    QString m_title;
    std::optional<QString> m_subtitle;
    int64_t m_number = 1;
    int64_t m_count = 1;
    std::shared_ptr<const PageContent> m_content;
};
