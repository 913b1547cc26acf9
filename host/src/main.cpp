/*
 * Hands the process over to keplin::run(), which does not return.
 */
#include "host/src/run.hpp"

int main() { keplin::run(); }
