/*
 * Declares an empty class and announces Part without including its header.
 */
#pragma once

class Part;
class Model {};
