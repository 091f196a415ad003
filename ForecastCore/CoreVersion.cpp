#include "CoreVersion.h"
