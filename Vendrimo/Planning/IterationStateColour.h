#pragma once

#include <QColor>

#include "Model/ModelEnums.h"

// The colour an iteration's state is shown in: quiet for planned, green for
// active, grey for closed.
QColor iterationStateColour(IterationState state);
