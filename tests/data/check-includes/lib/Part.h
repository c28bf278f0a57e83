/*
 * Declares one empty class and needs no other header.
 */
#pragma once

class Part {};
