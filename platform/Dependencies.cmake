# What the platform library links beyond the system: found here, so that every build of its
# sources (the shared library, and the fuzz targets' build in tests/fuzz/) links the same.
find_package(ICU REQUIRED COMPONENTS uc)
find_package(PkgConfig REQUIRED)
pkg_check_modules(PLIST REQUIRED IMPORTED_TARGET libplist-2.0)
pkg_check_modules(URIPARSER REQUIRED IMPORTED_TARGET liburiparser)
set(CFPLATFORM_DEPENDENCIES ICU::uc PkgConfig::PLIST PkgConfig::URIPARSER ${CMAKE_DL_LIBS})
