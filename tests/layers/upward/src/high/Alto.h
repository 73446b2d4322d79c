#pragma once

#include "low/Basso.h"
