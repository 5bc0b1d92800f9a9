/*
 * Defines the global Templates node, which lives until the program exits.
 */
#include "walk/build.h"

XNode Templates;
