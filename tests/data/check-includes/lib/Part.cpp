#include "lib/Part.h"

#include "lib/Model.h"
