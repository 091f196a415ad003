#pragma once

// What every framed report page must keep to: its content no taller than the
// room between header and footer, and no word beyond that room or the side
// margins, as pdftotext finds the words in the rendered document.

#include "Reports/ReportFrame.h"

#include <QStringList>

#include <algorithm>
#include <gtest/gtest.h>
#include <vector>

#include "PdfSupport.h"

inline void expectPagesWithinRoom(const PdfFile& pdf, const std::vector<ReportFrame>& frames)
{
    for (const ReportFrame& frame : frames)
        EXPECT_LE(frame.content()->heightFor(frame.contentRect().width()), frame.contentRect().height())
            << frame.title().toStdString() << ", page " << frame.number();
    const auto words = pdf.words();
    ASSERT_EQ(words.size(), frames.size());
    for (size_t i = 0; i < words.size(); ++i) {
        const ReportFrame& frame = frames[i];
        const QStringList footer =
            (frame.creditText() + u' ' + frame.pageNumberText().value_or(QString()) + u' '
             + frame.meta().branding.preparedByLine().value_or(QString()) + u' ' + frame.meta().branding.contact)
                .split(u' ', Qt::SkipEmptyParts);
        for (const auto& word : words[i]) {
            EXPECT_GE(word.box.left(), 36 - 0.5) << word.text.toStdString();
            EXPECT_LE(word.box.right(), 595 - 36 + 0.5) << word.text.toStdString();
            if (word.box.bottom() > frame.footerTop()) {
                // A footer line too long for the page ends its last word cut.
                const QString cut = word.text.endsWith(QChar(0x2026)) ? word.text.chopped(1) : QString();
                const bool isFooters =
                    footer.contains(word.text)
                    || (!cut.isEmpty() && std::any_of(footer.begin(), footer.end(), [&](const QString& whole) {
                           return whole.startsWith(cut);
                       }));
                EXPECT_TRUE(isFooters) << "page " << i + 1 << ": " << word.text.toStdString();
            }
        }
    }
}

// No word of the document lies over another, as pdftotext finds the words:
// lines set close touch at their edges, a word over another covers more than
// a sliver of it.
inline void expectNoWordOverAnother(const PdfFile& pdf)
{
    const auto pages = pdf.words();
    for (size_t page = 0; page < pages.size(); ++page) {
        const auto& words = pages[page];
        for (size_t one = 0; one < words.size(); ++one)
            for (size_t other = one + 1; other < words.size(); ++other) {
                const QRectF both = words[one].box & words[other].box;
                EXPECT_FALSE(both.width() > 1 && both.height() > 1)
                    << "page " << page + 1 << ": \"" << words[one].text.left(30).toStdString() << "\" over \""
                    << words[other].text.left(30).toStdString() << "\"";
            }
    }
}
