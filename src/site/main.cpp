/*
 * Runs one build and returns its result as the exit status.
 */
#include "site/build.h"

int main() {
  return RunBuild();
}
