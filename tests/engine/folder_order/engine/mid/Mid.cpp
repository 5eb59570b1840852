#include "engine/mid/Mid.h"
#include "engine/base/Low.h"
