#pragma once

// The zoom resampling is part of the engine now (filters/Zoom.h); this name stays for the
// files that still include it.
#include "filters/Zoom.h"
