#pragma once

#include "Model/ModelEnums.h"

#include <QColor>

// The colour an iteration's state is shown in: quiet for planned, green for
// active, grey for closed.
QColor iterationStateColour(IterationState state);
