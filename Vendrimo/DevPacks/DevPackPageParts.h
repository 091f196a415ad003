#pragma once

#include <QString>

// What the pack's cover and ticket pages are made of, below the PDF that
// joins them.
namespace DevPackPDF {

// One line-sized piece of a ticket page.
struct Block {
    enum class Kind { title, heading, line, continued, gap };
    Kind kind = Kind::gap;
    QString text;
    // The room it takes: fixed per kind, except that a title or a line that
    // needs more at the page's width (a long facts line, wide letters, a wide
    // script) takes what it needs, so it is neither cut nor run into the footer.
    double height = 0;

    static double fixedHeight(Kind kind);
    static Block make(Kind kind, const QString& text = QString());
    bool operator==(const Block&) const = default;
};

// "Ann" of "Ann Lee": the first piece between spaces, else the name as it is.
QString greetingName(const QString& name);

} // namespace DevPackPDF
