#include "Model/CoreVersion.h"
