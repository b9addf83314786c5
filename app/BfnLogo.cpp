/*
 * Loads the logo picture from the bundle's resources on first need and keeps it in one file-local
 * pointer.
 */
#include "app/BfnLogo.h"

namespace talvenor::x_bfnlogo {
namespace {

std::shared_ptr<fw::Picture> pic;

}  // namespace

std::shared_ptr<fw::Picture> bfnlogo() {
  if (!pic) {
    auto resources = fw::GetApplicationBundleResources();
    if (resources) pic = fw::NotNil(resources->Child("bfnlogo.png")).OpenAsPicture();
  }
  return pic;
}

}  // namespace talvenor::x_bfnlogo
