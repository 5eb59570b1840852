#pragma once
#include "engine/top/High.h"
