#pragma once

// Random texts of what tells a whole character from a part of one, beside
// delimiters, quotes and line ends, for the tests of what reads and writes
// delimited text.

#include <QString>

#include <iterator>
#include <random>

class AwkwardTexts {
public:
    // `wellFormed` leaves out lone surrogates, which no file in UTF-8 can hold.
    explicit AwkwardTexts(unsigned seed, bool wellFormed = false) : m_random(seed), m_wellFormed(wellFormed) {}

    QString shortText()
    {
        QString text = pick(8) == 0 ? QStringLiteral("\uFEFF") : QString();
        const int length = 1 + pick(24);
        for (int n = 0; n < length; ++n)
            text += piece();
        return text;
    }

    // Longer than a window of 64 Ki units that an older reader cut the text
    // into: awkward pieces at both ends of runs in which a character never
    // starts afresh by a look at its neighbours.
    QString longText()
    {
        static const QString runs[] = {
            QString(70'000, QChar(0x416)),                       // Cyrillic letters
            QStringLiteral("\U0001F1EB").repeated(35'001),       // an odd run of regional indicators
            QStringLiteral("\u0915\u093E").repeated(34'000),     // Devanagari letters and spacing marks
            u'a' + QString(70'000, QChar(0x301)),                // one character longer than a window
            QStringLiteral("\U0001F468\u200D").repeated(17'600), // a joined sequence of emoji
        };
        QString text = shortText();
        for (int n = 0; n < 2; ++n)
            text += runs[pick(std::size(runs))] + shortText();
        return text;
    }

    int pick(std::size_t count) { return int(m_random() % count); }

private:
    QString piece()
    {
        static const QString marks[] = {
            QStringLiteral("\u0301"),        QStringLiteral("\u0903"),     QStringLiteral("\u093E"),
            QStringLiteral("\u200D"),        QStringLiteral("\u0600"),     QStringLiteral("\u0605"),
            QStringLiteral("\u06DD"),        QStringLiteral("\U000110BD"), QStringLiteral("\u1100"),
            QStringLiteral("\u1161"),        QStringLiteral("\u11A8"),     QStringLiteral("\uAC00"),
            QStringLiteral("\uAC01"),        QStringLiteral("\u094D"),     QStringLiteral("\u0915"),
            QStringLiteral("\u0937"),        QStringLiteral("\U0001F1EB"), QStringLiteral("\U0001F1F7"),
            QStringLiteral("1\uFE0F\u20E3"), QStringLiteral("\uFE0F"),     QStringLiteral("\u20E3"),
            QStringLiteral("\U0001F467"),    QStringLiteral("\U0001F3FB"), QStringLiteral("\u00AD"),
            QStringLiteral("\u000B"),        QStringLiteral("\uFEFF"),     QString(QChar(0xD83C)),
            QString(QChar(0xDDEB)),
        };
        constexpr std::size_t loneSurrogates = 2; // the last two marks
        static const QString joints[] = {QStringLiteral(","),   QStringLiteral(";"),  QStringLiteral("\t"),
                                         QStringLiteral("\""),  QStringLiteral("\r"), QStringLiteral("\n"),
                                         QStringLiteral("\r\n")};
        static const QString plain[] = {QStringLiteral("a"), QStringLiteral(" "), QStringLiteral("\u0416"),
                                        QStringLiteral("\u00E9"), QStringLiteral("x1")};
        const int kind = pick(20);
        if (kind < 9) {
            const int mark = pick(std::size(marks));
            if (m_wellFormed && mark >= int(std::size(marks) - loneSurrogates))
                return marks[mark - loneSurrogates];
            return marks[mark];
        }
        if (kind < 17)
            return joints[pick(kind < 15 ? 4 : std::size(joints))];
        return plain[pick(std::size(plain))];
    }

    std::mt19937 m_random;
    bool m_wellFormed;
};
