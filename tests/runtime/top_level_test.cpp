// The top level: the root object's creation procedure, the exit status, the failure report, and
// the fatal stop.
#include "runtime/top_level.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

#include "runtime/any.h"

using testing::internal::CaptureStderr;
using testing::internal::GetCapturedStderr;

namespace {

// The counters are static because `run_root` is given only the root's class and returns only a
// status, so a test has no root object to inspect.
struct ROOT_LOG {
  static inline int makes = 0;
  static inline int releases = 0;
  static inline int objects_released = 0;
};

// An object that the root keeps until it is released itself.
class RESOURCE final : public runtime::ANY {
 public:
  ~RESOURCE() override { ++ROOT_LOG::objects_released; }
};

class QUIET_ROOT final : public runtime::ANY {
 public:
  ~QUIET_ROOT() override { ++ROOT_LOG::releases; }
  void make() {
    ++ROOT_LOG::makes;
    // The root holds the only reference to the resource, so releasing the root must release the
    // resource too; a leaked root would leave `objects_released` at 0.
    resource_ = runtime::adopt_ref(new RESOURCE);
  }

 private:
  runtime::RefPtr<RESOURCE> resource_;
};

class FAILING_ROOT final : public runtime::ANY {
 public:
  ~FAILING_ROOT() override { ++ROOT_LOG::releases; }
  void make() {
    ++ROOT_LOG::makes;
    // Raised after `makes` is counted, so the test can tell that creation began and that the
    // half-made root was still released.
    runtime::raise_integer_division();
  }
};

class FOREIGN_FAILURE_ROOT final : public runtime::ANY {
 public:
  void make() { throw std::runtime_error("out of range"); }
};

class TopLevel : public testing::Test {
 protected:
  // The counters outlive each test; without this reset the expected counts of 1 would depend on
  // which tests ran before.
  void SetUp() override { ROOT_LOG::makes = ROOT_LOG::releases = ROOT_LOG::objects_released = 0; }
};

TEST_F(TopLevel, ReturnFromMakeEndsWithStatusZeroAndReleasesTheObjects) {
  // Capturing has to begin before `run_root`, which writes its report during the call; fetching
  // the text also ends the capture.
  CaptureStderr();
  const int status = runtime::run_root<QUIET_ROOT>("QUIET_ROOT.make");
  EXPECT_EQ(GetCapturedStderr(), "");
  EXPECT_EQ(status, 0);
  EXPECT_EQ(ROOT_LOG::makes, 1);
  EXPECT_EQ(ROOT_LOG::releases, 1);
  EXPECT_EQ(ROOT_LOG::objects_released, 1);
}

TEST_F(TopLevel, ExceptionReachingTheTopEndsWithStatusOneAndAReport) {
  CaptureStderr();
  // The name passed here differs from the class on purpose of the check below: the report must
  // show the caller's text, not a name derived from the type.
  const int status = runtime::run_root<FAILING_ROOT>("ZEPHAR_DEMO.make");
  const std::string report = GetCapturedStderr();
  EXPECT_EQ(status, 1);
  EXPECT_EQ(ROOT_LOG::makes, 1);
  EXPECT_EQ(ROOT_LOG::releases, 1);
  EXPECT_NE(report.find("ZEPHAR_DEMO.make"), std::string::npos) << report;
  EXPECT_NE(report.find("code 5"), std::string::npos) << report;
  EXPECT_NE(report.find("Integer division by Zero"), std::string::npos) << report;
}

TEST_F(TopLevel, ExceptionsOfOtherLibrariesAreReportedToo) {
  CaptureStderr();
  const int status = runtime::run_root<FOREIGN_FAILURE_ROOT>("FOREIGN_FAILURE_ROOT.make");
  const std::string report = GetCapturedStderr();
  EXPECT_EQ(status, 1);
  EXPECT_NE(report.find("FOREIGN_FAILURE_ROOT.make"), std::string::npos) << report;
  EXPECT_NE(report.find("out of range"), std::string::npos) << report;
}

TEST(FatalStop, WritesItsMessageAndEndsTheProcess) {
  // The statement runs in a child process, so ending it leaves the test program alive. The anchors
  // at both ends tie the message and its newline to the whole of the output.
  EXPECT_EXIT(runtime::fatal("ffi_prep_cif failed!"), testing::ExitedWithCode(1), "^ffi_prep_cif failed!\n$");
}

}  // namespace
