// Whether Qt's accessibility is active, for the tests that need it. Qt drops every accessibility
// event, also those for an update handler, unless the platform's accessibility is active: on an X
// server with an accessibility bus, while a screen reader listens or QT_LINUX_ACCESSIBILITY_ALWAYS_ON
// is set. The offscreen platform has none.
#pragma once

#include <cstdlib>

#include <QAccessible>
#include <QTest>

namespace test_support {

// Set where the tests run with an accessibility bus, which must then be active.
[[nodiscard]] inline bool accessibility_required() {
  return std::getenv("QT_LINUX_ACCESSIBILITY_ALWAYS_ON") != nullptr;
}

// Waits for the bridge to the bus to come up where it is required.
[[nodiscard]] inline bool accessibility_active() {
  if (!accessibility_required()) return QAccessible::isActive();
  return QTest::qWaitFor([] { return QAccessible::isActive(); }, 10'000);
}

}  // namespace test_support
