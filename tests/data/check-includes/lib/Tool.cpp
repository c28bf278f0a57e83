#include "lib/Tool.h"
