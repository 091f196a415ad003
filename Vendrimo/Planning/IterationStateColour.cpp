/*
 * Maps a state to its colour by a switch without a default; a value outside the named states gets
 * the secondary text colour.
 */
#include "Planning/IterationStateColour.h"

#include "Kit/Chance.h"
#include "Kit/ViewHelpers.h"

QColor iterationStateColour(IterationState state)
{
    switch (state) {
    case IterationState::planned:
        return secondaryTextColour();
    case IterationState::active:
        return colourOf(NamedColour::green);
    case IterationState::closed:
        return colourOf(NamedColour::grey);
    }
    return secondaryTextColour();
}
