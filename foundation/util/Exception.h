#pragma once

// The exception base lives in platform/; this header keeps the older include path.
#include "platform/Exception.h"
