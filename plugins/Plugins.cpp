#include "plugins/Plugins.h"

#include <ctime>

#include "framework/Services.h"

namespace plugins {

TimeZoneMBS::TimeZoneMBS() {
  // Read the zone afresh: TZ may have changed, or daylight-saving time begun, since last time.
  tzset();
  std::time_t now = std::chrono::system_clock::to_time_t(fw::Services::Current().Now());
  std::tm local{};
  if (localtime_r(&now, &local) == nullptr) return;
  gmtDeltaHours_ = static_cast<int32_t>(local.tm_gmtoff / 3600);  // truncates toward zero
}

bool FrontmostMBS(const fw::Application&) { return fw::Services::Current().IsFrontmost(); }

void SetFrontmostMBS(fw::Application&, bool frontmost) {
  if (frontmost) fw::Services::Current().SetFrontmost();
}

std::shared_ptr<fw::FolderItem> BundleResourceFolderMBS(const fw::Application&) {
  return fw::GetApplicationBundleResources();
}

void InitPluginEntrypoints() {}

}  // namespace plugins
