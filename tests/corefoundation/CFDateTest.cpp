/*
 * Tests the date wrapper's conversions between absolute time, counted in seconds from 2001, and
 * framework Dates, which count seconds from 1904. The Dates fixture sets a zone 5 hours 45 minutes
 * from GMT for each test and restores the saved one afterwards, so any zone applied in a
 * conversion would shift results by that amount. Times that fit no calendar, and wrappers holding
 * null, give nil Dates. A fresh process shows what happens when the interval symbol is missing.
 */
#include <cmath>
#include <cstdlib>
#include <ctime>
#include <limits>
#include <memory>
#include <optional>
#include <string>

#include "LayerTest.h"
#include "corefoundation/CFDate.h"
#include "framework/core/Date.h"
#include "framework/core/Exceptions.h"
#include "tests/corefoundation/FreshProcess.h"

namespace {

using CoreFoundation::CFDate;

// This is the gap between a framework Date's TotalSeconds and absolute time: absolute time 0 is
// TotalSeconds 3061152000.
constexpr double kInterval1904 = 3061152000.0;

// Conversions apply no time zone: a zone far from GMT shows any that slips in.
class Dates : public LayerTest {
 protected:
  void SetUp() override {
    LayerTest::SetUp();
    const char* zone = std::getenv("TZ");
    // A TZ that was unset is remembered as unset, so TearDown removes it instead of leaving an
    // empty value.
    savedZone_ = zone ? std::optional<std::string>(zone) : std::nullopt;
    setenv("TZ", "NPT-5:45", 1);  // POSIX form: needs no time-zone database
    tzset();
  }
  void TearDown() override {
    if (savedZone_) {
      setenv("TZ", savedZone_->c_str(), 1);
    } else {
      unsetenv("TZ");
    }
    tzset();
    LayerTest::TearDown();
  }

 private:
  std::optional<std::string> savedZone_;
};

class DatesAbsoluteTime : public Dates, public ::testing::WithParamInterface<double> {};

TEST_P(DatesAbsoluteTime, RoundTripsThroughDate) {
  const double absoluteTime = GetParam();
  const auto date = CFDate::New(absoluteTime);
  // Absolute time survives the wrapper exactly, with no rounding.
  EXPECT_EQ(date->AbsoluteTime(), absoluteTime);
  EXPECT_EQ(date->TypeID(), CFDate::ClassID());
  const std::shared_ptr<fw::Date> converted = date->Operator_ConvertToDate();
  ASSERT_TRUE(converted);
  EXPECT_EQ(converted->TotalSeconds(), absoluteTime + kInterval1904);
  EXPECT_EQ(CFDate::New(converted)->AbsoluteTime(), absoluteTime);
}

// -kInterval1904 is 1904-01-01 itself, TotalSeconds 0, and 1.5e9 + 0.25 checks that fractions
// survive.
INSTANTIATE_TEST_SUITE_P(Times, DatesAbsoluteTime,
                         ::testing::Values(0.0, -1e9, 1.5e9 + 0.25, 757382400.0, -kInterval1904));

TEST_F(Dates, FrameworkDatesConvertWithoutTimeZone) {
  const auto reference = std::make_shared<fw::Date>(2001, 1, 1);
  EXPECT_EQ(CFDate::New(reference)->AbsoluteTime(), 0.0);
  const auto leapDay = std::make_shared<fw::Date>(2024, 2, 29, 13, 45, 30);
  const auto back = CFDate::New(leapDay)->Operator_ConvertToDate();
  ASSERT_TRUE(back);
  // The same seconds come back, so the zone set in SetUp added no offset.
  EXPECT_EQ(back->TotalSeconds(), leapDay->TotalSeconds());
  EXPECT_EQ(back->Day(), 29);
  EXPECT_EQ(back->Hour(), 13);
  EXPECT_EQ(back->Second(), 30);
}

TEST_F(Dates, EveryConversionIsANewDate) {
  const auto date = CFDate::New(10.0);
  const fw::Variant first = date->VariantValue();
  const fw::Variant second = date->VariantValue();
  EXPECT_EQ(fw::VarType(first), fw::Variant::TypeDate);
  ASSERT_TRUE(first.ObjectValue<fw::Date>());
  // Each VariantValue call builds a new Date object.
  EXPECT_NE(first.ObjectValue<fw::Date>(), second.ObjectValue<fw::Date>());
  EXPECT_EQ(first.ObjectValue<fw::Date>()->TotalSeconds(), 10.0 + kInterval1904);
}

// NaN, the infinities and times far past any calendar have no Date: they never reach the
// conversion to whole seconds.
TEST_F(Dates, TimesNoDateHoldsConvertToNil) {
  for (double absoluteTime :
       {std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::infinity(),
        -std::numeric_limits<double>::infinity(), 1e300}) {
    const auto date = CFDate::New(absoluteTime);
    EXPECT_FALSE(date->Operator_ConvertToDate()) << absoluteTime;
    EXPECT_TRUE(date->VariantValue().IsNull()) << absoluteTime;
  }
}

TEST_F(Dates, HoldingNullHasNoTimeAndNeverReachesThePlatform) {
  const auto date = CFDate::New(nullptr, false);
  // A missing time is NaN rather than 0, because 0 would be a real date.
  EXPECT_TRUE(std::isnan(date->AbsoluteTime()));
  EXPECT_FALSE(date->Operator_ConvertToDate());
  EXPECT_TRUE(date->VariantValue().IsNull());
}

TEST_F(Dates, NowComesFromThePlatformClockOrANewDate) {
  const double before = CFDate::CurrentAbsoluteTime();
  const double now = CFDate::New()->AbsoluteTime();
  EXPECT_GE(now, before);
  // Five seconds of slack allows for slow runs.
  EXPECT_LT(now - before, 5.0);
  // A nil Date stands for a new one: the local time, read as it stands.
  const double local = CFDate::New(std::shared_ptr<fw::Date>())->AbsoluteTime();
  const double expected = fw::Date().TotalSeconds() - kInterval1904;
  EXPECT_NEAR(local, expected, 5.0);
}

TEST_F(Dates, WrappersAcceptOnlyDates) {
  const fw::CFStringRef text = PlatformString("2001");
  EXPECT_THROW(CFDate::New(text.Get(), false), fw::TypeMismatchException);
}

TEST(DatesDeathTest, WithoutTheIntervalSymbolTotalSecondsAreAbsoluteTime) {
  ExpectInFreshProcess([] {
    CFPlatformTestResetLookupCounts();
    CFPlatformTestSetDataSymbolHidden("kCFAbsoluteTimeIntervalSince1904", true);
    const auto d = std::make_shared<fw::Date>(1904, 1, 1, 0, 1, 40);
    const auto date = CFDate::New(d);
    CFPlatformTestResetHidden();
    const auto back = date->Operator_ConvertToDate();
    // With the interval missing, the offset is 0, so 1904-01-01 00:01:40, which is 100 seconds,
    // stays 100 in both directions. A single lookup means the miss was kept rather than retried
    // after the reset.
    return date->AbsoluteTime() == 100.0 && back && back->TotalSeconds() == 100.0 &&
           CFPlatformTestLookupCount("kCFAbsoluteTimeIntervalSince1904") == 1;
  });
}

}  // namespace
