#include "calculator/zephar_demo.h"

#include "calculator/demo_window.h"

namespace calculator {

void ZEPHAR_DEMO::make() {
  default_create();
  auto* window = new DEMO_WINDOW;  // kept by the toolkit while it exists
  window->make();
  window->show();
  launch();
}

}  // namespace calculator
