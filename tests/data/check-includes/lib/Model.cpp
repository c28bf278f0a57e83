#include "lib/Model.h"

#include "lib/Part.h"
