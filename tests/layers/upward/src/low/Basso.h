#pragma once

#include "high/Alto.h"
