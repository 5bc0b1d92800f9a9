/*
 * Hands the whole run to RunBuild and returns its result.
 */
#include "build/build.h"

int main() {
  return RunBuild();
}
