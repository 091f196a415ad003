#pragma once

#include <QRect>
#include <QString>
#include <QStringList>

#include <vector>

// A part of what a widget draws, named for the failure message.
struct NamedRect {
    QString name;
    QRect rect;
};

// Each pair of parts that lie over one another, as "a over b"; an empty part
// (a text cut to nothing, a mark not shown) lies over nothing.
inline QStringList overlaps(const std::vector<NamedRect>& parts)
{
    QStringList found;
    for (std::size_t i = 0; i < parts.size(); ++i)
        for (std::size_t j = i + 1; j < parts.size(); ++j)
            if (parts[i].rect.intersects(parts[j].rect))
                found << QStringLiteral("%1 (x %2..%3) over %4 (x %5..%6)")
                             .arg(parts[i].name)
                             .arg(parts[i].rect.left())
                             .arg(parts[i].rect.right())
                             .arg(parts[j].name)
                             .arg(parts[j].rect.left())
                             .arg(parts[j].rect.right());
    return found;
}
