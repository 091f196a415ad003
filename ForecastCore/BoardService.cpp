#include "BoardService.h"
