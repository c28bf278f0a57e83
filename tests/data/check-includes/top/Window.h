/*
 * Declares an empty class on top of a lib header.
 */
#pragma once

#include "lib/Model.h"

class Window {};
