#pragma once

#include <cstdint>
#include <memory>

#include "framework/Application.h"
#include "framework/FolderItem.h"

// Platform facts the application binds by name at start-up.
namespace plugins {

// Takes the zone's current offset from GMT when it is created.
class TimeZoneMBS {
 public:
  TimeZoneMBS();
  // Whole hours of the local offset from GMT (local = GMT + this); an offset that is not a whole
  // number of hours is truncated toward zero.
  int32_t GmtDeltaHours() const { return gmtDeltaHours_; }

 private:
  int32_t gmtDeltaHours_ = 0;
};

// The application is the front-most one.
bool FrontmostMBS(const fw::Application& app);
// True brings the application to the front; false does nothing.
void SetFrontmostMBS(fw::Application& app, bool frontmost);
// The bundle's resources folder, nullptr when it does not exist.
std::shared_ptr<fw::FolderItem> BundleResourceFolderMBS(const fw::Application& app);

void InitPluginEntrypoints();

}  // namespace plugins
