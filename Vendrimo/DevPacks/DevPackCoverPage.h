#pragma once

#include "DevPack/DevPackPlan.h"
#include "Kit/PageContent.h"
#include "Model/UserCalendar.h"
#include "Reports/ReportBranding.h"

#include <QString>
#include <QStringList>

#include <optional>
#include <vector>

class DevPackFiles;

// A cover page of a pack: on the first, the greeting and how many tickets
// follow; on every one, the table of its share of the tickets; on the first
// again, the files, what could not be attached, how to reply and whom to ask.
class DevPackCoverPage : public PageContent {
public:
    // What the first cover says about the linked files.
    struct FilesSummary {
        std::optional<qsizetype> zippedFiles; // when there is a zip
        QStringList notAttached;              // missing, then folders
        static std::optional<FilesSummary> of(const DevPackFiles* files);
    };

    DevPackCoverPage(DevPack pack, std::vector<DevTicketBrief> tickets, bool first, ReportBranding branding,
                     std::optional<FilesSummary> files, UserCalendar calendar);

    static constexpr double stackSpacing = 10;
    static constexpr double rowPadding = 4;
    static constexpr double referenceColumn = 60;
    static constexpr double priorityColumn = 55;
    static constexpr double dueColumn = 70;

    // The texts as the page shows them, for whoever checks it.
    QString greeting() const;     // "Hello Ann,"
    QString introduction() const; // "These are the 3 tickets planned for you…"
    std::optional<QString> filesText() const;
    std::optional<QString> notAttachedText() const;
    QString replyText() const;
    std::optional<QString> questionsText() const;
    // Ticket, title, priority and due day of each row.
    std::vector<QStringList> rows() const;

    double heightFor(double width) const override;
    void paint(QPainter& painter, const QRectF& rect) const override;

private:
    double layOut(QPainter* painter, const QRectF& rect) const;

    DevPack m_pack;
    std::vector<DevTicketBrief> m_tickets;
    bool m_first = false;
    ReportBranding m_branding;
    std::optional<FilesSummary> m_files;
    UserCalendar m_calendar;
};
