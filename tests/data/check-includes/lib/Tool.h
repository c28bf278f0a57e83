/*
 * Declares one empty class, with no includes of its own.
 */
#pragma once

class Tool {};
