/*
 * Defines the one Templates tree that the whole program shares.
 */
#include "site/build.h"

XNode Templates;
