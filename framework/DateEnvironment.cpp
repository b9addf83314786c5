// What the GUI-free Date takes from the framework: the services' clock, so that tests move time,
// and the desktop's short date form.
#include <QDate>
#include <QLocale>

#include "framework/Internal.h"
#include "framework/Services.h"
#include "framework/core/Date.h"

namespace fw {
namespace {

std::chrono::system_clock::time_point ServicesNow() { return Services::Current().Now(); }

std::string DesktopShortDate(int32_t year, int32_t month, int32_t day) {
  QDate date(year, month, day);
  const QLocale locale;  // the system's, unless the application chose another
  // The C locale's short form spells the month out ("12 Dec 2026"); without a language of its
  // own the desktop gets the numeric form a short date is expected to have.
  if (locale.language() == QLocale::C)
    return date.toString(QStringLiteral("MM/dd/yy")).toStdString();
  return locale.toString(date, QLocale::ShortFormat).toStdString();
}

}  // namespace

void InstallDateEnvironment() { Date::SetEnvironment({&ServicesNow, &DesktopShortDate}); }

}  // namespace fw
