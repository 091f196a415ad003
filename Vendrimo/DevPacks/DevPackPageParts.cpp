/*
 * Gives the blocks of a ticket page their standard heights and picks the word by which a person is
 * greeted.
 */
#include "DevPacks/DevPackPageParts.h"

#include "Model/Text.h"

#include <QStringList>

namespace DevPackPDF {

namespace {

constexpr double lineHeight = 13.5;

} // namespace

double Block::fixedHeight(Kind kind)
{
    switch (kind) {
    case Kind::title:
        return 21;
    case Kind::heading:
        return 26;
    case Kind::line:
        return lineHeight;
    case Kind::continued:
        return 22;
    case Kind::gap:
        return 6;
    }
    return lineHeight;
}

Block Block::make(Kind kind, const QString& text) { return Block{kind, text, fixedHeight(kind)}; }

QString greetingName(const QString& name)
{
    // The first word lies at the start of a name of any length.
    const QString start = Text::leadingPart(name);
    // Empty pieces are dropped, so "  Ann Lee" still gives "Ann"; a start of nothing but spaces
    // has no pieces.
    const QStringList pieces = start.split(u' ', Qt::SkipEmptyParts);
    return pieces.isEmpty() ? Text::shownPart(name) : pieces.first();
}

} // namespace DevPackPDF
