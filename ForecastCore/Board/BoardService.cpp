#include "Board/BoardService.h"
