#pragma once
#include "engine/mid/Mid.h"
