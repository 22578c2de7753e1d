// The program: creates the root object and runs its creation procedure.
#include "calculator/zephar_demo.h"
#include "runtime/top_level.h"

int main() { return runtime::run_root<calculator::ZEPHAR_DEMO>("ZEPHAR_DEMO.make"); }
