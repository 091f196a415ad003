#include "Planning/IterationStateColour.h"

#include "Kit/ViewHelpers.h"

QColor iterationStateColour(IterationState state)
{
    switch (state) {
    case IterationState::planned:
        return secondaryTextColour();
    case IterationState::active:
        return QColor(0x16, 0xA3, 0x4A);
    case IterationState::closed:
        return QColor(0x8E, 0x8E, 0x93);
    }
    return secondaryTextColour();
}
